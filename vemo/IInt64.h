#pragma once
#include <cstdint>

#include "vemo/IBase.h"

namespace vemo {

// A boxed 64-bit signed integer, so that containers can hold it like any other object.
class IInt64 : public virtual IBase {
 public:
  virtual void set(int64_t value) = 0;
  virtual int64_t get() const = 0;
};

}  // namespace vemo

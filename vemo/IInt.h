#pragma once
#include "vemo/IBase.h"

namespace vemo {

// A boxed 32-bit signed integer, so that containers can hold it like any other object.
class IInt : public virtual IBase {
 public:
  virtual void set(int value) = 0;
  virtual int get() const = 0;
};

}  // namespace vemo

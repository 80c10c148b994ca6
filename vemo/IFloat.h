#pragma once
#include "vemo/IBase.h"

namespace vemo {

// A boxed 32-bit float, so that containers can hold it like any other object.
class IFloat : public virtual IBase {
 public:
  virtual void set(float value) = 0;
  virtual float get() const = 0;
};

}  // namespace vemo

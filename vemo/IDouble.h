#pragma once
#include "vemo/IBase.h"

namespace vemo {

// A boxed 64-bit double, so that containers can hold it like any other object.
class IDouble : public virtual IBase {
 public:
  virtual void set(double value) = 0;
  virtual double get() const = 0;
};

}  // namespace vemo

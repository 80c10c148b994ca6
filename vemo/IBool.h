#pragma once
#include "vemo/IBase.h"

namespace vemo {

// A boxed truth value, so that containers can hold it like any other object.
class IBool : public virtual IBase {
 public:
  virtual void set(bool value) = 0;
  virtual bool get() const = 0;
};

}  // namespace vemo

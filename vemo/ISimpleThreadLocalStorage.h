#pragma once
#include "vemo/IBase.h"

namespace vemo {

// One raw per-thread pointer slot of the operating system.
class ISimpleThreadLocalStorage : public virtual IBase {
 public:
  // True on success.
  virtual bool setValue(void* value) = 0;
  // Null when the calling thread never set one.
  virtual void* getValue() = 0;
};

}  // namespace vemo

#pragma once
#include "vemo/IBase.h"

namespace vemo {

// One slot per thread: a 32-bit value and a counted object.
class IThreadLocalStorage : public virtual IBase {
 public:
  virtual void setValue(int value) = 0;
  // 0 when the calling thread never set one.
  virtual int getValue() = 0;
  // Holds one reference to the object; the previous one is released.
  virtual void setObject(IBase* object) = 0;
  // No new reference; null when none.
  virtual IBase* getObject() = 0;
};

}  // namespace vemo

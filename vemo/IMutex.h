#pragma once
#include "vemo/IBase.h"

namespace vemo {

// A lock the holding thread may take again; every lock needs its own unlock.
class IMutex : public virtual IBase {
 public:
  virtual void lock() = 0;
  virtual void unlock() = 0;
  virtual bool tryLock(int milliseconds) = 0;
};

}  // namespace vemo

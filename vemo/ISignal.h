#pragma once
#include <cstdint>

#include "vemo/IBase.h"

namespace vemo {

// An event that can be set, reset and waited for; waiting does not reset it.
class ISignal : public virtual IBase {
 public:
  virtual void set() = 0;
  virtual void reset() = 0;
  // A wait of 0 ms: no side effect.
  virtual bool isSet() = 0;
  // True when the signal was set within the time; -1 waits without limit.
  virtual bool wait(int64_t milliseconds) = 0;
};

}  // namespace vemo

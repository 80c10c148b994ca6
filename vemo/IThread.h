#pragma once
#include <cstdint>

#include "vemo/IBase.h"

namespace vemo {

// A started thread.
class IThread : public virtual IBase {
 public:
  // Waits for the thread's routine to end; 0 waits without limit. A limit that runs
  // out raises CError "timeout for thread join reached"; the thread keeps running.
  virtual void join(int milliseconds) = 0;
  // Level 0 (idle) to 6 (time critical), 3 is normal; other values give normal.
  virtual int setPriority(int level) = 0;
  virtual uint64_t getThreadId() = 0;
};

}  // namespace vemo

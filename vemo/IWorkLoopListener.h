#pragma once
#include "vemo/IBase.h"

namespace vemo {

// Told by the system's work loop each time the thread's message queue has run dry.
class IWorkLoopListener : public virtual IBase {
 public:
  virtual void onIdle() = 0;
};

}  // namespace vemo

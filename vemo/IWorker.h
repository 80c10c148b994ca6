#pragma once
#include "vemo/IBase.h"

namespace vemo {

class IWorkerManager;

// An object that wants to be called periodically. It is called on every pass of its
// manager; its wanted period only sets how often the passes happen.
class IWorker : public virtual IBase {
 public:
  // One periodic call.
  virtual void work() = 0;
  // The wanted period in milliseconds; 0 when the worker wants no particular period.
  virtual int getInterval() = 0;
  // The worker has been added to that manager.
  virtual void addedTo(IWorkerManager* manager) = 0;
  // The worker has been removed from that manager.
  virtual bool removedFrom(IWorkerManager* manager) = 0;
};

}  // namespace vemo

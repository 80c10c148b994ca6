#pragma once
#include "vemo/IWorker.h"

namespace vemo {

// A list of workers called together at one common period; a manager is itself a worker
// and reports changes of its common period to the managers it was added to. A null worker
// or manager is refused with CInvalidArgError.
class IWorkerManager : public virtual IWorker {
 public:
  // Adds a weak entry: the manager does not keep the worker alive.
  virtual void addWorker(IWorker* worker) = 0;
  // Adds a held entry: the manager keeps the worker alive until it is removed.
  virtual void addHeldWorker(IWorker* worker) = 0;
  virtual void removeWorker(IWorker* worker) = 0;
  // The worker's wanted period has changed.
  virtual void workerChanged(IWorker* worker) = 0;
};

}  // namespace vemo

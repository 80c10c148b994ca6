#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IWorker.h"
#include "vemo/IWorkerManager.h"
#include "vemo/P.h"
#include "vemo/TFrailArray.h"

namespace vemo {

// Workers called together at one common period, the greatest common divisor of the
// periods they want. A manager is itself a worker: added to another manager, it tells
// that parent whenever it recomputes its period. No lock: callers that share a manager
// between threads guard it.
class CWorkerManager : public CObject, public virtual IWorkerManager {
 public:
  CWorkerManager();
  ~CWorkerManager() override;

  // Calls every worker, the last added first, so a worker may remove itself meanwhile.
  void work() override;
  int getInterval() override;
  void addedTo(IWorkerManager* manager) override;
  bool removedFrom(IWorkerManager* manager) override;

  void addWorker(IWorker* worker) override;
  void addHeldWorker(IWorker* worker) override;
  // The worker is told first, whether or not it is in the list.
  void removeWorker(IWorker* worker) override;
  void workerChanged(IWorker* worker) override;

  // Recomputes the common period from the workers' wanted ones and tells the parents.
  virtual void updateInterval();

  // Euclid's algorithm on signed values with truncating remainders; 1 when either is 0.
  static int32_t gcd(int32_t a, int32_t b);

 protected:
  // For owners that walk the workers themselves; 0 <= index < count is the caller's
  // duty, and an entry that is not a worker gives null.
  int getWorkerCount() const { return m_workers.count(); }
  P<IWorker> getWorker(int index) const { return m_workers.get(index); }
  const TFrailArray<IWorker>& workers() const { return m_workers; }

 private:
  TFrailArray<IWorker> m_workers;
  int32_t m_interval;
  TFrailArray<IWorkerManager> m_parents;
};

}  // namespace vemo

/*
 * Runs a list of workers at one shared period and passes changes up to the managers it was added
 * to. Adding or removing a worker, or a worker reporting a change, leads to updateInterval, which
 * rescans the list and calls workerChanged on the parents, so a change climbs level by level.
 */
#include "vemo/CWorkerManager.h"

#include "vemo/CInvalidArgError.h"
#include "vemo/P.h"

namespace vemo {

CWorkerManager::CWorkerManager() : m_interval(0) {}

CWorkerManager::~CWorkerManager() {
  m_workers.forEachFromLast([this](IWorker* worker) { worker->removedFrom(this); });
  m_interval = 0;
}

void CWorkerManager::work() {
  m_workers.forEachFromLast([](IWorker* worker) { worker->work(); });
}

int CWorkerManager::getInterval() { return m_interval; }

void CWorkerManager::addedTo(IWorkerManager* manager) {
  requireObject(manager, "manager", "addedTo");
  m_parents.add(manager);
}

bool CWorkerManager::removedFrom(IWorkerManager* manager) { return m_parents.remove(manager); }

void CWorkerManager::addWorker(IWorker* worker) {
  requireObject(worker, "worker", "addWorker");
  m_workers.add(worker);
  updateInterval();
  // Told last: the worker is already listed and the period already counts it.
  worker->addedTo(this);
}

void CWorkerManager::addHeldWorker(IWorker* worker) {
  requireObject(worker, "worker", "addHeldWorker");
  m_workers.addHeld(worker);
  updateInterval();
  worker->addedTo(this);
}

void CWorkerManager::removeWorker(IWorker* worker) {
  requireObject(worker, "worker", "removeWorker");
  worker->removedFrom(this);
  m_workers.remove(worker);
  updateInterval();
}

void CWorkerManager::workerChanged(IWorker*) { updateInterval(); }

void CWorkerManager::updateInterval() {
  const int count = m_workers.count();
  m_interval = 0;
  // A worker that shrinks the list while asked ends the scan instead of being read
  // past the end.
  for (int i = 0; i < count && i < m_workers.count(); ++i) {
    P<IWorker> worker = m_workers.get(i);
    if (worker.isNull()) continue;
    const int32_t wanted = worker->getInterval();
    // A worker wanting 0 has no say in the period, yet work() still calls it.
    if (wanted == 0) continue;
    // Wanted periods 40, 60 and 25 give 40, then 20, then 5.
    m_interval = m_interval == 0 ? wanted : gcd(wanted, m_interval);
    // No later worker can lower a period of 1, so the scan ends; a negative result becomes 1 too.
    if (m_interval <= 1) {
      m_interval = 1;
      break;
    }
  }
  m_parents.forEachFromLast([this](IWorkerManager* parent) { parent->workerChanged(this); });
}

int32_t CWorkerManager::gcd(int32_t a, int32_t b) {
  if (a == 0 || b == 0) return 1;
  int32_t remainder = a % b;
  while (remainder != 0) {
    a = b;
    b = remainder;
    remainder = a % b;
  }
  return b;
}

}  // namespace vemo

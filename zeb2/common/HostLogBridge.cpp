/*
 * Connects and disconnects host logs under one mutex, held for the whole of each call, so the
 * adapter list and the log manager's registrations change together.
 */
#include "zeb2/common/HostLogBridge.h"

#include "vemo/ILogManager.h"
#include "vemo/String.h"

namespace zeb2 {
namespace common {

HostLogAdapterList& getHostLogAdapters() {
  // Constructed on the first call, so it does not depend on the order in which other statics are
  // initialised.
  static HostLogAdapterList adapters;
  return adapters;
}

vemo::Mutex& getHostLogAdaptersMutex() {
  static vemo::Mutex mutex;
  return mutex;
}

bool connectHostLog(IHostLog* hostLog) {
  vemo::MutexLock lock(getHostLogAdaptersMutex());
  if (!hostLog) return false;
  HostLogAdapterList& adapters = getHostLogAdapters();
  for (const auto& adapter : adapters) {
    if (adapter->isFor(hostLog)) return false;
  }
  vemo::P<CVemoToZebLog> adapter = vemo::make<CVemoToZebLog>(hostLog);
  adapters.push_back(adapter);
  vemo::getLogManager()->addLog(vemo::String(vemo::null), adapter.get());
  return true;
}

void disconnectHostLogs() {
  vemo::MutexLock lock(getHostLogAdaptersMutex());
  HostLogAdapterList& adapters = getHostLogAdapters();
  for (const auto& adapter : adapters) {
    // Unregistering needs the adapter pointers, so it has to come before the list is cleared.
    vemo::getLogManager()->removeLog(vemo::String(vemo::null), adapter.get());
  }
  adapters.clear();
}

}  // namespace common
}  // namespace zeb2

#pragma once
#include <vector>

#include "vemo/Mutex.h"
#include "vemo/P.h"
#include "zeb2/common/CVemoToZebLog.h"
#include "zeb2/common/IHostLog.h"

namespace zeb2 {
namespace common {

// The module-wide adapters, one per host log, each registered with the log manager for
// every entry. The list and its mutex are static objects of the module.
typedef std::vector<vemo::P<CVemoToZebLog>> HostLogAdapterList;
HostLogAdapterList& getHostLogAdapters();
vemo::Mutex& getHostLogAdaptersMutex();

// Makes and registers an adapter unless the log is null or has one already.
bool connectHostLog(IHostLog* hostLog);
// Unregisters every adapter and empties the list.
void disconnectHostLogs();

}  // namespace common
}  // namespace zeb2

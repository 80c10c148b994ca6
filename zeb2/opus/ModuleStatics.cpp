// The module's static objects, made at load in this order and destroyed at unload in
// the reverse order. Each is a function-local static of its own accessor, so it
// registers its destructor when it is made: making them here, one after the other,
// fixes both orders.
#include "vemo/Base64.h"
#include "vemo/Mutex.h"
#include "vemo/UnicodeCharTables.h"
#include "vemo/win32/CMessageWindow.h"
#include "zeb2/common/HostLogBridge.h"

namespace {

struct ModuleStatics {
  ModuleStatics() {
    vemo::initGlobalMutex();  // also makes the mutex factory
    vemo::initBase64Alphabet();
    zeb2::common::getHostLogAdapters();
    zeb2::common::getHostLogAdaptersMutex();
    vemo::win32::CMessageWindow::windowClassName();  // makes the singleton registry
    vemo::initUnicodeCharTables();
  }
};

const ModuleStatics moduleStatics;

}  // namespace

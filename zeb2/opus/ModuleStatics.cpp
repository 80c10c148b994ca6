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

// The message-window class goes at unload after every other static object and every
// singleton (the facade's windows among them): a class left registered would send the
// windows of a later load of the module to where its window procedure used to be.
struct MessageWindowClassRelease {
  ~MessageWindowClassRelease() { vemo::win32::CMessageWindow::unregisterWindowClass(); }
};

void releaseMessageWindowClassLast() { static MessageWindowClassRelease release; }

struct ModuleStatics {
  ModuleStatics() {
    releaseMessageWindowClassLast();  // made first, so destroyed last
    vemo::initGlobalMutex();          // also makes the mutex factory
    vemo::initBase64Alphabet();
    zeb2::common::getHostLogAdapters();
    zeb2::common::getHostLogAdaptersMutex();
    vemo::win32::CMessageWindow::windowClassName();  // makes the singleton registry
    vemo::initUnicodeCharTables();
  }
};

const ModuleStatics moduleStatics;

}  // namespace

#include "vemo/ISystem.h"

#include <atomic>

#include "vemo/CGlobalObjFactory.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/win32/CSystem.h"

namespace vemo {

namespace {

// Product code gets the Windows facade; a program may install another creator first.
std::atomic<SystemCreator> installedCreator{&win32::createSystem};

P<ISystem>* createInstalledSystem(P<ISystem>* out) {
  SystemCreator creator = installedCreator.load();
  if (!creator) throw CMethodNotImplementedError(String("getSystem"));
  return creator(out);
}

}  // namespace

SystemCreator setSystemCreator(SystemCreator creator) { return installedCreator.exchange(creator); }

P<ISystem>& getSystem() {
  static char tag = 0;
  return *getGlobalObjFactory()->getOrCreate<ISystem>(&tag, &createInstalledSystem);
}

}  // namespace vemo

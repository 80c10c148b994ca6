#include "vemo/ISystem.h"

#include <atomic>

#include "vemo/CGlobalObjFactory.h"
#include "vemo/CMethodNotImplementedError.h"

namespace vemo {

namespace {

std::atomic<SystemCreator> installedCreator{nullptr};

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

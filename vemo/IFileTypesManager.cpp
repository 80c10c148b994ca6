#include "vemo/IFileTypesManager.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<IFileTypesManager>& getFileTypesManager() {
  static char tag = 0;
  P<CGlobalObjFactory> registry = getGlobalObjFactory();
  return *registry->getOrCreate<IFileTypesManager>(&tag, &createFileTypesManager);
}

}  // namespace vemo

/*
 * Reaches the shared manager through singletonOf, its creator fixed at compile time.
 */
#include "vemo/IFileSystemManager.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<IFileSystemManager>& getFileSystemManager() {
  return singletonOf<IFileSystemManager, &createFileSystemManager>();
}

}  // namespace vemo

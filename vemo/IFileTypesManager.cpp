/*
 * Hands out the shared pointer by reference, so reassigning it reaches other callers.
 */
#include "vemo/IFileTypesManager.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<IFileTypesManager>& getFileTypesManager() {
  return singletonOf<IFileTypesManager, &createFileTypesManager>();
}

}  // namespace vemo

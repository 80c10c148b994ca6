/*
 * Hands out the shared thread manager by reference, with createThreadManager as its maker.
 */
#include "vemo/IThreadManager.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<IThreadManager>& getThreadManager() {
  return singletonOf<IThreadManager, &createThreadManager>();
}

}  // namespace vemo

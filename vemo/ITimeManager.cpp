/*
 * Hands out the shared time manager by reference, with createTimeManager as its maker.
 */
#include "vemo/ITimeManager.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<ITimeManager>& getTimeManager() { return singletonOf<ITimeManager, &createTimeManager>(); }

}  // namespace vemo

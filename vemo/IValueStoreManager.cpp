/*
 * Hands out the shared value-store manager by reference, with createValueStoreManager as its
 * maker.
 */
#include "vemo/IValueStoreManager.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<IValueStoreManager>& getValueStoreManager() {
  return singletonOf<IValueStoreManager, &createValueStoreManager>();
}

}  // namespace vemo

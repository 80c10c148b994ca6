/*
 * A URI that is null or fails either test gives null; otherwise the store's constructor may
 * already read the file.
 */
#include "vemo/CJsonValueStoreFactory.h"

#include "vemo/CJsonValueStore.h"

namespace vemo {

P<IValueStore> CJsonValueStoreFactory::createValueStore(IURI* uri, int mode) {
  if (!uri || !uri->isScheme("file") || !uri->isExtension(".json")) return nullptr;
  return make<CJsonValueStore>(P<IURI>(uri), mode);
}

}  // namespace vemo

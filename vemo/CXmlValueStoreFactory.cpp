/*
 * A null URI, another scheme or another extension yields null before any store is constructed.
 */
#include "vemo/CXmlValueStoreFactory.h"

#include "vemo/CXmlValueStore.h"

namespace vemo {

P<IValueStore> CXmlValueStoreFactory::createValueStore(IURI* uri, int mode) {
  if (!uri || !uri->isScheme(String("file")) || !uri->isExtension(String(".xml"))) return nullptr;
  return make<CXmlValueStore>(uri, mode);
}

}  // namespace vemo

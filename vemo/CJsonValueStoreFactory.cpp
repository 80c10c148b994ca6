#include "vemo/CJsonValueStoreFactory.h"

#include "vemo/CMethodNotImplementedError.h"

namespace vemo {

P<IValueStore> CJsonValueStoreFactory::createValueStore(IURI* uri, int /*mode*/) {
  if (!uri || !uri->isScheme("file") || !uri->isExtension(".json")) return nullptr;
  throw CMethodNotImplementedError(String("CJsonValueStoreFactory::createValueStore"));
}

}  // namespace vemo

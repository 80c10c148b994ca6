#pragma once
#include "vemo/CObject.h"
#include "vemo/IValueStoreFactory.h"

namespace vemo {

// Makes XML stores for "file" URIs whose file name ends in ".xml" (any case).
class CXmlValueStoreFactory : public CObject, public IValueStoreFactory {
 public:
  P<IValueStore> createValueStore(IURI* uri, int mode) override;
};

}  // namespace vemo

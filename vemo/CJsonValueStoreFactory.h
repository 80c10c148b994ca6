#pragma once
#include "vemo/CObject.h"
#include "vemo/IValueStoreFactory.h"

namespace vemo {

// Makes JSON value stores for "file" URIs whose file name ends in ".json" (both
// compared ignoring case).
class CJsonValueStoreFactory : public CObject, public virtual IValueStoreFactory {
 public:
  P<IValueStore> createValueStore(IURI* uri, int mode) override;
};

}  // namespace vemo

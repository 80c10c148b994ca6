#pragma once
#include "vemo/IBase.h"
#include "vemo/IURI.h"
#include "vemo/IValueStore.h"
#include "vemo/P.h"

namespace vemo {

// Makes root value stores for the URIs it recognises.
class IValueStoreFactory : public virtual IBase {
 public:
  // A new store for the URI opened with the mode; null when this factory does not
  // handle the URI. A store that cannot be built (a file that cannot be read or
  // parsed) raises the error.
  virtual P<IValueStore> createValueStore(IURI* uri, int mode) = 0;
};

}  // namespace vemo

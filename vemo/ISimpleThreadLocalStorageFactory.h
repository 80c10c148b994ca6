#pragma once
#include "vemo/IBase.h"
#include "vemo/ISimpleThreadLocalStorage.h"
#include "vemo/P.h"

namespace vemo {

class ISimpleThreadLocalStorageFactory : public virtual IBase {
 public:
  // A new raw slot.
  virtual P<ISimpleThreadLocalStorage> create() = 0;
};

// The process-wide raw-slot factory, made on first use.
P<ISimpleThreadLocalStorageFactory>& getSimpleThreadLocalStorageFactory();
P<ISimpleThreadLocalStorageFactory>* createSimpleThreadLocalStorageFactory(
    P<ISimpleThreadLocalStorageFactory>* out);

}  // namespace vemo

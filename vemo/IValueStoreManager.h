#pragma once
#include "vemo/IValueStoreFactory.h"
#include "vemo/P.h"

namespace vemo {

// The process-wide maker of value stores: asks its factories in registration order and
// returns the first store one of them makes.
class IValueStoreManager : public virtual IValueStoreFactory {
 public:
  // Appends the factory; one registered twice is asked twice.
  virtual void registerFactory(IValueStoreFactory* factory) = 0;
  // Removes the first entry that is this very factory; no effect when there is none.
  virtual void unregisterFactory(IValueStoreFactory* factory) = 0;
};

// The value-store manager singleton, made on first use with the built-in factories
// registered.
P<IValueStoreManager>& getValueStoreManager();
P<IValueStoreManager>* createValueStoreManager(P<IValueStoreManager>* out);

}  // namespace vemo

#pragma once
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IArray.h"
#include "vemo/IValueStoreManager.h"
#include "vemo/Mutex.h"
#include "vemo/P.h"

namespace vemo {

// The value-store manager: an ordered list of factories under one re-entrant mutex,
// which stays held while a factory builds a store, so stores are made one at a time.
class CValueStoreManager : public CObject, public virtual IValueStoreManager {
 public:
  CValueStoreManager();

  P<IValueStore> createValueStore(IURI* uri, int mode) override;
  void registerFactory(IValueStoreFactory* factory) override;
  void unregisterFactory(IValueStoreFactory* factory) override;
  // The registered factories, in the order they are asked.
  std::vector<P<IValueStoreFactory>> getFactories();

 private:
  P<IArray> m_factories;
  Mutex m_mutex;
};

}  // namespace vemo

/*
 * Asks the registered factories in turn to make a value store for a URI and returns the first
 * store one of them gives. The methods that use the list after construction take the mutex first.
 * createValueStoreManager fills the list with the registry, XML and JSON factories, and that order
 * decides which of them may claim a URI first.
 */
#include "vemo/CValueStoreManager.h"

#include "vemo/CArray.h"
#include "vemo/CJsonValueStoreFactory.h"
#include "vemo/CXmlValueStoreFactory.h"
#include "vemo/Cast.h"
#include "vemo/win32/CRegistryValueStoreFactory.h"

namespace vemo {

CValueStoreManager::CValueStoreManager() : m_factories(make<CArray>(10)) {}

P<IValueStore> CValueStoreManager::createValueStore(IURI* uri, int mode) {
  MutexLock lock(m_mutex);
  const int count = m_factories->getCount();
  for (int i = 0; i < count; ++i) {
    IValueStoreFactory* factory = cast<IValueStoreFactory>(m_factories->get(i));
    P<IValueStore> store = factory->createValueStore(uri, mode);
    // A null store means this factory passes and the next is asked; when all pass, the caller gets
    // null.
    if (store) return store;
  }
  return nullptr;
}

void CValueStoreManager::registerFactory(IValueStoreFactory* factory) {
  MutexLock lock(m_mutex);
  m_factories->add(factory);
}

void CValueStoreManager::unregisterFactory(IValueStoreFactory* factory) {
  MutexLock lock(m_mutex);
  m_factories->remove(factory);
}

std::vector<P<IValueStoreFactory>> CValueStoreManager::getFactories() {
  MutexLock lock(m_mutex);
  // Returning a copy lets the caller walk the factories without holding the mutex.
  std::vector<P<IValueStoreFactory>> factories;
  for (int i = 0; i < m_factories->getCount(); ++i) {
    factories.push_back(P<IValueStoreFactory>(cast<IValueStoreFactory>(m_factories->get(i))));
  }
  return factories;
}

// The built-in factories, asked in this order.
P<IValueStoreManager>* createValueStoreManager(P<IValueStoreManager>* out) {
  P<CValueStoreManager> manager = make<CValueStoreManager>();
  manager->registerFactory(make<win32::CRegistryValueStoreFactory>());
  manager->registerFactory(make<CXmlValueStoreFactory>());
  manager->registerFactory(make<CJsonValueStoreFactory>());
  *out = manager;
  return out;
}

}  // namespace vemo

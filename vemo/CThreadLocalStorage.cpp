/*
 * Owns one slot of the thread-local storage manager: construction allocates it, destruction frees
 * it, and the accessors pass its index with each call. A shared instance comes from the global
 * object registry on first use.
 */
#include "vemo/CThreadLocalStorage.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

CThreadLocalStorage::CThreadLocalStorage() : m_index(-1) {
  m_manager = getThreadLocalStorageManager();
  m_index = m_manager->allocateSlot();
}

// Does not run when allocateSlot throws in the constructor, so the index -1 is not freed then.
CThreadLocalStorage::~CThreadLocalStorage() { m_manager->freeSlot(m_index); }

void CThreadLocalStorage::setValue(int value) { m_manager->setValue(m_index, value); }

int CThreadLocalStorage::getValue() { return m_manager->getValue(m_index); }

void CThreadLocalStorage::setObject(IBase* object) { m_manager->setObject(m_index, object); }

IBase* CThreadLocalStorage::getObject() { return m_manager->getObject(m_index); }

P<CThreadLocalStorage>* createThreadLocalStorageSingleton(P<CThreadLocalStorage>* out) {
  *out = make<CThreadLocalStorage>();
  return out;
}

// The returned pointer carries no reference of its own; the registry's entry holds the object.
CThreadLocalStorage* getThreadLocalStorage() {
  static char tag = 0;
  P<CGlobalObjFactory> registry = getGlobalObjFactory();
  return registry->getOrCreate<CThreadLocalStorage>(&tag, &createThreadLocalStorageSingleton)
      ->get();
}

}  // namespace vemo

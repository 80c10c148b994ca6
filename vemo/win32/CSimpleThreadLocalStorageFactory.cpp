/*
 * Creates thread-local slots and gives access to one factory kept in the global object registry,
 * which is handed the creation function for it.
 */
#include "vemo/win32/CSimpleThreadLocalStorageFactory.h"

#include "vemo/CGlobalObjFactory.h"
#include "vemo/win32/CSimpleThreadLocalStorage.h"

namespace vemo {
namespace win32 {

P<ISimpleThreadLocalStorage> CSimpleThreadLocalStorageFactory::create() {
  return make<CSimpleThreadLocalStorage>();
}

}  // namespace win32

P<ISimpleThreadLocalStorageFactory>* createSimpleThreadLocalStorageFactory(
    P<ISimpleThreadLocalStorageFactory>* out) {
  *out = make<win32::CSimpleThreadLocalStorageFactory>();
  return out;
}

P<ISimpleThreadLocalStorageFactory>& getSimpleThreadLocalStorageFactory() {
  // The address of this static is passed as the entry's key; its value plays no part here.
  static char tag = 0;
  P<CGlobalObjFactory> registry = getGlobalObjFactory();
  return *registry->getOrCreate<ISimpleThreadLocalStorageFactory>(
      &tag, &createSimpleThreadLocalStorageFactory);
}

}  // namespace vemo

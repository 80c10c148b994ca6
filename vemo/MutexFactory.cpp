/*
 * Makes mutexes through one shared Win32 factory.
 */
#include "vemo/IMutexFactory.h"
#include "vemo/win32/CMutexFactory.h"

namespace vemo {

P<IMutexFactory> createMutexFactory() { return make<win32::CMutexFactory>(); }

P<IMutexFactory>& getMutexFactory() {
  // Static initialisation runs once even when threads race, so creating the factory needs no
  // mutex.
  static P<IMutexFactory> factory = createMutexFactory();
  return factory;
}

void createMutex(P<IMutex>& out) { out = getMutexFactory()->createMutex(); }

}  // namespace vemo

/*
 * Wraps a factory-made mutex and ties locking to scope.
 */
#include "vemo/Mutex.h"

#include "vemo/IMutexFactory.h"

namespace vemo {

Mutex::Mutex() { createMutex(m_mutex); }

// The counted pointer keeps the mutex alive until the unlock, even if its Mutex goes first.
MutexLock::MutexLock(const Mutex& mutex) : m_mutex(mutex.get()) { m_mutex->lock(); }

MutexLock::MutexLock(IMutex* mutex) : m_mutex(mutex) { m_mutex->lock(); }

MutexLock::~MutexLock() { m_mutex->unlock(); }

Mutex& getGlobalMutex() {
  static Mutex globalMutex;
  return globalMutex;
}

void initGlobalMutex() { getGlobalMutex(); }

}  // namespace vemo

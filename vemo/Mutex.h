#pragma once
#include "vemo/IMutex.h"
#include "vemo/P.h"

namespace vemo {

// The mutex member of every manager: a process-local, re-entrant mutex.
class Mutex {
 public:
  Mutex();
  P<IMutex> get() const { return m_mutex; }

 private:
  P<IMutex> m_mutex;
};

// Holds its mutex locked from construction to destruction, also when an exception
// leaves the scope.
class MutexLock {
 public:
  explicit MutexLock(const Mutex& mutex);
  explicit MutexLock(IMutex* mutex);
  ~MutexLock();
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  P<IMutex> m_mutex;
};

// The process-wide mutex that serialises the creation of the singleton registry.
Mutex& getGlobalMutex();
// First static initialiser of the module: makes the global mutex and the mutex factory.
void initGlobalMutex();

}  // namespace vemo

#pragma once
#include "vemo/IBase.h"
#include "vemo/IMutex.h"
#include "vemo/P.h"

namespace vemo {

class IMutexFactory : public virtual IBase {
 public:
  // A new process-local mutex.
  virtual P<IMutex> createMutex() = 0;
  // The system-wide mutex of that name.
  virtual P<IMutex> createGlobalMutex(String name) = 0;
};

// The process-wide factory, kept in a function-local static of its own.
P<IMutexFactory> createMutexFactory();
P<IMutexFactory>& getMutexFactory();
void createMutex(P<IMutex>& out);

}  // namespace vemo

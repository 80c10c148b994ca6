/*
 * Declares the factory whose callers receive process-local or global mutexes solely through the
 * IMutex interface.
 */
#pragma once
#include "vemo/CObject.h"
#include "vemo/IMutexFactory.h"

namespace vemo {
namespace win32 {

class CMutexFactory : public CObject, public IMutexFactory {
 public:
  P<IMutex> createMutex() override;
  P<IMutex> createGlobalMutex(String name) override;
};

}  // namespace win32
}  // namespace vemo

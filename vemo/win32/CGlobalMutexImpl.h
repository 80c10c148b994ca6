#pragma once
#include <windows.h>

#include "vemo/CObject.h"
#include "vemo/IMutex.h"
#include "vemo/String.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// A named, system-wide mutex. A mutex whose previous owner ended while holding it is
// released once and waited for again, so it is taken over without an error.
class CGlobalMutexImpl : public CObject, public IMutex {
 public:
  explicit CGlobalMutexImpl(const String& name);
  void lock() override;
  void unlock() override;
  bool tryLock(int milliseconds) override;

 private:
  bool waitFor(DWORD milliseconds);

  WinHandle m_handle;
  String m_name;
};

}  // namespace win32
}  // namespace vemo

#pragma once
#include <windows.h>

#include "vemo/CObject.h"
#include "vemo/IMutex.h"

namespace vemo {
namespace win32 {

// A process-local mutex over a critical section (re-entrant by nature).
class CMutexImpl : public CObject, public IMutex {
 public:
  CMutexImpl();
  ~CMutexImpl() override;
  void lock() override;
  void unlock() override;
  // Tries once without waiting; the time is not used.
  bool tryLock(int milliseconds) override;

 private:
  CRITICAL_SECTION m_section;
};

}  // namespace win32
}  // namespace vemo

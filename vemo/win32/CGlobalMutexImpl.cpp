/*
 * Wraps a named Windows mutex that separate processes can share; lock and tryLock go through one
 * wait and differ in its time limit.
 */
#include "vemo/win32/CGlobalMutexImpl.h"

#include "vemo/CException.h"

namespace vemo {
namespace win32 {

CGlobalMutexImpl::CGlobalMutexImpl(const String& name) : m_name(name) {
  String wideName = String::toWCharZ(name);
  // FALSE leaves the mutex unowned; an existing mutex of that name is opened.
  m_handle.reset(CreateMutexW(nullptr, FALSE, static_cast<const wchar_t*>(wideName->getData())));
  if (!m_handle) throw CException(String("Error createing global mutex ") + name, String(null));
}

bool CGlobalMutexImpl::waitFor(DWORD milliseconds) {
  DWORD result = WaitForSingleObject(m_handle.get(), milliseconds);
  if (result == WAIT_ABANDONED) {
    // An abandoned wait already grants ownership; without this release the second wait would count
    // twice, and one unlock would not free the mutex.
    ReleaseMutex(m_handle.get());
    result = WaitForSingleObject(m_handle.get(), milliseconds);
  }
  return result == WAIT_OBJECT_0;
}

void CGlobalMutexImpl::lock() {
  if (!waitFor(INFINITE))
    throw CException(String("Error locking global mutex ") + m_name, String(null));
}

void CGlobalMutexImpl::unlock() { ReleaseMutex(m_handle.get()); }

bool CGlobalMutexImpl::tryLock(int milliseconds) {
  return waitFor(milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds));
}

}  // namespace win32
}  // namespace vemo

/*
 * Wraps a manual-reset event, so a successful wait, including the zero wait behind isSet, leaves
 * the signal set.
 */
#include "vemo/win32/CSignalImpl.h"

#include "vemo/String.h"
#include "vemo/win32/Win32Error.h"

namespace vemo {
namespace win32 {

CSignalImpl::CSignalImpl() : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!m_event) throwWin32Error(GetLastError(), String("Error creating event (%ERRORDESC%)."));
}

void CSignalImpl::set() { SetEvent(m_event.get()); }

void CSignalImpl::reset() { ResetEvent(m_event.get()); }

bool CSignalImpl::isSet() { return wait(0); }

bool CSignalImpl::wait(int64_t milliseconds) {
  // A time of -1 becomes 0xFFFFFFFF, which is INFINITE; 4294967296 becomes 0 and does not wait.
  DWORD limit = static_cast<DWORD>(milliseconds & 0xFFFFFFFF);
  return WaitForSingleObject(m_event.get(), limit) == WAIT_OBJECT_0;
}

}  // namespace win32
}  // namespace vemo

/*
 * Forwards each operation to one critical section, created and deleted with the object; nobody may
 * hold it when the object dies.
 */
#include "vemo/win32/CMutexImpl.h"

namespace vemo {
namespace win32 {

CMutexImpl::CMutexImpl() { InitializeCriticalSection(&m_section); }

CMutexImpl::~CMutexImpl() { DeleteCriticalSection(&m_section); }

void CMutexImpl::lock() { EnterCriticalSection(&m_section); }

void CMutexImpl::unlock() { LeaveCriticalSection(&m_section); }

bool CMutexImpl::tryLock(int) { return TryEnterCriticalSection(&m_section) != 0; }

}  // namespace win32
}  // namespace vemo

/*
 * Starts threads, pauses the calling one and tells whether it is the process's main thread. The
 * main thread is taken to be the earliest-created one in a system snapshot, and its id is kept in
 * m_mainThreadId. Zero stands for no answer, so a search that fails is repeated on the next call.
 */
#include "vemo/win32/CThreadManager.h"

// clang-format off
#include <windows.h>
#include <tlhelp32.h>  // needs windows.h first
// clang-format on

#include "vemo/win32/CThreadImpl.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

namespace {
uint64_t creationTimeOf(DWORD threadId) {
  WinHandle thread(OpenThread(THREAD_QUERY_INFORMATION, TRUE, threadId));
  if (!thread) return 0;
  FILETIME creation, exitTime, kernel, user;
  if (!GetThreadTimes(thread.get(), &creation, &exitTime, &kernel, &user)) return 0;
  return (static_cast<uint64_t>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
}
}  // namespace

uint32_t findMainThreadId() {
  WinHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return 0;
  DWORD process = GetCurrentProcessId();
  uint32_t found = 0;
  uint64_t earliest = 0;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry)) {
    // The snapshot covers the threads of the whole system, whatever process id is passed.
    if (entry.th32OwnerProcessID != process) continue;
    uint64_t created = creationTimeOf(entry.th32ThreadID);
    // A thread may have ended since the snapshot. Its zero would otherwise win as the earliest
    // time.
    if (created == 0) continue;
    if (found == 0 || created < earliest) {
      found = entry.th32ThreadID;
      earliest = created;
    }
  }
  return found;
}

P<IThread> CThreadManager::createThread(const ThreadRoutine& routine) {
  return make<CThreadImpl>(routine);
}

// Both waits are alertable, so queued asynchronous procedure calls may run here, unlike in sleep.
void CThreadManager::yield(bool longer) { SleepEx(longer ? 1 : 0, TRUE); }

// A value of -1 converts to INFINITE and never returns.
void CThreadManager::sleep(int milliseconds) { SleepEx(static_cast<DWORD>(milliseconds), FALSE); }

uint64_t CThreadManager::getCurrentThreadId() { return ::GetCurrentThreadId(); }

bool CThreadManager::isMainThread() {
  if (m_mainThreadId == 0) m_mainThreadId = findMainThreadId();
  uint64_t current = getThreadManager()->getCurrentThreadId();
  return (current >> 32) == 0 && static_cast<uint32_t>(current) == m_mainThreadId &&
         m_mainThreadId != 0;
}

}  // namespace win32

P<IThreadManager>* createThreadManager(P<IThreadManager>* out) {
  *out = make<win32::CThreadManager>();
  return out;
}

}  // namespace vemo

#include "vemo/win32/CThreadImpl.h"

#include <process.h>
#include <windows.h>

#include <exception>

#include "vemo/CError.h"
#include "vemo/CException.h"
#include "vemo/DebugOutput.h"
#include "vemo/ISignalFactory.h"
#include "vemo/Mutex.h"
#include "vemo/String.h"
#include "vemo/win32/Win32Error.h"

namespace vemo {
namespace win32 {

namespace {
const int kPriorities[] = {THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,
                           THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                           THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                           THREAD_PRIORITY_TIME_CRITICAL};

const char kLogCategory[] = "vemo.win32.CThreadImpl";
const wchar_t kRoutineFailedPrefix[] = L"CThreadImpl: the thread's routine failed: ";

// A routine that throws must not end the process: the failure goes to the debugger
// output and the log, and the thread ends as if the routine had returned.
void reportRoutineFailure(const String& text) {
  reportFailure(kLogCategory, String(kRoutineFailedPrefix) + text);
}
}  // namespace

CThreadImpl::CThreadImpl(const ThreadRoutine& routine)
    : m_threadId(0), m_object(nullptr), m_held(false), m_function(nullptr), m_context(nullptr) {
  m_finished = getSignalFactory()->createSignal();
  m_finished->reset();
  getGlobalMutex();
  m_object = routine.object;
  m_held = routine.held && routine.object;
  if (m_held) m_object->addRef();
  m_function = routine.function;
  m_context = routine.context;
  m_storageManager = getThreadLocalStorageManager();

  addRef();  // on behalf of the new thread
  SetLastError(0);
  uintptr_t handle =
      _beginthreadex(nullptr, 0, &CThreadImpl::threadStartRoutine, this, 0, &m_threadId);
  if (handle == 0) {
    DWORD code = GetLastError();
    // Dropping the thread's reference cannot destroy this object: the count it was born
    // with is still there.
    release();
    // A throwing constructor runs no destructor: give back the routine's object here.
    if (m_held) m_object->release();
    if (code == 0) throw CError(String("Error creating thread."));
    throwWin32Error(code, String("Error creating thread (%ERRORDESC%)."));
  }
  m_thread.reset(reinterpret_cast<HANDLE>(handle));
}

CThreadImpl::~CThreadImpl() {
  if (m_held) m_object->release();
}

unsigned __stdcall CThreadImpl::threadStartRoutine(void* argument) {
  CThreadImpl* self = static_cast<CThreadImpl*>(argument);
  self->runRoutine();
  self->m_storageManager->removeThread(CThreadLocalStorageManager::kCallingThread);
  self->m_finished->set();
  self->release();
  return 0;
}

void CThreadImpl::runRoutine() {
  try {
    if (m_function) m_function(m_context);
  } catch (...) {
    reportRoutineFailure(describeCurrentException());
  }
}

void CThreadImpl::join(int milliseconds) {
  if (milliseconds == 0) {
    m_finished->wait(-1);
    return;
  }
  if (!m_finished->wait(static_cast<int64_t>(milliseconds))) {
    throw CError(String("timeout for thread join reached"));
  }
}

int CThreadImpl::windowsPriorityOf(int level) {
  if (level < 0 || level > 6) return THREAD_PRIORITY_NORMAL;
  return kPriorities[level];
}

int CThreadImpl::setPriority(int level) {
  BOOL result = SetThreadPriority(m_thread.get(), windowsPriorityOf(level));
  if (!result) throw CError(String("Error setting thread priority"));
  return result;
}

uint64_t CThreadImpl::getThreadId() { return m_threadId; }

}  // namespace win32
}  // namespace vemo

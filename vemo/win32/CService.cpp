/*
 * Queries, starts and stops one Windows service, chosen by name, through the service control
 * manager. State questions open their own short-lived handles, while Start and Stop share the
 * member handles that openForControl fills and closeHandles releases. Both follow the same path:
 * ask the settled state, open for control, send the request, then poll until the wanted state or
 * the time limit is reached. Failures put a code in the last-error member and write a trace line;
 * success does not clear an earlier code.
 */
#include "vemo/win32/CService.h"

#include <algorithm>
#include <memory>

#include "vemo/CStringFormat.h"
#include "vemo/DebugOutput.h"
#include "vemo/WideText.h"

namespace vemo {
namespace win32 {

namespace {

const char kInvalidHandle[] = "CService::GetRealServiceState -> invalid service handle\n";
const char kQueryFailed[] = "CService::GetRealServiceState -> QueryServiceStatusEx failed (%d)\n";
const char kQueryTimedOut[] =
    "CService::GetRealServiceState -> QueryServiceStatusEx timed out (%d)\n";
const char kStateManagerFailed[] = "CService::getState -> OpenSCManager failed (%d)\n";
const char kStateServiceFailed[] = "CService::getState -> OpenService failed (%d)\n";
const char kStateReturned[] = "CService::getState (%s) -> Returned: %d\n";
// These two serve Stop as well.
const char kControlManagerFailed[] = "CService::Start -> OpenSCManager failed (%d)\n";
const char kControlServiceFailed[] = "CService::Start -> OpenService failed (%d)\n";
const char kCanNotStart[] = "CService::Start (%s) -> can not start (%d)\n";
const char kStartSuccess[] = "CService::Start (%s) -> success\n";
const char kStartTimeout[] = "CService::Start (%s) -> start wait timeout\n";
const char kAlreadyRunning[] = "CService::Start (%s) -> service already running\n";
const char kCanNotStop[] = "CService::Stop (%s) -> can not stop (%d)\n";
const char kStopSuccess[] = "CService::Stop (%s) -> success\n";
const char kStopTimeout[] = "CService::Stop (%s) -> stop wait timeout\n";

// Codes the object sets itself.
const uint32_t kInvalidHandleCode = ERROR_INVALID_HANDLE;             // 6
const uint32_t kRequestTimedOutCode = ERROR_SERVICE_REQUEST_TIMEOUT;  // 1053
const uint32_t kAlreadyRunningCode = ERROR_SERVICE_ALREADY_RUNNING;   // 1056
const DWORD kMinimumSettleMilliseconds = 1000;
const DWORD kMinimumPollMilliseconds = 1000;
const DWORD kMaximumPollMilliseconds = 10000;

// The remaining states are the pending ones, which Windows leaves by itself, so only those are
// worth polling.
bool isFinalState(DWORD state) {
  return state == SERVICE_STOPPED || state == SERVICE_RUNNING || state == SERVICE_PAUSED;
}

// Memory from HeapAlloc must go back to the same heap with HeapFree; the default deleter of
// unique_ptr would use the wrong allocator.
struct ProcessHeapFree {
  void operator()(void* block) const { HeapFree(GetProcessHeap(), 0, block); }
};

}  // namespace

CService::CService(const String& name) : m_name(name) {}

// A tenth of the service's wait hint, held between 1000 and 10000 ms: a hint of 5000 gives 1000,
// 25000 gives 2500 and 200000 gives 10000.
uint32_t CService::pollMilliseconds(uint32_t waitHint) {
  return std::min<uint32_t>(std::max<uint32_t>(waitHint / 10, kMinimumPollMilliseconds),
                            kMaximumPollMilliseconds);
}

void CService::trace(const String& line) { writeDebugOutput(line); }

uint32_t CService::tickCount() { return GetTickCount(); }

void CService::sleep(uint32_t milliseconds) { Sleep(milliseconds); }

bool CService::queryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS* status) {
  DWORD needed = 0;
  return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(status),
                              sizeof(*status), &needed) != FALSE;
}

// Milliseconds left of the limit, never below 0. With start 0xFFFFFF00, a count of 0x00000100 now
// and a limit of 1000, 512 have elapsed and 488 are left.
uint32_t CService::timeLeft(uint32_t start, uint32_t limit) {
  // Unsigned difference: right across the wrap of the tick count.
  const uint32_t elapsed = tickCount() - start;
  return elapsed >= limit ? 0 : limit - elapsed;
}

void CService::traceWithCode(const char* format, uint32_t code) {
  trace(CStringFormat(String(format)).doInt(code).getResult());
}

void CService::traceWithName(const char* format) {
  trace(CStringFormat(String(format)).doString(m_name).getResult());
}

void CService::traceWithNameAndNumber(const char* format, int64_t number) {
  trace(CStringFormat(String(format)).doString(m_name).doInt(number).getResult());
}

// Returns a Windows state code, or 0 on failure; no Windows state is 0, so the two cannot be
// confused. With immediate set it asks once and may return a pending state; otherwise it polls
// while the state is pending. A timeout below 1000 ms is raised to 1000.
int32_t CService::getRealServiceState(SC_HANDLE service, bool immediate, uint32_t timeout) {
  if (!service || service == INVALID_HANDLE_VALUE) {
    m_lastError = kInvalidHandleCode;
    trace(String(kInvalidHandle));
    return 0;
  }
  const uint32_t start = tickCount();
  const uint32_t limit = std::max<uint32_t>(timeout, kMinimumSettleMilliseconds);
  SERVICE_STATUS_PROCESS status = {};
  if (!queryStatus(service, &status)) {
    m_lastError = ::GetLastError();
    traceWithCode(kQueryFailed, m_lastError);
    return 0;
  }
  DWORD state = status.dwCurrentState;
  if (immediate || isFinalState(state)) return static_cast<int32_t>(state);
  for (;;) {
    // The pause is cut to the time left, so a poll of 2500 ms with 800 ms remaining sleeps only
    // 800.
    sleep(std::min(pollMilliseconds(status.dwWaitHint), timeLeft(start, limit)));
    // A failed query is handled before the deadline, so its own error code is kept rather than the
    // timeout code.
    if (!queryStatus(service, &status)) {
      m_lastError = ::GetLastError();
      traceWithCode(kQueryFailed, m_lastError);
      return 0;
    }
    if (timeLeft(start, limit) == 0) {
      m_lastError = kRequestTimedOutCode;
      traceWithCode(kQueryTimedOut, kRequestTimedOutCode);
      return static_cast<int32_t>(state);
    }
    state = status.dwCurrentState;
    if (isFinalState(state)) return static_cast<int32_t>(state);
  }
}

// Waits for a pending state to settle only when wait is true; otherwise the milliseconds have no
// effect. Returns 0 when the manager or the service cannot be opened or queried.
int32_t CService::getState(bool wait, uint32_t milliseconds) {
  WinServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) {
    m_lastError = ::GetLastError();
    traceWithCode(kStateManagerFailed, m_lastError);
    return 0;
  }
  std::wstring name = toWideText(m_name);
  // Asks for the query right alone, so reading a state needs less access than openForControl does.
  WinServiceHandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
  if (!service) {
    m_lastError = ::GetLastError();
    traceWithCode(kStateServiceFailed, m_lastError);
    return 0;
  }
  int32_t state = getRealServiceState(service.get(), !wait,
                                      std::max<uint32_t>(milliseconds, kMinimumSettleMilliseconds));
  service.reset();
  manager.reset();
  traceWithNameAndNumber(kStateReturned, state);
  return state;
}

// A failed query becomes kUnknown instead of being mistaken for a service that runs. A service
// that is still stopping counts as not stopped.
int CService::isStopped() {
  int32_t state = getState(false, kSettleMilliseconds);
  if (state == 0) return kUnknown;
  return state == kStopped ? kYes : kNo;
}

int CService::isRunning() {
  int32_t state = getState(false, kSettleMilliseconds);
  if (state == 0) return kUnknown;
  // Pending and paused services count as running.
  return state == kStopped ? kNo : kYes;
}

// On success both member handles are held, on failure neither. Callers must end with closeHandles,
// directly or through failControl or awaitState.
bool CService::openForControl() {
  m_manager.reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!m_manager) {
    m_lastError = ::GetLastError();
    traceWithCode(kControlManagerFailed, m_lastError);
    return false;
  }
  std::wstring name = toWideText(m_name);
  m_service.reset(OpenServiceW(m_manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
  if (!m_service) {
    // The code is read before the manager is released, since closing a handle may change the
    // thread's last error.
    m_lastError = ::GetLastError();
    traceWithCode(kControlServiceFailed, m_lastError);
    m_manager.reset();
    return false;
  }
  return true;
}

void CService::closeHandles() {
  // The service handle was obtained through the manager, so it is released first.
  m_service.reset();
  m_manager.reset();
}

bool CService::Start() {
  int32_t state = getState(true, kSettleMilliseconds);
  if (state == kRunning) return true;
  // A paused service is stopped first, because StartServiceW needs a stopped one. Stop closes the
  // member handles again, so they are opened afresh below.
  if (state == kPaused && !Stop()) return false;
  if (!openForControl()) return false;
  // The state is asked again on the control handle, since it can have changed after the first
  // question, for instance when another program started the service.
  int32_t current = getRealServiceState(m_service.get(), true, kSettleMilliseconds);
  if (current == 0) {
    closeHandles();
    return false;
  }
  if (current != kStopped) {
    m_lastError = kAlreadyRunningCode;
    traceWithName(kAlreadyRunning);
    closeHandles();
    return false;
  }
  // A successful call only means the start was accepted; the service is then still starting, hence
  // the wait that follows.
  if (!StartServiceW(m_service.get(), 0, nullptr)) return failControl(kCanNotStart);
  return awaitState(kRunning, kStartSuccess, kStartTimeout);
}

bool CService::Stop() {
  if (getState(true, kSettleMilliseconds) == kStopped) return true;
  if (!openForControl()) return false;
  // Windows refuses to stop a service while others that depend on it run. The result is not needed
  // here: if a dependent is still active, the stop request below fails and reports its code.
  stopDependentServices();
  SERVICE_STATUS status = {};
  if (!ControlService(m_service.get(), SERVICE_CONTROL_STOP, &status)) {
    return failControl(kCanNotStop);
  }
  return awaitState(kStopped, kStopSuccess, kStopTimeout);
}

// Must be called right after the failing Windows call: it saves the thread's last error before
// tracing and closing handles can overwrite it.
bool CService::failControl(const char* format) {
  m_lastError = ::GetLastError();
  traceWithNameAndNumber(format, m_lastError);
  closeHandles();
  return false;
}

// Waits for the service to settle and releases the member handles on either outcome. Settling in a
// final state other than the wanted one is reported like a timeout.
bool CService::awaitState(int32_t wanted, const char* successFormat, const char* timeoutFormat) {
  int32_t reached = getRealServiceState(m_service.get(), false, kSettleMilliseconds);
  closeHandles();
  if (reached == wanted) {
    traceWithName(successFormat);
    return true;
  }
  m_lastError = kRequestTimedOutCode;
  traceWithName(timeoutFormat);
  return false;
}

// The status comes in from the stop request's answer, so a dependent that stopped at once costs no
// further query. Start and limit belong to the whole group: with a limit of 5000, if the first
// dependent takes 3000 ms, the others share 2000.
bool CService::awaitDependentStopped(SC_HANDLE dependent, SERVICE_STATUS_PROCESS status,
                                     uint32_t start, uint32_t limit) {
  while (status.dwCurrentState != SERVICE_STOPPED) {
    const uint32_t left = timeLeft(start, limit);
    if (left == 0) return false;
    // A dependent that gives no hint is asked again after the least pause of the state
    // question, not at once: asking without pause only burns the time left.
    const uint32_t pause = status.dwWaitHint == 0 ? kMinimumPollMilliseconds : status.dwWaitHint;
    sleep(std::min(pause, left));
    if (!queryStatus(dependent, &status)) return false;
  }
  return true;
}

// Needs both member handles from openForControl. It gives up at the first dependent that cannot be
// opened or stopped in time, leaving those already stopped as they are.
bool CService::stopDependentServices() {
  const uint32_t start = tickCount();
  DWORD needed = 0;
  DWORD count = 0;
  // Called without a buffer, this succeeds only when there is no active dependent; otherwise it
  // fails with ERROR_MORE_DATA and reports the bytes needed.
  if (EnumDependentServicesW(m_service.get(), SERVICE_ACTIVE, nullptr, 0, &needed, &count)) {
    return true;  // none
  }
  if (::GetLastError() != ERROR_MORE_DATA) return false;
  // The block holds the array and also the name strings its entries point to, so it is sized in
  // bytes, not entries, and must live until the loop ends.
  std::unique_ptr<void, ProcessHeapFree> buffer(
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, needed));
  if (!buffer) return false;
  auto* dependents = static_cast<ENUM_SERVICE_STATUSW*>(buffer.get());
  // If the list has grown since the size was asked, this fails and no dependent is stopped.
  if (!EnumDependentServicesW(m_service.get(), SERVICE_ACTIVE, dependents, needed, &needed,
                              &count)) {
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    WinServiceHandle dependent(OpenServiceW(m_manager.get(), dependents[i].lpServiceName,
                                            SERVICE_STOP | SERVICE_QUERY_STATUS));
    if (!dependent) return false;
    SERVICE_STATUS control = {};
    if (!ControlService(dependent.get(), SERVICE_CONTROL_STOP, &control)) return false;
    SERVICE_STATUS_PROCESS status = {};
    status.dwCurrentState = control.dwCurrentState;
    status.dwWaitHint = control.dwWaitHint;
    if (!awaitDependentStopped(dependent.get(), status, start, kSettleMilliseconds)) return false;
  }
  return true;
}

}  // namespace win32
}  // namespace vemo

#pragma once
#include <windows.h>

#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/String.h"
#include "vemo/win32/IWin32Service.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// Queries, starts and stops one Windows service, waiting for pending states to settle,
// and traces every outcome to the debugger output. Never throws: results, the last
// error (Windows codes, plus 6, 1053 and 1056 of its own) and the traces tell what
// happened. Its handles are held only during one Start or Stop, so one object must not
// run them on two threads at once.
class CService : public CObject, public IWin32Service {
 public:
  // Pending states are given this long to settle by Start, Stop and the three-way
  // questions.
  static const uint32_t kSettleMilliseconds = 30000;

  explicit CService(const String& name);

  bool Start() override;
  bool Stop() override;
  int32_t getState(bool wait, uint32_t milliseconds) override;
  int isStopped() override;
  int isRunning() override;
  uint32_t getLastError() override { return m_lastError; }

  // How long a pending service is left alone before it is asked again: a tenth of the
  // wait it announced, from 1 to 10 seconds.
  static uint32_t pollMilliseconds(uint32_t waitHint);

 protected:
  // One line of the trace, ending in a line feed.
  virtual void trace(const String& line);
  // The millisecond clock, the pause between two questions and the status question.
  virtual uint32_t tickCount();
  virtual void sleep(uint32_t milliseconds);
  virtual bool queryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS* status);

  // Asks for the state and, unless told not to, waits up to timeout ms (1000 at least)
  // for a pending one to settle. No pause outlasts the time left.
  int32_t getRealServiceState(SC_HANDLE service, bool immediate, uint32_t timeout);
  // Waits for a dependent told to stop, whose last status is given, until it stops or
  // limit ms from start have passed; each pause is its wait hint, cut to the time left,
  // so a hint of many hours costs no more than the limit.
  bool awaitDependentStopped(SC_HANDLE dependent, SERVICE_STATUS_PROCESS status, uint32_t start,
                             uint32_t limit);
  // What is left of limit ms counted from start; 0 once they have passed.
  uint32_t timeLeft(uint32_t start, uint32_t limit);

 private:
  bool openForControl();
  void closeHandles();
  // Records the Windows error of a refused control, traces it, lets the handles go.
  bool failControl(const char* format);
  // Waits for the service to settle after a control; the handles go either way.
  bool awaitState(int32_t wanted, const char* successFormat, const char* timeoutFormat);
  bool stopDependentServices();
  void traceWithCode(const char* format, uint32_t code);
  void traceWithName(const char* format);
  void traceWithNameAndNumber(const char* format, int64_t number);

  String m_name;
  uint32_t m_lastError = 0;
  WinServiceHandle m_manager;
  WinServiceHandle m_service;
};

}  // namespace win32
}  // namespace vemo

#pragma once
#include <cstdint>

#include "vemo/IBase.h"

namespace vemo {
namespace win32 {

// One Windows service, controlled by name through the service control manager.
class IWin32Service : public virtual IBase {
 public:
  // The states the service control manager reports.
  enum State {
    kStopped = 1,
    kStartPending = 2,
    kStopPending = 3,
    kRunning = 4,
    kContinuePending = 5,
    kPausePending = 6,
    kPaused = 7
  };
  // The three-way answers of isStopped and isRunning.
  enum Answer { kUnknown = 0, kNo = 1, kYes = 2 };

  // True once the service runs (also when it ran already).
  virtual bool Start() = 0;
  // True once the service is stopped (also when it was stopped already).
  virtual bool Stop() = 0;
  // The service's state, 0 when it cannot be read; with wait, a pending state is given
  // time (at least 1000 ms) to settle.
  virtual int32_t getState(bool wait, uint32_t milliseconds) = 0;
  virtual int isStopped() = 0;
  virtual int isRunning() = 0;
  // The last Windows error code a failing step recorded; never reset.
  virtual uint32_t getLastError() = 0;
};

}  // namespace win32
}  // namespace vemo

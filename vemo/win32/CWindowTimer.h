#pragma once
#include <windows.h>

#include "vemo/TFrailArray.h"
#include "vemo/win32/CMessageWindow.h"

namespace vemo {
namespace win32 {

// A message window that runs a Windows timer on itself and tells its timer listeners
// of each tick, on the window's thread while it pumps messages. Ticks that piled up
// while the thread was busy collapse into one.
class CWindowTimer : public CMessageWindow {
 public:
  class ITimerListener : public virtual IBase {
   public:
    virtual void onTimer(CWindowTimer* timer) = 0;
  };

  // The timer identifier on its own window.
  static const UINT_PTR kTimerId = 17;
  static const char kIntervalErrorKey[];
  static const char kIntervalErrorText[];

  // An interval of 0 sets none; any other value goes through setInterval. The timer
  // does not start.
  CWindowTimer(HWND parent, int intervalMilliseconds);
  ~CWindowTimer() override;

  // Weak entries: a listener must be removed before it dies.
  void addTimerListener(ITimerListener* listener);
  bool removeTimerListener(ITimerListener* listener);

  // CInvalidArgError for 0 or less. A running timer restarts with the new interval;
  // a stopped one stays stopped.
  void setInterval(int milliseconds);
  int getInterval() const { return m_interval; }
  // Restarts when running; a refusal of Windows leaves the timer stopped.
  void start();
  // Also drops the timer messages already queued for the window.
  void stop();
  bool isRunning() const { return m_timerId != 0; }

  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void removeQueuedTimerMessages();
  void startTimer();
  void callTimerListeners();

  int m_interval = 0;
  UINT_PTR m_timerId = 0;
  TFrailArray<ITimerListener> m_timerListeners;
};

}  // namespace win32
}  // namespace vemo

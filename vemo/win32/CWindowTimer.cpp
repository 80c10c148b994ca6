/*
 * Runs one Windows timer on the object's own window and passes its ticks to the listeners. While
 * m_timerId is 0 nothing runs; start sets it, stop clears it, and handleMessage compares each
 * WM_TIMER with it before calling the listeners.
 */
#include "vemo/win32/CWindowTimer.h"

#include "vemo/CInvalidArgError.h"
#include "vemo/IStringLocalizer.h"

namespace vemo {
namespace win32 {

const char CWindowTimer::kIntervalErrorKey[] = "vemo.win32.CWindowTimer.IntervalGEZero";
const char CWindowTimer::kIntervalErrorText[] = "window timer intervals have to be >=0";

CWindowTimer::CWindowTimer(HWND parent, int intervalMilliseconds) : CMessageWindow(parent) {
  if (intervalMilliseconds != 0) setInterval(intervalMilliseconds);
}

CWindowTimer::~CWindowTimer() { stop(); }

void CWindowTimer::addTimerListener(ITimerListener* listener) { m_timerListeners.add(listener); }

bool CWindowTimer::removeTimerListener(ITimerListener* listener) {
  return m_timerListeners.remove(listener);
}

void CWindowTimer::setInterval(int milliseconds) {
  if (milliseconds <= 0) {
    throw CInvalidArgError(localize(String(kIntervalErrorKey), String(kIntervalErrorText)));
  }
  m_interval = milliseconds;
  // Windows takes the interval when the timer is set, so a running timer has to be set anew.
  if (m_timerId != 0) {
    stop();
    startTimer();
  }
}

void CWindowTimer::start() {
  stop();
  startTimer();
}

void CWindowTimer::startTimer() {
  m_timerId = SetTimer(getWindowHandle(), kTimerId, static_cast<UINT>(m_interval), nullptr);
}

void CWindowTimer::stop() {
  if (m_timerId != 0) {
    KillTimer(getWindowHandle(), m_timerId);
    m_timerId = 0;
  }
  // KillTimer leaves WM_TIMER messages that are already queued, so without this a tick could
  // arrive after stop.
  removeQueuedTimerMessages();
}

void CWindowTimer::removeQueuedTimerMessages() {
  MSG message;
  while (PeekMessageW(&message, getWindowHandle(), WM_TIMER, WM_TIMER, PM_REMOVE)) {
  }
}

LRESULT CWindowTimer::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER) return CMessageWindow::handleMessage(message, wParam, lParam);
  // A tick for another identifier, or one arriving while stopped, is swallowed without reaching
  // the listeners.
  if (m_timerId != 0 && wParam == m_timerId) {
    // Drained before the listeners run, so a tick that falls due during their work is still
    // delivered afterwards.
    removeQueuedTimerMessages();
    callTimerListeners();
  }
  return 0;
}

void CWindowTimer::callTimerListeners() {
  m_timerListeners.forEachFromLast([this](ITimerListener* listener) {
    callReportingFailure(WM_TIMER, *listener, [this, listener] { listener->onTimer(this); });
  });
}

}  // namespace win32
}  // namespace vemo

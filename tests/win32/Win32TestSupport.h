#pragma once
#include <windows.h>

#include <functional>

namespace testsupport {

// Dispatches the calling thread's window messages until the condition holds or the
// time runs out; true when the condition held.
inline bool pumpMessagesUntil(const std::function<bool()>& done, DWORD limitMilliseconds) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= limitMilliseconds) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, limitMilliseconds - elapsed, QS_ALLINPUT);
  }
}

// Dispatches the calling thread's messages for the whole time.
inline void pumpMessagesFor(DWORD milliseconds) {
  pumpMessagesUntil([] { return false; }, milliseconds);
}

// True when a message in the range waits for the window (it stays queued).
inline bool hasQueuedMessage(HWND window, UINT first, UINT last) {
  MSG message;
  return PeekMessageW(&message, window, first, last, PM_NOREMOVE) != FALSE;
}

}  // namespace testsupport

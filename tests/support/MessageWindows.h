#pragma once
#include <windows.h>

#include <string>

namespace testsupport {

// The name the library's message windows are registered under.
const wchar_t kMessageWindowClass[] = L"vemo.win32.CMessageWindow.WindowClass";

inline BOOL CALLBACK countMessageWindow(HWND window, LPARAM count) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  if (std::wstring(name) == kMessageWindowClass) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// The thread's windows of the message-window class (Windows may give a thread windows
// of its own besides).
inline int messageWindowsOfThread(DWORD threadId) {
  int count = 0;
  EnumThreadWindows(threadId, &countMessageWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

}  // namespace testsupport

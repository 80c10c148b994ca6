#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "vemo/IEnum.h"
#include "vemo/IString.h"
#include "vemo/NextAs.h"
#include "vemo/String.h"

namespace testsupport {

// A string with its own copy of the text (a String made from a const char* borrows it).
inline vemo::String text(const std::string& utf8Text) {
  return vemo::String::fromUTF8(utf8Text.c_str(), static_cast<int>(utf8Text.size()));
}

inline std::string utf8(const vemo::String& text) {
  if (text.isNull()) return "<null>";
  return static_cast<const char*>(vemo::String::toUTF8Z(text).getData());
}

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

// The texts an enumeration delivers, as UTF-8.
inline std::vector<std::string> textsOf(vemo::IEnum* texts) {
  std::vector<std::string> result;
  while (texts && texts->hasNext()) {
    vemo::P<vemo::IString> text = vemo::nextAs<vemo::IString>(texts);
    result.push_back(text ? utf8(vemo::String(text)) : std::string("<not a text>"));
  }
  return result;
}

// The root of the drive that holds Windows, such as "C:\\".
inline std::string systemDrive() {
  wchar_t folder[MAX_PATH] = {};
  GetWindowsDirectoryW(folder, MAX_PATH);
  return std::string(1, static_cast<char>(folder[0])) + ":\\";
}

// A drive letter no drive of this machine uses; 0 when every letter is taken.
inline char unusedDriveLetter() {
  DWORD drives = GetLogicalDrives();
  for (char letter = 'Z'; letter >= 'D'; --letter) {
    if (!(drives & (1u << (letter - 'A')))) return letter;
  }
  return 0;
}

}  // namespace testsupport

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "vemo/win32/FullPath.h"

using vemo::win32::ntPathOf;

namespace {

std::wstring currentFolder() {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
  return std::wstring(folder, length);
}

}  // namespace

// The name a call through a handle takes is the one a call by name would reach: the
// path made whole as Windows makes it, under the object folders of drives and shares.
TEST(FullPath, NtPathsNameWhatTheWindowsPathNames) {
  struct Case {
    std::wstring path;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"C:\\a\\b.txt", L"\\??\\C:\\a\\b.txt"},
      {L"C:\\a\\b.txt. .", L"\\??\\C:\\a\\b.txt"},
      {L"C:\\a\\sub\\..\\.\\b.txt", L"\\??\\C:\\a\\b.txt"},
      {L"C:/a/b.txt", L"\\??\\C:\\a\\b.txt"},
      {L"\\\\server\\share\\b.txt", L"\\??\\UNC\\server\\share\\b.txt"},
      // The extended form is taken as it stands, as Windows takes it.
      {L"\\\\?\\C:\\a\\b.txt.", L"\\??\\C:\\a\\b.txt."},
      {L"\\\\?\\UNC\\server\\share\\b.txt", L"\\??\\UNC\\server\\share\\b.txt"},
      {L"b.txt", L"\\??\\" + currentFolder() + L"\\b.txt"},
      // Full paths of 259, 260 and 261 units, either side of the room of the first try, and
      // one far longer.
      {L"C:\\" + std::wstring(254, L'd') + L"\\.\\b", L"\\??\\C:\\" + std::wstring(254, L'd') + L"\\b"},
      {L"C:\\" + std::wstring(255, L'd') + L"\\.\\b", L"\\??\\C:\\" + std::wstring(255, L'd') + L"\\b"},
      {L"C:\\" + std::wstring(256, L'd') + L"\\.\\b", L"\\??\\C:\\" + std::wstring(256, L'd') + L"\\b"},
      {L"C:\\" + std::wstring(200, L'd') + L"\\" + std::wstring(200, L'e') + L"\\.\\b.txt.",
       L"\\??\\C:\\" + std::wstring(200, L'd') + L"\\" + std::wstring(200, L'e') + L"\\b.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, ntPathOf(c.path)) << std::string(c.path.begin(), c.path.end());
  }
}

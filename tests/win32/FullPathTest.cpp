#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/CurrentFolderChange.h"
#include "../support/TempFolder.h"
#include "vemo/win32/FullPath.h"
#include "vemo/win32/WinHandle.h"

using vemo::win32::ntPathOf;

namespace {

std::wstring currentFolder() {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
  return std::wstring(folder, length);
}

// A path and what the function under test makes of it.
struct PathCase {
  std::wstring path;
  std::wstring expected;
};

void expectEach(const std::vector<PathCase>& cases, std::wstring (*made)(const std::wstring&)) {
  for (const PathCase& c : cases) {
    EXPECT_EQ(c.expected, made(c.path)) << std::string(c.path.begin(), c.path.end());
  }
}

}  // namespace

// The name a call through a handle takes is the one a call by name would reach: the
// path made whole as Windows makes it, under the object folders of drives and shares.
TEST(FullPath, NtPathsNameWhatTheWindowsPathNames) {
  expectEach(
      {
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
          {L"C:\\" + std::wstring(254, L'd') + L"\\.\\b",
           L"\\??\\C:\\" + std::wstring(254, L'd') + L"\\b"},
          {L"C:\\" + std::wstring(255, L'd') + L"\\.\\b",
           L"\\??\\C:\\" + std::wstring(255, L'd') + L"\\b"},
          {L"C:\\" + std::wstring(256, L'd') + L"\\.\\b",
           L"\\??\\C:\\" + std::wstring(256, L'd') + L"\\b"},
          {L"C:\\" + std::wstring(200, L'd') + L"\\" + std::wstring(200, L'e') + L"\\.\\b.txt.",
           L"\\??\\C:\\" + std::wstring(200, L'd') + L"\\" + std::wstring(200, L'e') + L"\\b.txt"},
      },
      ntPathOf);
}

// The long form names what the path names, made whole as Windows makes it; only a path
// already in the long form with backslashes is taken as it stands, since Windows makes the
// device form and the long form with forward slashes whole as well. A device stays itself.
TEST(FullPath, LongFormsNameWhatTheWindowsPathNames) {
  expectEach(
      {
          {L"C:\\a\\b.txt", L"\\\\?\\C:\\a\\b.txt"},
          {L"C:\\a\\sub.\\", L"\\\\?\\C:\\a\\sub\\"},
          {L"\\\\server\\share\\b.txt", L"\\\\?\\UNC\\server\\share\\b.txt"},
          {L"b.txt", L"\\\\?\\" + currentFolder() + L"\\b.txt"},
          {L"\\\\?\\C:\\a\\..\\b.\\", L"\\\\?\\C:\\a\\..\\b.\\"},
          {L"//?/C:/a/sub./", L"\\\\?\\C:\\a\\sub\\"},
          {L"\\\\.\\C:\\a\\..\\sub.\\", L"\\\\?\\C:\\sub\\"},
          {L"//./C:/a/sub./", L"\\\\?\\C:\\a\\sub\\"},
          {L"\\\\.\\UNC\\server\\share\\sub.\\", L"\\\\?\\UNC\\server\\share\\sub\\"},
          {L"\\\\.\\nul", L"\\\\.\\nul"},
          {L"\\\\.\\pipe\\a", L"\\\\.\\pipe\\a"},
      },
      vemo::win32::longFormOf);
}

// The device Windows opens for a name is found by the name before its first dot, with
// trailing spaces dropped, in any case, wherever the name stands; a path in the long or
// the device form names no device of its own.
TEST(FullPath, DevicesAreFoundAsWindowsTakesTheirNames) {
  const std::vector<PathCase> cases = {
      {L"C:\\a\\nul.json", L"nul"},
      {L"C:\\a\\COM1.x.txt", L"COM1"},
      {L"C:\\a\\aux .json", L"aux"},
      {L"C:\\a\\CONIN$", L"CONIN$"},
      {L"C:\\" + std::wstring(300, L'd') + L"\\lpt1.txt", L"lpt1"},
      {L"C:\\a\\nulx.json", L""},
      {L"C:\\a\\com0.txt", L""},
      {L"C:\\a\\nul\\b.txt", L""},
      {L"\\\\?\\C:\\a\\nul.json", L""},
      {L"\\\\.\\nul", L""},
      // Windows reads either separator in those forms.
      {L"//./C:/a/b.txt", L""},
      {L"//./C:/" + std::wstring(300, L'd') + L"/b.txt", L""},
      {L"\\\\./C:/a/nul.json", L""},
      {L"//?/C:/a/nul.json", L""},
  };
  expectEach(cases, vemo::win32::deviceNamedBy);
  // Given the whole path made beforehand, the same answers.
  expectEach(cases, [](const std::wstring& path) {
    return vemo::win32::deviceNamedBy(path, vemo::win32::fullPathOf(path));
  });
}

// Only a path from a drive's root or from two separators names the same file whatever
// the current folder and drive are.
TEST(FullPath, PathsThatDependOnTheCurrentFolderAreTold) {
  const struct {
    const wchar_t* path;
    bool depends;
  } cases[] = {
      {L"C:\\a\\b.txt", false},
      {L"C:/a/b.txt", false},
      {L"\\\\server\\share\\b", false},
      {L"\\\\?\\C:\\a\\b.txt", false},
      {L"\\\\.\\nul", false},
      {L"//server/share/b", false},
      {L"b.txt", true},
      {L"sub\\b.txt", true},
      {L"..\\b.txt", true},
      {L"\\a\\b.txt", true},
      {L"C:b.txt", true},
      {L"C:", true},
  };
  for (const auto& c : cases) {
    const std::wstring path = c.path;
    EXPECT_EQ(c.depends, vemo::win32::dependsOnCurrentFolder(path))
        << std::string(path.begin(), path.end());
  }
}

namespace {

// Makes an item by the very name given, as another system would; a name ending in "\\"
// is made a folder.
void makeSpelled(const std::wstring& longPath) {
  if (longPath.back() == L'\\') {
    ASSERT_TRUE(CreateDirectoryW(longPath.c_str(), nullptr)) << GetLastError();
    return;
  }
  vemo::win32::WinHandle file(CreateFileW(longPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file) << GetLastError();
}

}  // namespace

// Another item is read for a path only where Windows drops a name's trailing dots or
// spaces and an item of the very name is there; a path that reads as the item it names
// (other case, other separators, dot segments, a lower-case drive) is not misread.
TEST(FullPath, AnotherItemIsReadOnlyWhereOneOfTheVeryNameIsThere) {
  // Forms that keep only a part of the folder's whole path: its drive, the rest relative
  // to the drive's current folder ("C:a.txt."); or the path below the root of the current
  // drive ("\x\a.txt.").
  static const wchar_t kOnTheDrive[] = L"C:";
  static const wchar_t kFromTheRoot[] = L"\\";
  struct Case {
    std::vector<const wchar_t*> made;
    const wchar_t*
        form;  // put before the folder's whole path; null: relative to it, the current one
    const wchar_t* rest;  // put after it
    bool lowerDrive;
    bool misread;
  };
  const std::vector<Case> cases = {
      {{L"a.txt"}, L"", L"\\a.txt", false, false},
      {{L"a.txt"}, L"", L"\\a.txt.", false, false},
      {{L"a.txt"}, L"", L"\\a.txt ", false, false},
      {{L"a.txt"}, L"", L"\\A.TXT", false, false},
      {{L"a.txt"}, L"", L"\\\\a.txt", false, false},
      {{L"a.txt"}, L"", L"\\.\\a.txt", false, false},
      {{L"a.txt"}, L"", L"/a.txt", false, false},
      {{L"a.txt", L"a.txt."}, L"", L"\\a.txt", true, false},
      {{L"a.txt"}, L"", L"\\", false, false},
      {{L"a.txt", L"a.txt."}, L"", L"\\a.txt.", false, true},
      {{L"a.txt", L"a.txt."}, L"", L"\\A.TXT.", false, true},
      {{L"a.txt", L"a.txt."}, L"", L"\\a.txt.", true, true},
      {{L"a.txt", L"a.txt "}, L"", L"\\a.txt ", false, true},
      {{L"sub\\", L"sub\\a.txt"}, L"", L"\\sub.\\a.txt", false, false},
      {{L"sub\\", L"sub\\a.txt", L"sub.\\", L"sub.\\a.txt"}, L"", L"\\sub.\\a.txt", false, true},
      {{L"sub\\", L"sub\\a.txt", L"sub.\\"}, L"", L"\\sub.\\a.txt", false, true},
      {{L"sub\\", L"sub\\a.txt", L"sub.\\"}, L"", L"\\sub.\\a.txt", true, true},
      {{L"sub\\", L"sub.\\"}, L"", L"\\sub.\\deeper\\a.txt", false, true},
      {{L"sub\\", L"sub\\a.txt", L"sub..\\"}, L"", L"\\sub..\\a.txt", false, true},
      {{L"sub\\", L"sub\\a.txt", L"sub.\\"}, L"", L"\\SUB.\\a.txt", false, true},
      {{L"sub\\", L"sub\\a.txt", L"sub.\\"}, L"", L"\\sub\\a.txt.", false, false},
      {{L"two \\", L"two \\a.txt"}, L"", L"\\two \\a.txt", false, false},
      {{L"a.txt"}, L"\\\\.\\", L"\\a.txt", false, false},
      {{L"a.txt"}, L"\\\\.\\", L"\\a.txt.", false, false},
      {{L"a.txt", L"a.txt."}, L"\\\\.\\", L"\\a.txt.", false, true},
      {{L"a.txt", L"a.txt."}, L"\\\\?\\", L"\\a.txt", false, false},
      {{L"a.txt", L"a.txt."}, L"\\\\?\\", L"\\a.txt.", false, false},
      // Only the long form with backslashes is taken as it stands; with forward slashes
      // Windows makes it whole as a plain path.
      {{L"a.txt", L"a.txt."}, L"//?/", L"\\a.txt.", false, true},
      {{L"a.txt", L"a.txt."}, L"\\\\?/", L"\\a.txt.", false, true},
      {{L"sub\\", L"sub\\a.txt", L"sub.\\"}, L"//?/", L"\\sub.\\a.txt", false, true},
      {{L"a.txt"}, L"//?/", L"\\a.txt.", false, false},
      {{L"a.txt", L"a.txt."}, L"//?/", L"\\a.txt", false, false},
      {{L"a.txt"}, nullptr, L"a.txt.", false, false},
      {{L"a.txt", L"a.txt."}, nullptr, L"a.txt", false, false},
      {{L"a.txt", L"a.txt."}, nullptr, L"a.txt.", false, true},
      {{L"a.txt", L"a.txt "}, nullptr, L"a.txt ", false, true},
      {{L"sub\\", L"sub\\a.txt"}, nullptr, L"sub.\\a.txt", false, false},
      {{L"sub\\", L"sub.\\", L"sub.\\a.txt"}, nullptr, L"sub.\\a.txt", false, true},
      {{L"sub\\", L"sub.\\"}, nullptr, L"sub.\\", false, true},
      {{L"sub\\", L"sub\\a.txt", L"sub.\\"}, nullptr, L"sub.\\a.txt", false, true},
      // A last name of dots or spaces alone Windows drops, reading the folder holding it.
      {{L"x\\", L"x\\...\\"}, nullptr, L"x\\...", false, true},
      {{L"x\\", L"x\\   \\"}, nullptr, L"x\\   ", false, true},
      {{L"x\\", L"x\\. .\\"}, kOnTheDrive, L"x\\. .", false, true},
      {{L"x\\"}, nullptr, L"x\\...", false, false},
      {{L"x\\", L"x\\...\\"}, L"", L"\\x\\...", false, true},
      {{L"sub\\", L"sub\\a.txt", L"a.txt", L"a.txt."}, nullptr, L"sub\\..\\a.txt.", false, true},
      {{L"a.txt", L"a.txt."}, nullptr, L".\\a.txt.", false, true},
      {{L"sub\\", L"sub.\\", L"a.txt", L"a.txt."}, nullptr, L"sub.\\..\\a.txt", false, false},
      {{L"sub\\", L"sub.\\", L"sub.\\a.txt"}, nullptr, L"sub\\..\\sub.\\a.txt", false, true},
      {{L"a.txt", L"a.txt."}, nullptr, L"sub/../a.txt.", false, true},
      {{L"a.txt", L"a.txt."}, L"", L"\\sub\\..\\a.txt.", false, true},
      {{L"a.txt", L"a.txt."}, L"", L"/a.txt.", false, true},
      {{L"a.txt"}, kOnTheDrive, L"a.txt.", false, false},
      {{L"a.txt", L"a.txt."}, kOnTheDrive, L"a.txt.", false, true},
      {{L"a.txt", L"a.txt."}, kOnTheDrive, L"a.txt", false, false},
      {{L"a.txt", L"a.txt "}, kOnTheDrive, L"sub\\..\\a.txt ", false, true},
      {{L"a.txt"}, kFromTheRoot, L"\\a.txt.", false, false},
      {{L"a.txt", L"a.txt."}, kFromTheRoot, L"\\a.txt.", false, true},
  };
  for (const Case& c : cases) {
    testsupport::TempFolder folder;
    const std::wstring whole =
        std::filesystem::absolute(folder.path("")).make_preferred().wstring();
    const std::wstring base = whole.substr(0, whole.size() - 1);
    for (const wchar_t* name : c.made) makeSpelled(L"\\\\?\\" + base + L"\\" + name);
    std::wstring path = c.form ? c.form + base + c.rest : std::wstring(c.rest);
    if (c.form == kOnTheDrive) path = base.substr(0, 2) + c.rest;
    if (c.form == kFromTheRoot) path = base.substr(2) + c.rest;
    if (c.lowerDrive) path[0] = static_cast<wchar_t>(std::towlower(path[0]));
    const testsupport::CurrentFolderChange current(folder.path(""));
    ASSERT_TRUE(current.changed());
    EXPECT_EQ(c.misread, !vemo::win32::misreadingOf(path).otherItem.empty())
        << std::string(path.begin(), path.end());
  }
}

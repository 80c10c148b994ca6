/*
 * Builds a throwaway folder of real files on disk and turns its entries into paths, URIs and
 * printable text for comparison. A TestTree creates its root when constructed, its helpers take
 * paths relative to that root and resolve them through path(), and the destructor removes the root
 * again. Parent folders must be made before what goes in them. The void helpers check with ASSERT
 * macros, which end the helper but not the calling test.
 */
#include "tests/fileobjects/FileObjectsTestSupport.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "vemo/IPathes.h"
#include "vemo/win32/WinHandle.h"

namespace fotest {

// SYSTEMTIME puts the day of the week third, so the 6 is a Saturday and the 3 after it is the day
// of the month.
const KnownTime kTimeA = {{2001, 2, 6, 3, 4, 5, 6, 789}, 3190161906789000LL};
// 36524 days from 1900 to 2000 make 3155673600 seconds; two seconds less gives 3155673598, here in
// microseconds.
const KnownTime kTimeB = {{1999, 12, 5, 31, 23, 59, 58, 0}, 3155673598000000LL};

const wchar_t kNonASCIIName[] = L"\u00e9t\u00e9 \u4e2d\u6587 \U0001F3B5.opus";

FILETIME fileTimeOf(const KnownTime& time) {
  FILETIME result;
  SystemTimeToFileTime(&time.system, &result);
  return result;
}

std::string text(const String& s) {
  if (s.isNull()) return "<null>";
  String bytes = String::toUTF8Z(s);
  return std::string(static_cast<const char*>(bytes.getData()), bytes.getByteLength());
}

std::string text(const P<IURI>& uri) { return uri ? text(uri->toString()) : "<null>"; }

std::string utf8(const std::wstring& s) { return text(String::fromWChar(s.c_str())); }

TestTree::TestTree() {
  static int counter = 0;
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends its result with a backslash, so none is added. The process id keeps test
  // processes running side by side apart, the counter the trees within one process.
  m_root = std::wstring(temp) + L"vemo_fileobjects_" + std::to_wstring(GetCurrentProcessId()) +
           L"_" + std::to_wstring(++counter);
  CreateDirectoryW(m_root.c_str(), nullptr);
}

// In the long form, entries whose plain names Windows reads otherwise ("a.txt.") go too.
TestTree::~TestTree() {
  testsupport::TempFolder::removeTree(testsupport::TempFolder::longFormOf(m_root));
}

std::wstring TestTree::path(const std::wstring& relative) const {
  return relative.empty() ? m_root : m_root + L"\\" + relative;
}

P<IURI> TestTree::uri(const std::wstring& relative) const {
  return vemo::windowsPathToURI(String::fromWChar(path(relative).c_str()));
}

P<IURI> TestTree::folderURI(const std::wstring& relative) const {
  // The trailing backslash is what asks for the folder form.
  return vemo::windowsPathToURI(String::fromWChar((path(relative) + L"\\").c_str()));
}

void TestTree::file(const std::wstring& relative, const std::string& bytes,
                    DWORD attributes) const {
  vemo::win32::WinHandle file(CreateFileW(path(relative).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.isValid()) << utf8(relative);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr));
  // The attributes are set by path once the content is written and the handle closed.
  file.reset();
  if (attributes) {
    ASSERT_TRUE(SetFileAttributesW(path(relative).c_str(), attributes));
  }
}

void TestTree::folder(const std::wstring& relative, DWORD attributes) const {
  ASSERT_TRUE(CreateDirectoryW(path(relative).c_str(), nullptr)) << utf8(relative);
  if (attributes) {
    ASSERT_TRUE(SetFileAttributesW(path(relative).c_str(), attributes | FILE_ATTRIBUTE_DIRECTORY));
  }
}

bool TestTree::sparseFile(const std::wstring& relative, uint64_t size) const {
  vemo::win32::WinHandle file(CreateFileW(path(relative).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD returned = 0;
  // Where the file system has no sparse files, extending the file still leaves its bytes
  // unwritten on most Unix file systems.
  DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = LONGLONG(size);
  // Moving the pointer past the end changes nothing by itself; SetEndOfFile then makes that
  // position the file's size.
  return SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
}

void TestTree::setTimes(const std::wstring& relative, const FILETIME* creation,
                        const FILETIME* lastAccess, const FILETIME* lastWrite) const {
  // Windows opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, so this works for both kinds of
  // entry. A null time pointer leaves that time as it is.
  vemo::win32::WinHandle file(CreateFileW(path(relative).c_str(), FILE_WRITE_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(file.isValid()) << utf8(relative);
  ASSERT_TRUE(SetFileTime(file.get(), creation, lastAccess, lastWrite));
}

void TestTree::fillCommon() const {
  file(L"a.opus", "aaaaa");
  file(L"hidden.txt", "hh", FILE_ATTRIBUTE_HIDDEN);
  file(L"readonly.opus", "rrr", FILE_ATTRIBUTE_READONLY);
  file(kNonASCIIName, "seven!!");
  folder(L"sub");
}

DWORD TestTree::attributes(const std::wstring& relative) const {
  // A missing entry gives INVALID_FILE_ATTRIBUTES, which has all bits set, so a test for a single
  // flag would succeed on it.
  return GetFileAttributesW(path(relative).c_str());
}

}  // namespace fotest

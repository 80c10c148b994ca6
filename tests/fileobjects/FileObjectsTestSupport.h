#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "vemo/IFileObject.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace fotest {

using vemo::IURI;
using vemo::P;
using vemo::String;

// Times the tests write, with their values in microseconds since 1900 worked out
// separately from the conversions under test.
struct KnownTime {
  SYSTEMTIME system;
  int64_t microseconds;
};
// 2001-02-03 04:05:06.789 UTC.
extern const KnownTime kTimeA;
// 1999-12-31 23:59:58 UTC.
extern const KnownTime kTimeB;
FILETIME fileTimeOf(const KnownTime& time);

// A string as UTF-8; the null string reads "<null>".
std::string text(const String& s);
// A URI's text; a null URI reads "<null>".
std::string text(const P<IURI>& uri);
std::string utf8(const std::wstring& s);

// A name beyond ASCII, with a character outside the basic plane.
extern const wchar_t kNonASCIIName[];

// A folder of the test's own under the temporary folder, with what the test puts in it;
// removed with everything in it, read-only entries included, when the test ends.
class TestTree {
 public:
  TestTree();
  ~TestTree();
  TestTree(const TestTree&) = delete;
  TestTree& operator=(const TestTree&) = delete;

  // The Windows path of an entry; the empty relative path is the tree's own folder.
  std::wstring path(const std::wstring& relative = L"") const;
  // The "file" URI of an entry, as the paths service makes it from the path.
  P<IURI> uri(const std::wstring& relative = L"") const;
  // The same in folder form, ending with "/".
  P<IURI> folderURI(const std::wstring& relative = L"") const;

  void file(const std::wstring& relative, const std::string& bytes, DWORD attributes = 0) const;
  void folder(const std::wstring& relative, DWORD attributes = 0) const;
  // Extends an empty file to the size without writing its bytes; false when the file
  // system refuses.
  bool sparseFile(const std::wstring& relative, uint64_t size) const;
  void setTimes(const std::wstring& relative, const FILETIME* creation, const FILETIME* lastAccess,
                const FILETIME* lastWrite) const;
  DWORD attributes(const std::wstring& relative) const;
  // The entries most tests list: a.opus (5 bytes), hidden.txt (2, hidden), readonly.opus
  // (3, read-only), the name beyond ASCII (7) and the folder sub.
  void fillCommon() const;

 private:
  std::wstring m_root;
};

}  // namespace fotest

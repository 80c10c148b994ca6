// Listing a folder of 10,000 entries with each entry's URI: the folder cursor against
// the raw directory search (FindFirstFileW/FindNextFileW) over the same folder.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "AllocationCount.h"
#include "InterleavedPair.h"
#include "vemo/IPathes.h"
#include "vemo/IURI.h"
#include "vemo/String.h"
#include "vemo/UnicodeCharTables.h"
#include "vemo/win32/CFileSystemFolderCursor.h"
#include "vemo/win32/WinHandle.h"

namespace {
// Together 10,000 entries. The constructor and destructor of ListedFolder both loop over these
// counts, so the names made are the names removed.
const int kFiles = 9900;
const int kFolders = 100;

// The empty asm takes the pointer as input and clobbers memory, so the compiler must assume the
// data is read and can't drop the work that produced it.
void keep(const void* value) { asm volatile("" : : "r"(value) : "memory"); }

// A folder of its own under the temporary folder, with the entries to list; removed
// again when the benchmark ends.
class ListedFolder {
 public:
  ListedFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so none is added here. The process id keeps two
    // runs at the same time out of each other's folder.
    m_path = std::wstring(temp) + L"folder-listing-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(m_path.c_str(), nullptr);
    for (int i = 0; i < kFiles; ++i) {
      vemo::win32::WinHandle file(CreateFileW(entry(L"track ", i, L".opus").c_str(), GENERIC_WRITE,
                                              0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                              nullptr));
    }
    for (int i = 0; i < kFolders; ++i) CreateDirectoryW(entry(L"album ", i, L"").c_str(), nullptr);
  }
  ~ListedFolder() {
    // RemoveDirectoryW only removes an empty folder, so the entries go before the folder that
    // holds them.
    for (int i = 0; i < kFiles; ++i) DeleteFileW(entry(L"track ", i, L".opus").c_str());
    for (int i = 0; i < kFolders; ++i) RemoveDirectoryW(entry(L"album ", i, L"").c_str());
    RemoveDirectoryW(m_path.c_str());
  }
  const std::wstring& path() const { return m_path; }

 private:
  std::wstring entry(const wchar_t* stem, int i, const wchar_t* extension) const {
    return m_path + L"\\" + stem + std::to_wstring(i) + extension;
  }
  std::wstring m_path;
};

int rawListing(const std::wstring& folder) {
  WIN32_FIND_DATAW record;
  int entries = 0;
  vemo::win32::WinFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &record));
  if (!search.isValid()) return 0;
  // FindFirstFileW has already filled the record with the first entry, so the body runs once
  // before FindNextFileW is asked for another.
  do {
    keep(record.cFileName);
    ++entries;
  } while (FindNextFileW(search.get(), &record));
  return entries;
}

int cursorListing(const vemo::IURI* folder) {
  auto cursor = vemo::make<vemo::win32::CFileSystemFolderCursor>(folder);
  int entries = 0;
  while (cursor->next()) {
    // Each entry's URI is requested inside the loop, so its cost is part of the measured time.
    vemo::P<vemo::IURI> uri = cursor->getURI();
    keep(uri.get());
    ++entries;
  }
  return entries;
}
}  // namespace

int main() {
  vemo::initUnicodeCharTables();
  ListedFolder folder;
  vemo::P<vemo::IURI> uri =
      vemo::windowsPathToURI(vemo::String::fromWChar((folder.path() + L"\\").c_str()));
  // Each run overwrites these through the lambdas, so the last run's counts remain for the check
  // at the end.
  int raw = 0;
  int listed = 0;
  bench::InterleavedPair pair(
      "folder cursor with URIs vs FindFirstFileW/Next", [&] { listed = cursorListing(uri.get()); },
      [&] { raw = rawListing(folder.path()); });
  pair.run();
  // A separate run after the timed rounds. Its count includes creating the cursor, spread over the
  // entries by the division below.
  const long before = bench::allocationCount();
  cursorListing(uri.get());
  const long allocations = bench::allocationCount() - before;
  std::printf("%d entries from the directory search (with . and ..), %d from the cursor\n", raw,
              listed);
  std::printf("heap allocations per entry: %.2f\n", static_cast<double>(allocations) / listed);
  // Printed before the counts are compared, so the times appear even when the exit code is 1. With
  // all entries present, raw is 10,002 and the check compares 10,000 with 10,000.
  pair.print();
  // The directory search lists "." and ".." too.
  return bench::didTheSameWork("entries listed", listed, raw - 2) ? 0 : 1;
}

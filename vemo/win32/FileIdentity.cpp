#include "vemo/FileIdentity.h"

#include <windows.h>

#include <string>

#include "vemo/CException.h"
#include "vemo/IPathes.h"
#include "vemo/WideText.h"
#include "vemo/win32/FullPath.h"
#include "vemo/win32/ShellIdURI.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {

namespace {

const wchar_t kLongPathPrefix[] = L"\\\\?\\";

// Readings of two items taken to tell whether a creation time that differs is the
// items' own, before they count as one.
const int kIdentityReadings = 3;

// The volume and the index of an item, and its creation time; valid only when the item
// could be opened. Wine gives files of Unix file systems it has no drive for one volume
// serial (zero) and their inode numbers as indexes, which two such file systems share:
// the creation time tells those apart. Its FILE_ID_INFO holds nothing more (the same
// serial, the inode number). Where the Unix file system keeps no birth time, Wine gives
// the last write time as the creation time, which changes while the item is written.
struct DiskItemId {
  bool valid = false;
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  FILETIME created = {};

  bool sameIndex(const DiskItemId& other) const {
    return valid && other.valid && volume == other.volume && indexHigh == other.indexHigh &&
           indexLow == other.indexLow;
  }
  bool operator==(const DiskItemId& other) const {
    return sameIndex(other) && created.dwLowDateTime == other.created.dwLowDateTime &&
           created.dwHighDateTime == other.created.dwHighDateTime;
  }
};

// Folders open only with backup semantics; no access is asked, so an item held open by
// others without sharing still answers.
DiskItemId idOfPath(const std::wstring& path) {
  DiskItemId id;
  if (path.empty()) return id;
  win32::WinHandle item(CreateFileW(path.c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!item || !GetFileInformationByHandle(item.get(), &info)) return id;
  id.valid = true;
  id.volume = info.dwVolumeSerialNumber;
  id.indexHigh = info.nFileIndexHigh;
  id.indexLow = info.nFileIndexLow;
  id.created = info.ftCreationTime;
  return id;
}

// The Windows path of a "file" URI, or of the item a "shellid" URI names; empty for
// an item without one.
String windowsPathOf(const IURI* uri) {
  if (!uri->isScheme(String("shellid"))) return getPathes()->uriToWindowsPath(uri, false);
  try {
    const P<IURI> file = win32::shellIdURIToFileURI(P<IURI>(const_cast<IURI*>(uri)));
    return getPathes()->uriToWindowsPath(file, false);
  } catch (const CException&) {
    return String();
  }
}

// The full path, dot segments resolved as Windows resolves them, so that walking up
// the names meets the folders Windows would; the "\\?\" form is taken as it stands.
std::wstring diskPathOf(const IURI* uri) {
  if (!uri || uri->isEmpty()) return std::wstring();
  return win32::fullPathOf(toWideText(windowsPathOf(uri)));
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folder that holds the path, or the empty text at a root: the separators at the
// end go, then the last name. The "\\?\" prefix and a drive or share never count as
// names.
std::wstring parentOf(const std::wstring& path) {
  size_t start = path.compare(0, 4, kLongPathPrefix) == 0 ? 4 : 0;
  size_t end = path.size();
  while (end > start && isSeparator(path[end - 1])) --end;
  while (end > start && !isSeparator(path[end - 1])) --end;
  if (end <= start) return std::wstring();
  return path.substr(0, end);
}

// Items whose volume and index agree are two only when their creation times differ
// while the first stands still: read before and after the second, it is unchanged. An
// item written to all the while counts as one with the other.
bool isSameItemAt(const std::wstring& first, const std::wstring& second) {
  for (int reading = 0; reading < kIdentityReadings; ++reading) {
    const DiskItemId one = idOfPath(first);
    const DiskItemId other = idOfPath(second);
    if (!one.sameIndex(other)) return false;
    if (one == other) return true;
    if (idOfPath(first) == one) return false;
  }
  return true;
}

}  // namespace

bool isExistingDiskItem(const IURI* uri) { return idOfPath(diskPathOf(uri)).valid; }

bool isSameDiskItem(const IURI* a, const IURI* b) {
  return isSameItemAt(diskPathOf(a), diskPathOf(b));
}

bool isDiskItemWithin(const IURI* inner, const IURI* outer) {
  const std::wstring outerPath = diskPathOf(outer);
  if (!idOfPath(outerPath).valid) return false;
  for (std::wstring path = diskPathOf(inner); !path.empty(); path = parentOf(path)) {
    if (isSameItemAt(outerPath, path)) return true;
  }
  return false;
}

bool sameFileName(const String& a, const String& b) {
  const std::wstring first = toWideText(a);
  const std::wstring second = toWideText(b);
  return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                              static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

bool startsWithFileName(const String& text, const String& prefix) {
  return text.getLength() >= prefix.getLength() &&
         sameFileName(text.substring(0, prefix.getLength()), prefix);
}

}  // namespace vemo

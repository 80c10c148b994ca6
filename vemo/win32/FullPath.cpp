#include "vemo/win32/FullPath.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace vemo {
namespace win32 {

namespace {

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

bool isSeparator(wchar_t unit) { return unit == L'\\' || unit == L'/'; }

// "\\?\" (the long form) or "\\.\" (the device form) by its third unit, with either
// separator, as Windows reads them when it makes a path whole.
bool isInForm(const std::wstring& path, wchar_t form) {
  return path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && path[2] == form &&
         isSeparator(path[3]);
}

bool isInLongOrDeviceForm(const std::wstring& path) {
  return isInForm(path, L'?') || isInForm(path, L'.');
}

// Whether the path, from the given unit on, begins with a drive's root ("C:\").
bool beginsWithDriveRoot(const std::wstring& path, size_t from) {
  return path.size() >= from + 3 && path[from + 1] == L':' && path[from + 2] == L'\\';
}

// Windows makes a device's name into a path of the device form, "\\.\NUL".
std::wstring deviceOfWholePath(const wchar_t* full, size_t length) {
  if (length <= 4 || std::wcsncmp(full, L"\\\\.\\", 4) != 0) return std::wstring();
  return std::wstring(full + 4, length - 4);
}

// The path as it is spelled, in the long form, for a drive's or a share's whole path whose
// names are all plain ones (none empty but a folder's last, none "." or ".."), which
// the long form takes as the very names; empty for any other path. A drive's or a share's
// path in the device form ("\\.\C:\", "\\.\UNC\"), which Windows makes whole as a plain
// one, is spelled so too, and so is one in the long form, as the whole form of a long form
// with forward slashes ("//?/C:/") begins.
std::wstring spelledLongFormOf(const std::wstring& path) {
  if (startsWith(path, L"\\\\.\\") || startsWith(path, L"\\\\?\\")) {
    const std::wstring rest = path.substr(4);
    if (beginsWithDriveRoot(rest, 0)) return spelledLongFormOf(rest);
    if (_wcsnicmp(rest.c_str(), L"UNC\\", 4) == 0)
      return spelledLongFormOf(L"\\\\" + rest.substr(4));
    return std::wstring();
  }
  const bool onDrive = beginsWithDriveRoot(path, 0);
  const bool onShare = !onDrive && path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' &&
                       !isInLongOrDeviceForm(path);
  if (!onDrive && !onShare) return std::wstring();
  for (size_t start = onDrive ? 3 : 2; start <= path.size();) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring name = path.substr(start, end - start);
    if ((name.empty() && end != path.size()) || name == L"." || name == L".." ||
        name.find(L'/') != std::wstring::npos) {
      return std::wstring();
    }
    start = end + 1;
  }
  return onDrive ? L"\\\\?\\" + path : L"\\\\?\\UNC\\" + path.substr(2);
}

// Put after a name that ends in a dot or a space, it keeps Windows from dropping them as
// it makes the path whole; no name may hold it.
const wchar_t kNameEndMark = L'|';

// The whole path of a path that names an item by a name ending in a dot or a space,
// with such names spelled as they stand: made whole as Windows makes it (under the
// current folder or drive, dot segments resolved, "/" read as "\"), but keeping their
// trailing dots and spaces, also of a name of dots and spaces alone (other than "." and
// ".."), which the mark keeps too. Empty for a path with no such name and one holding the
// mark.
std::wstring spelledWholePathOf(const std::wstring& path) {
  if (path.find(kNameEndMark) != std::wstring::npos) return std::wstring();
  // A drive ("C:..\a.") stands before the first name.
  const size_t drive = path.size() >= 2 && path[1] == L':' ? 2 : 0;
  std::wstring marked = path.substr(0, drive);
  bool dropped = false;
  for (size_t start = drive; start <= path.size();) {
    size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring name = path.substr(start, end - start);
    marked += name;
    if (!name.empty() && (name.back() == L'.' || name.back() == L' ') && name != L"." &&
        name != L"..") {
      marked += kNameEndMark;
      dropped = true;
    }
    if (end < path.size()) marked += path[end];
    start = end + 1;
  }
  if (!dropped) return std::wstring();
  std::wstring whole = fullPathOf(marked);
  whole.erase(std::remove(whole.begin(), whole.end(), kNameEndMark), whole.end());
  return whole;
}

// Whether the spelled path (spelledLongFormOf) names an item that is there, or leads
// through a folder that is there by a name Windows reads otherwise: by "sub.\a.txt",
// with a folder "sub." there, Windows reaches "sub\a.txt", also where no "sub.\a.txt" is
// there yet. The whole form (full) holds the names as Windows reads them, one for each of
// the spelled path's.
bool spelledItemIsThere(const std::wstring& spelled, const wchar_t* full, size_t length) {
  if (GetFileAttributesW(spelled.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  // Spelled alike, the two begin alike, also for a whole form in the device form.
  const std::wstring whole = spelledLongFormOf(std::wstring(full, length));
  const bool onShare = startsWith(spelled, L"\\\\?\\UNC\\");
  // The drive ("C:"), or the server and the share, are not compared.
  size_t inSpelled = onShare ? 8 : 4;
  for (int root = onShare ? 2 : 1; root > 0; --root) {
    inSpelled = spelled.find(L'\\', inSpelled);
    if (inSpelled == std::wstring::npos) return false;
    ++inSpelled;
  }
  if (whole.size() < inSpelled || _wcsnicmp(whole.c_str(), spelled.c_str(), inSpelled) != 0) {
    return false;
  }
  size_t inWhole = inSpelled;
  // The last name was asked about above.
  for (;;) {
    const size_t spelledEnd = spelled.find(L'\\', inSpelled);
    const size_t wholeEnd = whole.find(L'\\', inWhole);
    if (spelledEnd == std::wstring::npos || wholeEnd == std::wstring::npos) return false;
    if (spelled.compare(inSpelled, spelledEnd - inSpelled, whole, inWhole, wholeEnd - inWhole) !=
            0 &&
        GetFileAttributesW(spelled.substr(0, spelledEnd).c_str()) != INVALID_FILE_ATTRIBUTES) {
      return true;
    }
    inSpelled = spelledEnd + 1;
    inWhole = wholeEnd + 1;
  }
}

Misreading misreadingFrom(const std::wstring& path, const wchar_t* full, size_t length) {
  Misreading reading;
  // A path in the device form opens no device by its last name, though its whole form too
  // begins with "\\.\".
  if (!isInForm(path, L'.')) reading.device = deviceOfWholePath(full, length);
  if (!reading.device.empty() || path.compare(0, std::wstring::npos, full, length) == 0) {
    return reading;
  }
  std::wstring spelled = spelledLongFormOf(path);
  if (spelled.empty()) {
    // Made whole, the names may be the ones Windows reads after all ("sub.\..\a").
    const std::wstring whole = spelledWholePathOf(path);
    if (whole.compare(0, std::wstring::npos, full, length) != 0) spelled = spelledLongFormOf(whole);
  }
  if (!spelled.empty() && spelledItemIsThere(spelled, full, length)) {
    reading.otherItem.assign(full, length);
  }
  return reading;
}

}  // namespace

bool isThereAsSpelled(const std::wstring& path) {
  if (startsWith(path, L"\\\\?\\")) return false;
  std::wstring spelled = spelledLongFormOf(path);
  if (spelled.empty()) spelled = spelledLongFormOf(spelledWholePathOf(path));
  return !spelled.empty() && GetFileAttributesW(spelled.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring fullPathOf(const std::wstring& path) {
  if (path.empty() || startsWith(path, L"\\\\?\\")) return path;
  // Most paths fit the first try, which spares the call that asks for the size.
  wchar_t buffer[MAX_PATH];
  DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
  if (length == 0) return path;
  if (length < MAX_PATH) return std::wstring(buffer, length);
  std::wstring full(length, L'\0');
  const DWORD room = length;
  length = GetFullPathNameW(path.c_str(), room, &full[0], nullptr);
  if (length == 0 || length >= room) return path;
  full.resize(length);
  return full;
}

std::wstring longFormOf(const std::wstring& path) {
  // Only the long form with backslashes stands as it is: Windows makes the device form, and
  // the long form with forward slashes, whole as it makes a plain path.
  const std::wstring full = fullPathOf(path);
  if (startsWith(full, L"\\\\?\\")) return full;
  if (startsWith(full, L"\\\\.\\")) {
    // A drive's or a share's file, not a device of its own.
    const bool file = beginsWithDriveRoot(full, 4) || _wcsnicmp(full.c_str() + 4, L"UNC\\", 4) == 0;
    return file ? L"\\\\?\\" + full.substr(4) : full;
  }
  if (startsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return beginsWithDriveRoot(full, 0) ? L"\\\\?\\" + full : full;
}

bool dependsOnCurrentFolder(const std::wstring& path) {
  const bool fromTwoSeparators = path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
  const bool fromDriveRoot = path.size() >= 3 && path[1] == L':' && isSeparator(path[2]);
  return !fromTwoSeparators && !fromDriveRoot;
}

std::wstring ntPathOf(const std::wstring& path) { return ntPathOfFullPath(fullPathOf(path)); }

std::wstring ntPathOfFullPath(const std::wstring& full) {
  const NtPathParts parts = ntPathPartsOf(full);
  if (!parts.prefix) return std::wstring();
  return parts.prefix + full.substr(parts.replaced);
}

NtPathParts ntPathPartsOf(const std::wstring& full) {
  if (startsWith(full, L"\\\\?\\") || startsWith(full, L"\\\\.\\")) return {L"\\??\\", 4};
  if (startsWith(full, L"\\\\")) return {L"\\??\\UNC\\", 2};
  if (!beginsWithDriveRoot(full, 0)) return {nullptr, 0};
  return {L"\\??\\", 0};
}

std::wstring deviceNamedBy(const std::wstring& path) {
  if (path.empty() || isInLongOrDeviceForm(path)) return std::wstring();
  // A device's whole path is short: a path whose whole form does not fit names a file.
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  return length < MAX_PATH ? deviceOfWholePath(full, length) : std::wstring();
}

std::wstring deviceNamedBy(const std::wstring& path, const std::wstring& full) {
  if (isInLongOrDeviceForm(path)) return std::wstring();
  return deviceOfWholePath(full.c_str(), full.size());
}

Misreading misreadingOf(const std::wstring& path) {
  // Only the long form with backslashes stands as it is; Windows makes one with forward
  // slashes ("//?/C:/a.") whole as a plain path, dropping trailing dots and spaces.
  if (path.empty() || startsWith(path, L"\\\\?\\")) return Misreading();
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  if (length == 0) return Misreading();
  if (length < MAX_PATH) return misreadingFrom(path, full, length);
  // A device's whole path is short: only another item can be read for a longer one.
  return misreadingOf(path, fullPathOf(path));
}

Misreading misreadingOf(const std::wstring& path, const std::wstring& full) {
  if (startsWith(path, L"\\\\?\\")) return Misreading();
  return misreadingFrom(path, full.c_str(), full.size());
}

}  // namespace win32
}  // namespace vemo

/*
 * Fills a find record for one file, folder or drive root while the object is constructed; later
 * calls work from what was stored then. The constructor turns the URI into a Windows path, refuses
 * wildcards and device names, and picks one of two readers. Ordinary entries come from a directory
 * search, while a drive root, which such a search cannot report, has its record put together from
 * separate system queries. A failed lookup throws, so no object exists without a record.
 */
#include "vemo/win32/CFileSystemFileObject.h"

#include <string>

#include "vemo/IFileType.h"
#include "vemo/IFileTypesManager.h"
#include "vemo/UriToPath.h"
#include "vemo/WideText.h"
#include "vemo/win32/CDiskIOStream.h"
#include "vemo/win32/CPathes.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

namespace {

const int kLabelLength = 260;
const wchar_t kDevicePrefix[] = L"\\\\.\\";
const char kReadAction[] = "Error reading the file '%URI%'";

// A drive letter, a colon and a backslash.
bool isDriveRoot(const std::wstring& path) { return path.size() == 3 && path[1] == L':'; }

// "System (C:)" for a labelled volume, else the drive alone.
std::wstring driveRootName(const std::wstring& drive) {
  wchar_t label[kLabelLength] = L"";
  // GetVolumeInformationW requires the trailing backslash, so "C:" is queried as "C:\".
  std::wstring root = drive + L"\\";
  if (GetVolumeInformationW(root.c_str(), label, kLabelLength, nullptr, nullptr, nullptr, nullptr,
                            0) &&
      label[0])
    return std::wstring(label) + L" (" + drive + L")";
  return drive;
}

void copyName(const std::wstring& name, WIN32_FIND_DATAW& record) {
  // Longer names are cut to 259 characters; copy writes no terminator, so the next line adds it.
  size_t length = name.copy(record.cFileName, MAX_PATH - 1);
  record.cFileName[length] = L'\0';
}

}  // namespace

CFileSystemFileObject::CFileSystemFileObject(const IURI* uri) {
  String path = uriToPath(uri, false);
  // A wildcard would make the directory search report another file under this URI.
  if (CPathes::holdsWildcard(path)) throwWin32Error(ERROR_FILE_NOT_FOUND, String(null), uri);
  // The search would answer with the device, and changes would go to it.
  refuseDeviceName(toWideText(path), kReadAction, uri);
  if (isDriveRoot(toWideText(path))) {
    readDriveRoot(uri, path);
  } else {
    readEntry(uri, path);
  }
  m_uri = uri->clone();
}

void CFileSystemFileObject::readDriveRoot(const IURI* uri, const String& path) {
  // Cleared first, so whatever the device does not supply below stays 0.
  m_record = WIN32_FIND_DATAW();
  DWORD attributes = GetFileAttributesW(toWideText(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throwWin32Error(GetLastError(), String(null), uri);
  m_record.dwFileAttributes = attributes;
  std::wstring drive = toWideText(uri->getName());
  copyName(driveRootName(drive), m_record);

  std::wstring device = kDevicePrefix + drive;
  // Access 0 asks for metadata only, without the right to read the volume's data.
  WinHandle volume(CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  if (!volume) return;
  DWORD high = 0;
  DWORD low = GetFileSize(volume.get(), &high);
  // 0xFFFFFFFF is also a valid low half: a size of 0x1FFFFFFFF gives it with high 1, and only the
  // last error tells that from failure.
  if (low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR) {
    m_record.nFileSizeLow = low;
    m_record.nFileSizeHigh = high;
  }
  FILETIME creation, lastAccess, lastWrite;
  if (GetFileTime(volume.get(), &creation, &lastAccess, &lastWrite)) {
    m_record.ftCreationTime = creation;
    m_record.ftLastAccessTime = lastAccess;
    m_record.ftLastWriteTime = lastWrite;
  }
}

void CFileSystemFileObject::readEntry(const IURI* uri, const String& path) {
  std::wstring entry = toWideText(path);
  // FindFirstFileW fails on a trailing separator, so "C:\dir\" is searched as "C:\dir".
  if (!entry.empty() && (entry.back() == L'\\' || entry.back() == L'/')) entry.pop_back();
  WinFindHandle search(FindFirstFileW(entry.c_str(), &m_record));
  if (!search) throwWin32Error(GetLastError(), String(null), uri);
}

P<IURI> CFileSystemFileObject::getURI() { return m_uri; }

String CFileSystemFileObject::getTypeDescription() {
  P<IFileType> type = getFileTypesManager()->getFileType(m_uri->getExtension());
  return type ? type->getDescription() : String(null);
}

}  // namespace win32
}  // namespace vemo

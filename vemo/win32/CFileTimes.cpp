#include "vemo/win32/CFileTimes.h"

#include <windows.h>

#include "vemo/CException.h"
#include "vemo/IPathes.h"
#include "vemo/win32/FileTimeConversions.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

namespace {

// No access rights are needed for the times, and sharing everything lets a file that is
// open elsewhere be read; backup semantics open folders too.
HANDLE openForTimes(const IURI* uri) {
  String path;
  try {
    path = String::toWCharZ(uriToWindowsPath(uri, false));
  } catch (const CException&) {
    return INVALID_HANDLE_VALUE;  // a path Windows cannot take names no file
  }
  return CreateFileW(static_cast<const wchar_t*>(path.getData()), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

CFileTimes::CFileTimes(const P<IURI>& uri) : vemo::CFileTimes(0, 0, 0) {
  if (!uri) return;
  WinHandle file(openForTimes(uri));
  if (!file.isValid()) return;
  FILETIME creation, lastAccess, lastWrite;
  if (!GetFileTime(file.get(), &creation, &lastAccess, &lastWrite)) return;
  m_creation = fileTimeToMilliseconds(&creation);
  m_lastAccess = fileTimeToMilliseconds(&lastAccess);
  m_lastWrite = fileTimeToMilliseconds(&lastWrite);
}

}  // namespace win32
}  // namespace vemo

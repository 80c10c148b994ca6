#include "vemo/FileReplacement.h"

#include <windows.h>

#include "vemo/CStringFormat.h"
#include "vemo/IPathes.h"
#include "vemo/IStreamFactory.h"
#include "vemo/IStreamManager.h"
#include "vemo/win32/AsideRename.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {

namespace {

const char kCreateFailed[] = "Error creating a replacement file: %ERRORDESC%";
const char kReplaceFailed[] = "Error replacing the file: %ERRORDESC%";

String widePathOf(IURI* uri) { return String::toWCharZ(uriToWindowsPath(uri, false)); }

const wchar_t* unitsOf(const String& wide) { return static_cast<const wchar_t*>(wide.getData()); }

}  // namespace

P<IURI> createReplacementFile(IURI* target) {
  static LONG counter = 0;
  const String targetPath = uriToWindowsPath(target, false);
  for (;;) {
    const String path = CStringFormat(String("%s.%d-%d.tmp"))
                            .doString(targetPath)
                            .doInt(GetCurrentProcessId(), false)
                            .doInt(InterlockedIncrement(&counter), true)
                            .getResult();
    const String wide = String::toWCharZ(path);
    win32::WinHandle file(CreateFileW(unitsOf(wide), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return windowsPathToURI(path);
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      throwWin32Error(error, String(kCreateFailed), target);
    }
  }
}

void replaceFileWith(IURI* target, IURI* replacement) {
  const String replacementPath = widePathOf(replacement);
  {
    win32::WinHandle file(CreateFileW(unitsOf(replacementPath), GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !FlushFileBuffers(file.get())) {
      throwWin32Error(GetLastError(), String(kReplaceFailed), target);
    }
  }
  const String targetPath = widePathOf(target);
  if (!MoveFileExW(unitsOf(replacementPath), unitsOf(targetPath),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throwWin32Error(GetLastError(), String(kReplaceFailed), target);
  }
}

void discardFile(IURI* uri) {
  const String path = widePathOf(uri);
  DeleteFileW(unitsOf(path));
}

void replaceFileContents(IURI* target, const std::function<void(IOutStream* stream)>& write) {
  const P<IURI> replacement = createReplacementFile(target);
  try {
    P<IOutStream> stream = openOutStream(replacement, IStreamFactory::kShareNone,
                                         IStreamFactory::kCreateAlways, false);
    write(stream);
    stream->close();
    stream = nullptr;
    replaceFileWith(target, replacement);
  } catch (...) {
    discardFile(replacement);
    throw;
  }
}

P<IURI> moveAside(const IURI* target) {
  if (!target || target->isEmpty()) return nullptr;
  const String path = uriToWindowsPath(target, false);
  if (path.isNull() || path.isEmpty()) return nullptr;
  const String aside = win32::renameAside(path);
  if (aside.isNull()) return nullptr;
  return windowsPathToURI(target->isFolder() ? aside + "\\" : aside);
}

bool moveBack(const IURI* aside, const IURI* target) {
  if (!aside || !target) return false;
  return win32::renameBack(uriToWindowsPath(aside, false), uriToWindowsPath(target, false));
}

}  // namespace vemo

/*
 * Replaces a file's contents by writing them to a temporary file beside the target and moving that
 * over the target once it is flushed and closed. If writing fails, the target has not been
 * touched, the temporary file is deleted and the caller gets the original exception.
 */
#include "vemo/ReplaceFile.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "vemo/IPathes.h"
#include "vemo/IStreamManager.h"
#include "vemo/WideText.h"
#include "vemo/win32/Win32Error.h"

namespace vemo {

namespace {

// Beside the target, unique within the process and across processes.
std::wstring temporaryPathFor(const std::wstring& path) {
  // Atomic, so that threads replacing the same file at once get different names.
  static std::atomic<unsigned> counter(0);
  return path + L".~" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++counter) +
         L".tmp";
}

// Creation mode 2: always created anew; no sharing; kept when closed.
void writeTemporary(IURI* uri, const std::function<void(IOutStream*)>& write) {
  P<IOutStream> stream = openOutStream(uri, 0, 2, false);
  write(stream);
  stream->flush();
  stream->close();
}

}  // namespace

void replaceFileContents(const IURI* uri, const std::function<void(IOutStream* stream)>& write) {
  std::wstring path = toWideText(uriToWindowsPath(uri, false));
  std::wstring temporary = temporaryPathFor(path);
  P<IURI> temporaryUri = windowsPathToURI(fromWideText(temporary));
  try {
    writeTemporary(temporaryUri, write);
  } catch (...) {
    DeleteFileW(temporary.c_str());
    throw;
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Read before DeleteFileW, which may overwrite the thread's last error.
    DWORD code = GetLastError();
    DeleteFileW(temporary.c_str());
    throwWin32Error(code, String(null), uri);
  }
}

}  // namespace vemo

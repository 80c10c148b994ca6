/*
 * Turns a Windows error code into an exception: the system's text for the code is set into the
 * caller's description, and the code then decides between the file-not-found error and the general
 * one.
 */
#include "vemo/win32/Win32Error.h"

#include <windows.h>

#include <memory>

#include "vemo/CError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/Cast.h"
#include "vemo/IURI.h"

namespace vemo {

namespace {
const char kErrorDescPlaceholder[] = "%ERRORDESC%";

struct LocalBufferFree {
  void operator()(wchar_t* buffer) const { LocalFree(buffer); }
};

bool isFileNotFoundCode(uint32_t code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

[[noreturn]] void throwFileNotFound(const String& detail, const IBase* context) {
  // A context that is not a URI counts as none, and the error is raised without one.
  P<IURI> uri(cast<IURI>(context));
  if (detail.getLength() == 0) {
    if (uri) throw CFileNotFoundError(uri.get());
    throw CFileNotFoundError();
  }
  if (uri) throw CFileNotFoundError(detail, uri.get());
  throw CFileNotFoundError(detail);
}
}  // namespace

void throwWin32Error(uint32_t code, const String& description, const IBase* context) {
  String message = getSystemErrorMessage(code);
  String text =
      description.isNull() ? message : description.replace(String(kErrorDescPlaceholder), message);
  // With an empty description no detail is passed on, so for these codes the system's message is
  // left out of the error.
  if (isFileNotFoundCode(code)) {
    // The placeholder is filled here as for every other code.
    throwFileNotFound(description.getLength() == 0 ? String() : text, context);
  }
  throw CError(text);
}

String getSystemErrorMessage(uint32_t code) {
  wchar_t* buffer = nullptr;
  // Inserts are ignored: the message is not given the arguments it may name.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // FormatMessageW allocates the buffer itself and it must go back through LocalFree; the owner
  // does this on each return and when building the string throws.
  std::unique_ptr<wchar_t, LocalBufferFree> owned(buffer);
  if (length == 0 || !buffer) return String();
  // The length leaves out the terminating null: "Done.\r\n" counts 7 and is cut to 5.
  if (length >= 2 && buffer[length - 2] == L'\r' && buffer[length - 1] == L'\n') {
    length -= 2;
  } else if (length >= 1 && buffer[length - 1] == L'\n') {
    length -= 1;
  }
  return String::fromWChar(buffer, static_cast<int>(length));
}

}  // namespace vemo

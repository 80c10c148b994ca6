/*
 * Builds icon URIs from a live icon handle, a system icon index, or a file path with an index.
 * Only the first kind holds a resource, which it frees unless the handle was taken out before.
 */
#include "vemo/win32/CWin32IconHandleURI.h"

#include <cstdint>

#include "vemo/CInt.h"
#include "vemo/CInt64.h"
#include "vemo/CStringFormat.h"
#include "vemo/IPathes.h"

namespace vemo {
namespace win32 {

const char CWin32IconHandleURI::kScheme[] = "winHandle";

namespace {

String handlePath(HICON handle) {
  // The handle's bits as an unsigned number, so that no handle value reads as negative.
  uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
  return String("/").append(CInt64::toString(static_cast<int64_t>(value)));
}

}  // namespace

CWin32IconHandleURI::CWin32IconHandleURI(HICON handle)
    : CURI(String(kScheme), handlePath(handle)), m_handle(handle) {}

CWin32IconHandleURI::~CWin32IconHandleURI() {
  // Null after releaseHandle, so an icon that was handed on is not destroyed here.
  if (m_handle) DestroyIcon(m_handle);
}

// The receiver must destroy the icon. The URI's text keeps showing the handle's number.
HICON CWin32IconHandleURI::releaseHandle() {
  HICON handle = m_handle;
  m_handle = nullptr;
  return handle;
}

P<IURI> makeWin32IconHandleURI(HICON handle) { return make<CWin32IconHandleURI>(handle); }

P<IURI> makeWinSysIconURI(int index) {
  String text = CStringFormat(String("winsysicon:%d")).doInt(index).getResult();
  return make<CURI>(text);
}

P<IURI> makeIconFileURI(const String& path, int index) {
  P<IURI> file = windowsPathToURI(path);
  // The index comes last, as the fragment.
  return make<CURI>(String("iconfile"), file->getPath(), file->getHost(), String(null),
                    String(null), String(null), CInt::toString(index));
}

}  // namespace win32
}  // namespace vemo

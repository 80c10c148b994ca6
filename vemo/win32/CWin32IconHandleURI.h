#pragma once
#include <windows.h>

#include "vemo/CURI.h"
#include "vemo/P.h"

namespace vemo {
namespace win32 {

// A "winHandle" URI that carries a live icon handle, so that an icon the shell just
// made can travel as an icon URI. The handle is owned: destroyed with the URI unless
// it was handed on with releaseHandle. Copies and clones are plain URIs that carry the
// text only.
class CWin32IconHandleURI : public CURI {
 public:
  static const char kScheme[];

  explicit CWin32IconHandleURI(HICON handle);
  ~CWin32IconHandleURI() override;
  CWin32IconHandleURI(const CWin32IconHandleURI&) = delete;
  CWin32IconHandleURI& operator=(const CWin32IconHandleURI&) = delete;

  // Gives up ownership: the URI will no longer destroy the handle. Returns the handle
  // it held (null when it had already been given up).
  HICON releaseHandle();
  // The handle while the URI still owns it, else null.
  HICON getOwnedHandle() const { return m_handle; }

 private:
  HICON m_handle;
};

// A new icon-handle URI that owns the handle.
P<IURI> makeWin32IconHandleURI(HICON handle);
// "winsysicon:INDEX": an icon of the system image list.
P<IURI> makeWinSysIconURI(int index);
// "iconfile" with the host and path of the file's URI and the index as fragment.
P<IURI> makeIconFileURI(const String& path, int index);

}  // namespace win32
}  // namespace vemo

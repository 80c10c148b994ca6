#include "vemo/win32/CMessageWindow.h"

namespace vemo {
namespace win32 {

const String& CMessageWindow::windowClassName() {
  static String name(L"vemo.win32.CMessageWindow.WindowClass");
  return name;
}

}  // namespace win32
}  // namespace vemo

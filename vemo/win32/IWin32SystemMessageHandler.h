#pragma once
#include <windows.h>

#include "vemo/IBase.h"

namespace vemo {
namespace win32 {

// Offered every window message the system's pump takes, before it is translated and
// dispatched.
class IWin32SystemMessageHandler : public virtual IBase {
 public:
  // True when the handler has consumed the message: it is then neither translated nor
  // dispatched.
  virtual bool handleMessage(MSG& message) = 0;
};

}  // namespace win32
}  // namespace vemo

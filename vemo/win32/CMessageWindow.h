#pragma once
#include "vemo/String.h"

namespace vemo {
namespace win32 {

// The hidden message window of the system services. The module builds its class name
// at load, which also makes the singleton registry with the UTF-16 encoding first.
class CMessageWindow {
 public:
  static const String& windowClassName();
};

}  // namespace win32
}  // namespace vemo

#pragma once
#include <windows.h>

#include "vemo/IIcon.h"

namespace vemo {
namespace win32 {

// An icon over a Windows icon handle.
class IWin32Icon : public virtual IIcon {
 public:
  // With the flag set the handle is destroyed when the icon goes away; clearing it hands
  // the handle to the caller.
  virtual void setDestroyOnRelease(bool destroy) = 0;
  virtual bool getDestroyOnRelease() = 0;
  virtual HICON getHandle() = 0;
};

}  // namespace win32
}  // namespace vemo

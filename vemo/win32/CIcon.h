#pragma once
#include "vemo/CObject.h"
#include "vemo/P.h"
#include "vemo/win32/IWin32Icon.h"

namespace vemo {
namespace win32 {

// One Windows icon handle, destroyed with the object while destroy-on-release is set.
class CIcon : public CObject, public IWin32Icon {
 public:
  // make<CIcon>(handle) destroys the handle when released; make<CIcon>(handle, flag)
  // takes the flag from its caller.
  explicit CIcon(HICON handle, bool destroyOnRelease = true);
  ~CIcon() override;
  CIcon(const CIcon&) = delete;
  CIcon& operator=(const CIcon&) = delete;

  Size getSize() override;
  void setDestroyOnRelease(bool destroy) override;
  bool getDestroyOnRelease() override;
  HICON getHandle() override;

  // Any interface is answered; casts then settle it by the object's real type.
  bool supportsInterface(const std::type_info& type, IBase** delegate,
                         CastCandidate** candidates) const override;

  // The size of any icon handle; 0 x 0 for an invalid one.
  static Size sizeOfHandle(HICON handle);

 private:
  HICON m_handle;
  bool m_destroyOnRelease;
};

}  // namespace win32
}  // namespace vemo

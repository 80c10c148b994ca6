#pragma once
#include <windows.h>
// clang-format off
#include <commctrl.h>
// clang-format on

#include "vemo/CObject.h"
#include "vemo/IIconFactory.h"

namespace vemo {
namespace win32 {

// Icons from icon URIs of every scheme the system writes: system image list indices,
// icons of modules and icon files, icon resources, live icon handles and pixels carried
// in the URI itself.
class CIconFactory : public CObject, public IIconFactory {
 public:
  static const char kLoadIconKey[];
  static const char kLoadIconDefaultText[];
  // Embedded pictures larger than this on either side are refused.
  static const int kMaxEmbeddedSide = 256;

  CIconFactory();

  P<IIcon> loadIcon(const IURI* icon, int width, int height) override;
  P<IIcon> createIcon(const IURI* icon, int width, int height) override;
  P<IURI> getDefaultIconURI(int id) override;
  P<IURI> getEmbeddedResourceIconURI(const void* pixels, int rowLength, int rowCount) override;

  // The default icon texts of the older and of the newer icon set.
  static String defaultIconText(int id, bool newIconSet);

 private:
  HIMAGELIST m_smallSystemImageList;
  bool m_newIconSet;
};

}  // namespace win32
}  // namespace vemo

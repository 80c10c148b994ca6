#pragma once
#include "vemo/IBase.h"

namespace vemo {

// A picture of icon size, whatever the platform keeps it in.
class IIcon : public virtual IBase {
 public:
  struct Size {
    int width;
    int height;
  };
  // Width and height in pixels; 0 x 0 when the icon has no readable picture.
  virtual Size getSize() = 0;
};

}  // namespace vemo

#pragma once
#include <cstdint>

#include "vemo/IBase.h"

namespace vemo {

struct DisplaySize {
  int32_t width;
  int32_t height;
};

struct DisplayPoint {
  int32_t x;
  int32_t y;
};

// One mode of a display device.
class IDisplaySetting : public virtual IBase {
 public:
  // In pixels.
  virtual DisplaySize getSize() = 0;
  // Where the display lies on the desktop.
  virtual DisplayPoint getPosition() = 0;
  // Refresh rate in hertz.
  virtual int getFrequency() = 0;
  virtual int getBitsPerPixel() = 0;
  // Logical pixels per inch.
  virtual int getLogPixels() = 0;
};

}  // namespace vemo

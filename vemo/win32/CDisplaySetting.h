#pragma once
#include <windows.h>

#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IDisplaySetting.h"

namespace vemo {
namespace win32 {

// One display mode, copied from the mode record the system filled.
class CDisplaySetting : public CObject, public IDisplaySetting {
 public:
  explicit CDisplaySetting(DEVMODEW mode);

  DisplaySize getSize() override { return DisplaySize{m_width, m_height}; }
  DisplayPoint getPosition() override { return DisplayPoint{m_x, m_y}; }
  int getFrequency() override { return m_frequency; }
  int getBitsPerPixel() override { return m_bitsPerPixel; }
  int getLogPixels() override { return m_logPixels; }

 private:
  int32_t m_width;
  int32_t m_height;
  int32_t m_x;
  int32_t m_y;
  int32_t m_frequency;
  int32_t m_bitsPerPixel;
  int32_t m_logPixels;
};

}  // namespace win32
}  // namespace vemo

/*
 * Copies the needed fields out of the mode record, casting its unsigned sizes, frequency and
 * colour depth to the signed fields the getters return.
 */
#include "vemo/win32/CDisplaySetting.h"

namespace vemo {
namespace win32 {

CDisplaySetting::CDisplaySetting(DEVMODEW mode)
    : m_width(static_cast<int32_t>(mode.dmPelsWidth)),
      m_height(static_cast<int32_t>(mode.dmPelsHeight)),
      m_x(mode.dmPosition.x),
      m_y(mode.dmPosition.y),
      m_frequency(static_cast<int32_t>(mode.dmDisplayFrequency)),
      m_bitsPerPixel(static_cast<int32_t>(mode.dmBitsPerPel)),
      m_logPixels(mode.dmLogPixels) {}

}  // namespace win32
}  // namespace vemo

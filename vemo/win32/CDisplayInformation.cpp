/*
 * Reads a device's modes once, during construction, and answers later queries from those copies
 * without asking Windows again.
 */
#include "vemo/win32/CDisplayInformation.h"

#include "vemo/win32/CDisplaySetting.h"

namespace vemo {
namespace win32 {

namespace {

const int kInitialModeCapacity = 10;

// EnumDisplaySettingsW needs dmSize filled in before the call.
DEVMODEW emptyMode() {
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  return mode;
}

}  // namespace

CDisplayInformation::CDisplayInformation(DISPLAY_DEVICEW device)
    : m_deviceString(String(device.DeviceString).trim(' ')), m_settings(kInitialModeCapacity) {
  DEVMODEW mode = emptyMode();
  for (DWORD number = 0; EnumDisplaySettingsW(device.DeviceName, number, &mode); ++number) {
    m_settings->add(make<CDisplaySetting>(mode).get());
    // Emptied again so that no field carries over into the next mode.
    mode = emptyMode();
  }
  DEVMODEW current = emptyMode();
  if (EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &current)) {
    m_currentSetting = make<CDisplaySetting>(current);
  } else {
    // Without a current mode an all-zero setting stands in, so getBounds gives an empty rectangle
    // at 0, 0 and meets no null pointer.
    m_currentSetting = make<CDisplaySetting>(DEVMODEW{});
  }
}

DisplayRect CDisplayInformation::getBounds() {
  DisplayPoint position = m_currentSetting->getPosition();
  DisplaySize size = m_currentSetting->getSize();
  return DisplayRect{position.x, position.y, size.width, size.height};
}

}  // namespace win32
}  // namespace vemo

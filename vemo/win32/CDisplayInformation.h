#pragma once
#include <windows.h>

#include "vemo/CObject.h"
#include "vemo/IDisplayInformation.h"

namespace vemo {
namespace win32 {

// One display device as the display-device enumeration reported it, with its modes
// read once in the constructor.
class CDisplayInformation : public CObject, public IDisplayInformation {
 public:
  explicit CDisplayInformation(DISPLAY_DEVICEW device);

  String getDeviceString() override { return m_deviceString; }
  DisplayRect getBounds() override;
  P<IDisplaySetting> getCurrentSetting() override { return m_currentSetting; }
  P<IArray> getSettings() override { return m_settings; }

 private:
  String m_deviceString;
  P<IDisplaySetting> m_currentSetting;
  P<IArray> m_settings;
};

}  // namespace win32
}  // namespace vemo

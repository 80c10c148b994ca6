/*
 * Checks how the records Windows gives for display devices and modes become setting and
 * information objects. Records filled by hand cover the copied values and a device that cannot be
 * read. The last test walks the devices of the running system and compares the objects with what
 * Windows itself reports.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>

#include "SystemTestSupport.h"
#include "vemo/win32/CDisplayInformation.h"
#include "vemo/win32/CDisplaySetting.h"

using namespace vemo;
using namespace vemo::win32;
using systemtest::text;

TEST(DisplaySetting, CopiesTheSevenValuesOfTheModeRecord) {
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  mode.dmPelsWidth = 1920;
  mode.dmPelsHeight = 1080;
  // A display to the left of the primary one has a negative position, so the sign must survive the
  // copy.
  mode.dmPosition.x = -1920;
  mode.dmPosition.y = 40;
  mode.dmDisplayFrequency = 75;
  mode.dmBitsPerPel = 32;
  mode.dmLogPixels = 120;
  P<IDisplaySetting> setting = make<CDisplaySetting>(mode);
  EXPECT_EQ(setting->getSize().width, 1920);
  EXPECT_EQ(setting->getSize().height, 1080);
  EXPECT_EQ(setting->getPosition().x, -1920);
  EXPECT_EQ(setting->getPosition().y, 40);
  EXPECT_EQ(setting->getFrequency(), 75);
  EXPECT_EQ(setting->getBitsPerPixel(), 32);
  EXPECT_EQ(setting->getLogPixels(), 120);
}

// A device whose modes cannot be read still has a current mode, of zeros.
TEST(DisplayInformation, UnreadableDeviceAnswersZeroBounds) {
  DISPLAY_DEVICEW device = {};
  device.cb = sizeof(device);
  wcscpy(device.DeviceName, L"\\\\.\\NoSuchDisplay99");
  // The blanks at both ends are trimmed, while the one between the words stays.
  wcscpy(device.DeviceString, L"   Made-up Adapter   ");
  P<CDisplayInformation> info = make<CDisplayInformation>(device);
  EXPECT_EQ(text(info->getDeviceString()), "Made-up Adapter");
  DisplayRect bounds = info->getBounds();
  EXPECT_EQ(bounds.x, 0);
  EXPECT_EQ(bounds.y, 0);
  EXPECT_EQ(bounds.width, 0);
  EXPECT_EQ(bounds.height, 0);
  ASSERT_FALSE(info->getCurrentSetting().isNull());
  EXPECT_EQ(info->getCurrentSetting()->getFrequency(), 0);
  EXPECT_EQ(info->getSettings()->getCount(), 0);
}

// Every device the system lists: bounds follow the current mode, and the modes come in
// the order of the mode numbers.
TEST(DisplayInformation, LiveDevicesFollowTheirModes) {
  DISPLAY_DEVICEW device = {};
  device.cb = sizeof(device);
  // The loop ends at the first number the system refuses. Where no device is listed, nothing is
  // compared.
  for (DWORD index = 0; EnumDisplayDevicesW(nullptr, index, &device, 0); ++index) {
    P<CDisplayInformation> info = make<CDisplayInformation>(device);
    P<IDisplaySetting> current = info->getCurrentSetting();
    ASSERT_FALSE(current.isNull());
    DisplayRect bounds = info->getBounds();
    EXPECT_EQ(bounds.width, current->getSize().width);
    EXPECT_EQ(bounds.height, current->getSize().height);
    EXPECT_EQ(bounds.x, current->getPosition().x);
    EXPECT_EQ(bounds.y, current->getPosition().y);
    P<IArray> settings = info->getSettings();
    // The position in the array has to equal the mode number, so a dropped or reordered mode among
    // the first five shows up. The limit keeps the number of system queries per device small.
    for (int number = 0; number < settings->getCount() && number < 5; ++number) {
      DEVMODEW mode = {};
      mode.dmSize = sizeof(mode);
      ASSERT_TRUE(EnumDisplaySettingsW(device.DeviceName, number, &mode));
      IDisplaySetting* setting = dynamic_cast<IDisplaySetting*>(settings->getAt(number));
      ASSERT_NE(setting, nullptr);
      EXPECT_EQ(setting->getSize().width, static_cast<int>(mode.dmPelsWidth));
      EXPECT_EQ(setting->getBitsPerPixel(), static_cast<int>(mode.dmBitsPerPel));
    }
    // EnumDisplayDevicesW requires cb to be set before a call, and clearing the record keeps texts
    // of the previous device out of the next one.
    device = {};
    device.cb = sizeof(device);
  }
}

#pragma once
#include <cstdint>

#include "vemo/IArray.h"
#include "vemo/IBase.h"
#include "vemo/IDisplaySetting.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

struct DisplayRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// One display device with its current mode and every mode it offers.
class IDisplayInformation : public virtual IBase {
 public:
  // The device's description text.
  virtual String getDeviceString() = 0;
  // Position and size of the current mode.
  virtual DisplayRect getBounds() = 0;
  // Never empty: a mode that cannot be read answers zeros.
  virtual P<IDisplaySetting> getCurrentSetting() = 0;
  // IDisplaySetting objects in the order of the device's mode numbers.
  virtual P<IArray> getSettings() = 0;
};

}  // namespace vemo

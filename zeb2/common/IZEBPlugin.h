#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/P.h"
#include "zeb2/common/IFormat.h"
#include "zeb2/common/IPluginExtensions.h"
#include "zeb2/common/IPluginHost.h"
#include "zeb2/common/ISource.h"
#include "zeb2/common/PluginSettings.h"

namespace zeb2 {
namespace common {

// Kind bits of what a plug-in offers.
const uint32_t kKindSource = 0x2;
const uint32_t kKindFormat = 0x10;

// The plug-in object the host calls first.
class IZEBPlugin : public virtual vemo::IBase {
 public:
  virtual void getName(vemo::String& out) = 0;
  virtual uint32_t getSupportedKinds() = 0;
  virtual void getExtensions(vemo::P<IPluginExtensions>& out, uint32_t kinds) = 0;
  virtual void createSource(vemo::P<ISource>& out, vemo::IURI* uri, uint32_t kinds, int32_t ignored,
                            const AudioSourceSettings* settings) = 0;
  virtual void createFormat(vemo::P<IFormat>& out, vemo::IURI* uri, uint32_t kinds, int32_t ignored,
                            const AudioFormatSettings* settings) = 0;
  virtual void createOther(vemo::P<vemo::IBase>& out, int32_t first, int32_t second) = 0;
};

// The module's entry point, as the host finds it by name.
typedef vemo::P<IZEBPlugin> (*PluginCreateFunction)(IPluginHost* host);

}  // namespace common
}  // namespace zeb2

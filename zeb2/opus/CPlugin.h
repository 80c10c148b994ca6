#pragma once
#include "vemo/CObject.h"
#include "vemo/P.h"
#include "zeb2/common/IPluginHost.h"
#include "zeb2/common/IZEBPlugin.h"

namespace zeb2 {
namespace opus {

// The Opus plug-in: names itself, lists the "opus" extension and builds Ogg Opus
// sources (readers) and formats (writers). Building it connects the foundation's log
// to the host's log; destroying it disconnects the adapters.
class CPlugin : public vemo::CObject, public common::IZEBPlugin {
 public:
  static const uint32_t kSupportedKinds = common::kKindSource | common::kKindFormat;

  // Throws vemo::CInvalidArgError without a host.
  explicit CPlugin(common::IPluginHost* host);
  ~CPlugin() override;

  void getName(vemo::String& out) override;
  uint32_t getSupportedKinds() override;
  void getExtensions(vemo::P<common::IPluginExtensions>& out, uint32_t kinds) override;
  void createSource(vemo::P<common::ISource>& out, vemo::IURI* uri, uint32_t kinds, int32_t ignored,
                    const common::AudioSourceSettings* settings) override;
  void createFormat(vemo::P<common::IFormat>& out, vemo::IURI* uri, uint32_t kinds, int32_t ignored,
                    const common::AudioFormatSettings* settings) override;
  void createOther(vemo::P<vemo::IBase>& out, int32_t first, int32_t second) override;

 private:
  vemo::P<common::IPluginHost> m_host;
};

}  // namespace opus
}  // namespace zeb2

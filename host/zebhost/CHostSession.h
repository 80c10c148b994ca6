#pragma once
#include <string>

#include "host/CPluginModule.h"
#include "host/CStandInHost.h"
#include "host/zebhost/WavFormat.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "zeb2/audio/IAudioChunk.h"
#include "zeb2/common/IAudioFormat.h"
#include "zeb2/common/IAudioSource.h"
#include "zeb2/common/IZEBPlugin.h"

namespace zeb2 {
namespace zebhost {

// The plug-in module beside the program, loaded into the stand-in host, with readers
// and writers opened for file paths. Every refusal becomes a CZebHostError that quotes
// what the plug-in wrote to the host's log about it.
class CHostSession {
 public:
  CHostSession();

  // Opened, or throws.
  vemo::P<common::IAudioSource> openSource(const std::wstring& path, const WavFormat& wanted);
  vemo::P<common::IAudioFormat> openFormat(const std::wstring& path, const WavFormat& input,
                                           int bitrate);
  // A chunk of PCM in a block of the host's memory manager.
  vemo::P<audio::IAudioChunk> makeChunk(double time, const void* data, int bytes);
  // Throws when the plug-in logged a library failure or an exception since the mark
  // (the count of log entries, from logMark()).
  void checkLogSince(size_t mark, const std::string& what) const;
  size_t logMark() const;

  host::CStandInHost* host() const { return m_host.get(); }

  // "file:///" URI of a path, made absolute and percent-encoded.
  static vemo::P<vemo::IURI> fileUri(const std::wstring& path);
  static std::wstring modulePath();

 private:
  std::string entriesSince(size_t mark, bool failuresOnly) const;
  std::string reasonSince(size_t mark) const;

  host::CPluginModule m_module;
  vemo::P<host::CStandInHost> m_host;
  vemo::P<common::IZEBPlugin> m_plugin;
};

}  // namespace zebhost
}  // namespace zeb2

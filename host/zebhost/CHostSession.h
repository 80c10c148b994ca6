#pragma once
#include <functional>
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
// what the plug-in wrote to the host's log about it. Errors the module raises have
// their code in the module: run() turns them into the host's own error while the
// module is loaded.
class CHostSession {
 public:
  CHostSession();

  // Opened, or throws.
  vemo::P<common::IAudioSource> openSource(const std::wstring& path, const WavFormat& wanted);
  // The messages name the file as shownPath (the path when empty).
  vemo::P<common::IAudioFormat> openFormat(const std::wstring& path, const WavFormat& input,
                                           int bitrate, const std::wstring& shownPath = L"");
  // A chunk of PCM in a block of the host's memory manager.
  vemo::P<audio::IAudioChunk> makeChunk(double time, const void* data, int bytes);
  // Runs the action; any error but a CZebHostError becomes one that names what was
  // being done, the error and the plug-in's log entries since the action began.
  void run(const std::string& what, const std::function<void()>& action) const;

  // Throws when the plug-in logged a library failure or an exception since the mark
  // (the count of log entries, from logMark()). A hole in the data that the reader
  // read past is no failure.
  void checkLogSince(size_t mark, const std::string& what) const;
  // The entries since the mark that report such holes, one "plug-in log:" line each.
  std::string warningsSince(size_t mark) const;
  size_t logMark() const;
  // Whether an entry since the mark holds the text.
  bool loggedSince(size_t mark, const std::string& text) const;

  // The reader's entry for a file whose data stops before the end its pages promised
  // (cut short while it was being read).
  static const char kDataCutEntry[];

  host::CStandInHost* host() const { return m_host.get(); }

  // "file:///" URI of a path, made absolute and percent-encoded.
  static vemo::P<vemo::IURI> fileUri(const std::wstring& path);
  static vemo::String fileUriText(const std::wstring& path);
  static std::wstring modulePath();

 private:
  enum class Entries { All, Failures, Warnings };
  std::string entriesSince(size_t mark, Entries which) const;
  std::string reasonSince(size_t mark) const;

  host::CPluginModule m_module;
  vemo::P<host::CStandInHost> m_host;
  vemo::P<common::IZEBPlugin> m_plugin;
};

}  // namespace zebhost
}  // namespace zeb2

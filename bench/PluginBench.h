/*
 * Builds the input and the writing loop that the benchmarks time. One LoadedPlugin can serve many
 * calls of writeThroughPlugin, each of which makes a new writer from it, so a caller can load the
 * module before its timing starts. Samples travel as interleaved 16-bit stereo, and the writer is
 * driven in a fixed order: setBitrate, open, the chunks, close.
 */
#pragma once
// What the Opus benchmarks share: the module loaded into the stand-in host, test audio,
// and writing through the plug-in's writer as a host does (100 ms chunks).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/CPluginModule.h"
#include "host/CStandInHost.h"
#include "host/SettingsRecords.h"
#include "vemo/CURI.h"
#include "vemo/Cast.h"
#include "zeb2/audio/CAudioChunk.h"
#include "zeb2/common/IAudioFormat.h"

namespace bench {

// The member order matters: destruction runs backwards, so the plug-in and the host are released
// before the module that holds the plug-in's code is unloaded.
struct LoadedPlugin {
  zeb2::host::CPluginModule module;
  vemo::P<zeb2::host::CStandInHost> host = vemo::make<zeb2::host::CStandInHost>();
  vemo::P<zeb2::common::IZEBPlugin> plugin = module.createPlugin(host.get());
};

inline vemo::P<vemo::IURI> fileUri(const std::filesystem::path& path) {
  std::wstring text = path.wstring();
  std::replace(text.begin(), text.end(), L'\\', L'/');
  return vemo::make<vemo::CURI>(vemo::String(L"file:///") + vemo::String(text.c_str()));
}

// Interleaved stereo: 1000 Hz left, 440 Hz right.
inline std::vector<short> makeTwoTones(int rate, int seconds) {
  const double twoPi = 2.0 * std::acos(-1.0);
  std::vector<short> samples(static_cast<size_t>(rate) * seconds * 2);
  for (size_t frame = 0; frame < samples.size() / 2; ++frame) {
    samples[2 * frame] = static_cast<short>(12000.0 * std::sin(twoPi * 1000.0 * frame / rate));
    samples[2 * frame + 1] = static_cast<short>(12000.0 * std::sin(twoPi * 440.0 * frame / rate));
  }
  return samples;
}

inline void writeThroughPlugin(LoadedPlugin& loaded, const std::vector<short>& stereo, int rate,
                               int bitrate, const std::filesystem::path& path) {
  zeb2::common::AudioFormatSettings settings = zeb2::host::makeFormatSettings(rate, 2, 2);
  vemo::P<zeb2::common::IFormat> format;
  loaded.plugin->createFormat(format, fileUri(path).get(), zeb2::common::kKindFormat, 0, &settings);
  zeb2::common::IAudioFormat* writer = vemo::cast<zeb2::common::IAudioFormat>(format);
  writer->setBitrate(bitrate, 0, 0);
  writer->open();
  // Counts samples of both channels: 48000 / 10 * 2 = 9600, or 19200 bytes. A rate below 10 would
  // give a step of 0 and an endless loop.
  const size_t chunkSamples = static_cast<size_t>(rate / 10) * 2;
  for (size_t at = 0; at < stereo.size(); at += chunkSamples) {
    int bytes = static_cast<int>(std::min(chunkSamples, stereo.size() - at) * 2);
    vemo::P<vemo::IMemoryBlock> block = loaded.host->memory()->allocate(bytes);
    block->assign(stereo.data() + at, bytes);
    // The chunk's time in seconds comes from its first frame: at 9600, 4800 frames / 48000 = 0.1.
    writer->writeAudioChunk(
        vemo::make<zeb2::audio::CAudioChunk>(double(at / 2) / rate, block.get()));
  }
  writer->close();
}

}  // namespace bench

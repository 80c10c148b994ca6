// Reading 60 s of stereo Ogg Opus to 44100 Hz 16-bit: the plug-in's reader, loaded
// from the module into the stand-in host, against libopusfile's op_read feeding one
// libswresample context in the same program. Prints the ratio (aim: at most 1.15).
// Ratios are steadier with the program on one processor (taskset -c N).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "BenchTimer.h"
#include "PluginBench.h"
#include "zeb2/common/CZEBEOFError.h"
#include "zeb2/common/IAudioSource.h"
#include "zeb2/samplerateconverter/Swresample.h"

extern "C" {
#include <libswresample/swresample.h>
}
#include <opusfile.h>

using vemo::P;
using namespace zeb2;

namespace {

const int fileRate = 48000;
const int hostRate = 44100;
const int channels = 2;
const int seconds = 60;
const int bitrate = 128000;
const int rounds = 9;
// The reader's decode buffer: 120 ms at 48 kHz.
const int decodeFrames = 5760;

long long throughPlugin(common::IZEBPlugin* plugin, const std::filesystem::path& path) {
  common::AudioSourceSettings settings = host::makeSourceSettings(hostRate, channels, 2);
  P<common::ISource> source;
  plugin->createSource(source, bench::fileUri(path).get(), common::kKindSource, 0, &settings);
  common::IAudioSource* reader = vemo::cast<common::IAudioSource>(source);
  reader->open();
  long long frames = 0;
  try {
    for (;;) {
      P<audio::IAudioChunk> chunk;
      reader->getNextAudioChunk(chunk);
      if (!chunk) break;
      frames += chunk->getSize() / (2 * channels);
    }
  } catch (const common::CZEBEOFError&) {
  }
  reader->close();
  return frames;
}

long long throughLibraries(const std::filesystem::path& path) {
  int error = 0;
  OggOpusFile* decoder = op_open_file(path.string().c_str(), &error);
  if (!decoder) return -1;
  SwrContext* resampler = samplerateconverter::createResampler(channels, fileRate, hostRate);
  std::vector<short> decoded(static_cast<size_t>(decodeFrames) * channels);
  std::vector<short> output(static_cast<size_t>(decodeFrames) * channels);
  long long frames = 0;
  int got;
  while ((got = op_read(decoder, decoded.data(), static_cast<int>(decoded.size()), nullptr)) > 0) {
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(decoded.data())};
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(output.data())};
    frames += swr_convert(resampler, out, decodeFrames, in, got);
  }
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(output.data())};
  frames += swr_convert(resampler, out, decodeFrames, nullptr, 0);
  swr_free(&resampler);
  op_free(decoder);
  return frames;
}

}  // namespace

int main() {
  std::filesystem::path path = std::filesystem::temp_directory_path() / L"bench_OpusDecode.opus";
  bench::LoadedPlugin loaded;
  bench::writeThroughPlugin(loaded, bench::makeTwoTones(fileRate, seconds), fileRate, bitrate,
                            path);
  long long libraryFrames = 0;
  long long pluginFrames = 0;
  double baseline = 1e30;
  double measured = 1e30;
  // Alternating rounds, so that a busy moment of the machine hits both roads alike.
  for (int round = 0; round < rounds; ++round) {
    baseline =
        std::min(baseline, bench::bestSeconds([&] { libraryFrames = throughLibraries(path); }, 1));
    measured = std::min(
        measured,
        bench::bestSeconds([&] { pluginFrames = throughPlugin(loaded.plugin.get(), path); }, 1));
  }
  std::filesystem::remove(path);
  std::printf("%d s stereo Ogg Opus read at %d Hz: %lld frames op_read + swr, %lld the plug-in\n",
              seconds, hostRate, libraryFrames, pluginFrames);
  bench::printRatio("COpusSource vs op_read + libswresample", measured, baseline);
  return bench::didTheSameWork("frames read", pluginFrames, libraryFrames) ? 0 : 1;
}

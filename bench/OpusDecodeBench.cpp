// Reading 60 s of stereo Ogg Opus to 44100 Hz 16-bit: the plug-in's reader, loaded
// from the module into the stand-in host, against libopusfile's op_read feeding one
// libswresample context in the same program. Prints the ratio (aim: at most 1.15).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTimer.h"
#include "host/CPluginModule.h"
#include "host/CStandInHost.h"
#include "host/SettingsRecords.h"
#include "vemo/CURI.h"
#include "vemo/Cast.h"
#include "zeb2/audio/CAudioChunk.h"
#include "zeb2/common/CZEBEOFError.h"
#include "zeb2/common/IAudioFormat.h"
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
const int rounds = 3;
// The reader's decode buffer: 120 ms at 48 kHz.
const int decodeFrames = 5760;

P<vemo::IURI> fileUri(const std::filesystem::path& path) {
  std::wstring text = path.wstring();
  std::replace(text.begin(), text.end(), L'\\', L'/');
  return vemo::make<vemo::CURI>(vemo::String(L"file:///") + vemo::String(text.c_str()));
}

// Two tones of different pitch, written through the plug-in's own writer.
void writeFile(common::IZEBPlugin* plugin, host::CStandInHost* standIn,
               const std::filesystem::path& path) {
  common::AudioFormatSettings settings = host::makeFormatSettings(fileRate, channels, 2);
  P<common::IFormat> format;
  plugin->createFormat(format, fileUri(path).get(), common::kKindFormat, 0, &settings);
  common::IAudioFormat* writer = vemo::cast<common::IAudioFormat>(format);
  writer->setBitrate(128000, 0, 0);
  writer->open();
  const int blockFrames = fileRate / 10;
  std::vector<short> block(static_cast<size_t>(blockFrames) * channels);
  for (int at = 0; at < fileRate * seconds; at += blockFrames) {
    for (int i = 0; i < blockFrames; ++i) {
      block[2 * i] = static_cast<short>(((at + i) % 109) * 200 - 10900);
      block[2 * i + 1] = static_cast<short>(((at + i) % 71) * 300 - 10650);
    }
    P<vemo::IMemoryBlock> memory = standIn->memory()->allocate(static_cast<int>(block.size() * 2));
    memory->assign(block.data(), static_cast<int>(block.size() * 2));
    writer->writeAudioChunk(vemo::make<audio::CAudioChunk>(double(at) / fileRate, memory.get()));
  }
  writer->close();
}

long long throughPlugin(common::IZEBPlugin* plugin, const std::filesystem::path& path) {
  common::AudioSourceSettings settings = host::makeSourceSettings(hostRate, channels, 2);
  P<common::ISource> source;
  plugin->createSource(source, fileUri(path).get(), common::kKindSource, 0, &settings);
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
  host::CPluginModule module;
  P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
  P<common::IZEBPlugin> plugin = module.createPlugin(standIn.get());
  writeFile(plugin.get(), standIn.get(), path);
  long long libraryFrames = 0;
  long long pluginFrames = 0;
  const double baseline =
      bench::bestSeconds([&] { libraryFrames = throughLibraries(path); }, rounds);
  const double measured =
      bench::bestSeconds([&] { pluginFrames = throughPlugin(plugin.get(), path); }, rounds);
  std::filesystem::remove(path);
  std::printf("%d s stereo Ogg Opus read at %d Hz: %lld frames op_read + swr, %lld the plug-in\n",
              seconds, hostRate, libraryFrames, pluginFrames);
  bench::printRatio("COpusSource vs op_read + libswresample", measured, baseline);
  return 0;
}

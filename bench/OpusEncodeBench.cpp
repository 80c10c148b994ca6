// Writing 60 s of 48 kHz stereo as Ogg Opus: the plug-in's writer, loaded from the
// module into the stand-in host and fed 100 ms chunks, against opus_encode of the same
// 60 ms frames at the same bitrate. Prints the ratio (aim: at most 1.05).
#include <opus.h>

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
#include "zeb2/common/IAudioFormat.h"

using vemo::P;
using namespace zeb2;

namespace {

const int rate = 48000;
const int channels = 2;
const int seconds = 60;
const int bitrate = 128000;
const int rounds = 3;
const int frameSamples = 2880;  // 60 ms, the writer's frame
const int chunkFrames = rate / 10;

P<vemo::IURI> fileUri(const std::filesystem::path& path) {
  std::wstring text = path.wstring();
  std::replace(text.begin(), text.end(), L'\\', L'/');
  return vemo::make<vemo::CURI>(vemo::String(L"file:///") + vemo::String(text.c_str()));
}

std::vector<short> makeInput() {
  std::vector<short> samples(static_cast<size_t>(rate) * seconds * channels);
  for (size_t frame = 0; frame < samples.size() / channels; ++frame) {
    samples[2 * frame] = static_cast<short>((frame % 109) * 200 - 10900);
    samples[2 * frame + 1] = static_cast<short>((frame % 71) * 300 - 10650);
  }
  return samples;
}

void throughPlugin(common::IZEBPlugin* plugin, host::CStandInHost* standIn,
                   const std::vector<short>& input, const std::filesystem::path& path) {
  common::AudioFormatSettings settings = host::makeFormatSettings(rate, channels, 2);
  P<common::IFormat> format;
  plugin->createFormat(format, fileUri(path).get(), common::kKindFormat, 0, &settings);
  common::IAudioFormat* writer = vemo::cast<common::IAudioFormat>(format);
  writer->setBitrate(bitrate, 0, 0);
  writer->open();
  for (size_t at = 0; at < input.size(); at += chunkFrames * channels) {
    int bytes = static_cast<int>(std::min<size_t>(chunkFrames * channels, input.size() - at) * 2);
    P<vemo::IMemoryBlock> block = standIn->memory()->allocate(bytes);
    block->assign(input.data() + at, bytes);
    writer->writeAudioChunk(
        vemo::make<audio::CAudioChunk>(double(at / channels) / rate, block.get()));
  }
  writer->close();
}

long long throughOpus(const std::vector<short>& input) {
  int error = 0;
  OpusEncoder* encoder = opus_encoder_create(rate, channels, OPUS_APPLICATION_AUDIO, &error);
  opus_encoder_ctl(encoder, OPUS_SET_BITRATE(bitrate));
  std::vector<unsigned char> packet(frameSamples * channels * 2);
  long long bytes = 0;
  for (size_t at = 0; at + frameSamples * channels <= input.size(); at += frameSamples * channels) {
    bytes += opus_encode(encoder, input.data() + at, frameSamples, packet.data(),
                         static_cast<opus_int32>(packet.size()));
  }
  opus_encoder_destroy(encoder);
  return bytes;
}

}  // namespace

int main() {
  const std::vector<short> input = makeInput();
  std::filesystem::path path = std::filesystem::temp_directory_path() / L"bench_OpusEncode.opus";
  host::CPluginModule module;
  P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
  P<common::IZEBPlugin> plugin = module.createPlugin(standIn.get());
  long long packetBytes = 0;
  const double baseline = bench::bestSeconds([&] { packetBytes = throughOpus(input); }, rounds);
  const double measured =
      bench::bestSeconds([&] { throughPlugin(plugin.get(), standIn.get(), input, path); }, rounds);
  long long fileBytes = static_cast<long long>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
  std::printf("%d s of %d Hz stereo at %d bit/s: %lld bytes of packets, %lld bytes of file\n",
              seconds, rate, bitrate, packetBytes, fileBytes);
  bench::printRatio("COpusFormat vs opus_encode of the same frames", measured, baseline);
  return 0;
}

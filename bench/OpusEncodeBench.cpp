// Writing 60 s of 48 kHz stereo as Ogg Opus: the plug-in's writer, loaded from the
// module into the stand-in host and fed 100 ms chunks, against opus_encode of the same
// 60 ms frames at the same bitrate. Prints the ratio (aim: at most 1.05).
// Ratios are steadier with the program on one processor (taskset -c N).
#include <opus.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "BenchTimer.h"
#include "PluginBench.h"

namespace {

const int rate = 48000;
const int channels = 2;
const int seconds = 60;
const int bitrate = 128000;
const int rounds = 9;
const int frameSamples = 2880;  // 60 ms, the writer's frame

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
  const std::vector<short> input = bench::makeTwoTones(rate, seconds);
  std::filesystem::path path = std::filesystem::temp_directory_path() / L"bench_OpusEncode.opus";
  bench::LoadedPlugin loaded;
  long long packetBytes = 0;
  double baseline = 1e30;
  double measured = 1e30;
  // Alternating rounds, so that a busy moment of the machine hits both roads alike.
  for (int round = 0; round < rounds; ++round) {
    baseline = std::min(baseline, bench::bestSeconds([&] { packetBytes = throughOpus(input); }, 1));
    measured = std::min(
        measured, bench::bestSeconds(
                      [&] { bench::writeThroughPlugin(loaded, input, rate, bitrate, path); }, 1));
  }
  long long fileBytes = static_cast<long long>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
  std::printf("%d s of %d Hz stereo at %d bit/s: %lld bytes of packets, %lld bytes of file\n",
              seconds, rate, bitrate, packetBytes, fileBytes);
  bench::printRatio("COpusFormat vs opus_encode of the same frames", measured, baseline);
  return 0;
}

// Converting 60 s of stereo 44100 Hz to 48000 Hz: the sample-rate converter (two mono
// resamplers, channel stage, chunk packing) against one libswresample context fed the
// interleaved data directly with the same filter settings. Prints the ratio.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "InterleavedPair.h"
#include "vemo/P.h"
#include "zeb2/audio/IAudioChunk.h"
#include "zeb2/samplerateconverter/CSampleRateConverter.h"
#include "zeb2/samplerateconverter/Swresample.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace {

const int sourceRate = 44100;
const int destinationRate = 48000;
const int channels = 2;
const int seconds = 60;
const int blockFrames = 4410;  // 100 ms blocks, as a host hands them over
const int rounds = 11;

std::vector<short> makeInput() {
  const double twoPi = 2.0 * std::acos(-1.0);
  std::vector<short> samples(static_cast<size_t>(sourceRate) * seconds * channels);
  for (size_t frame = 0; frame < samples.size() / channels; ++frame) {
    samples[2 * frame] =
        static_cast<short>(12000.0 * std::sin(twoPi * 1000.0 * frame / sourceRate));
    samples[2 * frame + 1] =
        static_cast<short>(12000.0 * std::sin(twoPi * 440.0 * frame / sourceRate));
  }
  return samples;
}

// Makes a new converter on each call, as throughSwresample makes a new context, so both timings
// include the setup and neither carries over samples from an earlier round.
long long throughConverter(const std::vector<short>& input) {
  auto converter = vemo::make<zeb2::samplerateconverter::CSampleRateConverter>(
      sourceRate, channels, 2, destinationRate, channels, 2, nullptr);
  long long frames = 0;
  for (size_t at = 0; at < input.size(); at += blockFrames * channels) {
    const int count = static_cast<int>(std::min<size_t>(blockFrames * channels, input.size() - at));
    // The input size is in bytes, two per sample. The output's bytes are divided by 4, the size of
    // a 16-bit stereo frame, to count frames.
    frames += converter->convert(input.data() + at, 2 * count, -1)->getSize() / (2 * channels);
  }
  // The filter holds back the last frames until it is drained; without this the count would miss
  // the tail.
  frames += converter->drain()->getSize() / (2 * channels);
  return frames;
}

long long throughSwresample(const std::vector<short>& input) {
  // The converter's filter settings, on one context for both channels.
  SwrContext* resampler =
      zeb2::samplerateconverter::createResampler(channels, sourceRate, destinationRate);
  // Room for 96000 frames, far above the roughly 4410 * 48000 / 44100 = 4800 that one block
  // yields. Each call overwrites the last one's output, as only the count is kept.
  std::vector<short> output(96000 * channels);
  long long frames = 0;
  for (size_t at = 0; at < input.size(); at += blockFrames * channels) {
    // Frames, not samples: swr_convert counts per channel, so a full block of 8820 samples gives
    // 4410.
    const int count =
        static_cast<int>(std::min<size_t>(blockFrames * channels, input.size() - at)) / channels;
    // Interleaved audio is a single plane, hence one pointer for both channels.
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(input.data() + at)};
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(output.data())};
    frames += swr_convert(resampler, out, 96000, in, count);
  }
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(output.data())};
  // A null input flushes the frames still delayed in the resampler, matching the converter's
  // drain.
  frames += swr_convert(resampler, out, 96000, nullptr, 0);
  swr_free(&resampler);
  return frames;
}

}  // namespace

int main() {
  const std::vector<short> input = makeInput();
  long long baselineFrames = 0;
  long long converterFrames = 0;
  bench::InterleavedPair pair(
      "CSampleRateConverter vs interleaved libswresample",
      [&] { converterFrames = throughConverter(input); },
      [&] { baselineFrames = throughSwresample(input); });
  // Has to come before the printing below, since the two lambdas fill in the frame counts as they
  // run.
  pair.run(rounds);
  std::printf("%d s stereo %d -> %d Hz in %d-frame blocks: %lld frames direct, %lld converted\n",
              seconds, sourceRate, destinationRate, blockFrames, baselineFrames, converterFrames);
  pair.print();
  // The ratio means something only if both roads produced the same amount of audio, so a mismatch
  // makes the program exit with 1.
  return bench::didTheSameWork("frames converted", converterFrames, baselineFrames) ? 0 : 1;
}

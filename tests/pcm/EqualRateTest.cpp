/*
 * Checks the converter at equal input and output rates against a reference built directly on
 * libswresample. Random bytes are turned into 16-bit samples by the converter's own
 * toShortSamples; those samples go through one resampler per channel while the raw bytes go
 * through the converter, both cut into the same blocks by blockSizes. Each road fills a
 * pcmtest::Delivery, and the two must match exactly in frame counts, times and samples. The drain
 * comes last on both roads, after framesBeforeDrain is noted, and makes the last chunk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "PcmTestSupport.h"
#include "vemo/IMemoryBlock.h"
#include "zeb2/samplerateconverter/Swresample.h"

extern "C" {
#include <libswresample/swresample.h>
}

using vemo::P;
using zeb2::samplerateconverter::CSampleRateConverter;

namespace {

const int rate = 48000;
const int cap = CSampleRateConverter::maxOutputFrames;

// The frame count of each block: the last block takes what is left.
std::vector<int> blockSizes(int totalFrames, const std::vector<int>& blockFrames) {
  std::vector<int> sizes;
  for (size_t b = 0, frame = 0; b < blockFrames.size() && int(frame) < totalFrames; ++b) {
    const int left = totalFrames - static_cast<int>(frame);
    // A list with one entry makes the whole stream one block; {1, 2, 999} over 192000 frames gives
    // 1, 2 and 191997. Earlier entries are trimmed to what is left, so the sizes cannot add up to
    // more than the stream.
    sizes.push_back(b + 1 == blockFrames.size() ? left : std::min(blockFrames[b], left));
    frame += sizes.back();
  }
  return sizes;
}

void take(pcmtest::Delivery& delivery, const short* samples, int frames, int channels) {
  delivery.samples.insert(delivery.samples.end(), samples, samples + frames * channels);
  // Times are compared for exact equality, so each one is a single division of a whole frame
  // total; adding up chunk durations could round differently. The new chunk's own count is pushed
  // only afterwards, since it must not enter its own time.
  unsigned int before = 0;
  for (int earlier : delivery.frames) before += earlier;
  delivery.times.push_back(before / double(rate));
  delivery.frames.push_back(frames);
}

// Interleaves the first count samples of each plane.
std::vector<short> interleave(const std::vector<std::vector<short>>& planes, int count) {
  const int channels = static_cast<int>(planes.size());
  std::vector<short> samples(static_cast<size_t>(count) * channels);
  for (int j = 0; j < count; ++j) {
    for (int c = 0; c < channels; ++c) samples[j * channels + c] = planes[c][j];
  }
  return samples;
}

// What one libswresample context per channel gives for interleaved 16-bit input fed
// in blocks, each call's output cut at the converter's cap; the drain flushes every
// context until it has nothing left and delivers the tails as one chunk.
pcmtest::Delivery throughResamplers(const std::vector<short>& input, int channels,
                                    const std::vector<int>& blockFrames) {
  std::vector<SwrContext*> resamplers(channels);
  for (SwrContext*& resampler : resamplers) {
    resampler = zeb2::samplerateconverter::createResampler(1, rate, rate);
  }
  pcmtest::Delivery delivery;
  std::vector<std::vector<short>> outputs(channels, std::vector<short>(cap));
  size_t frame = 0;
  for (int frames : blockSizes(static_cast<int>(input.size()) / channels, blockFrames)) {
    // Starts at the cap and falls to the smallest count a channel returned, so the interleaving
    // reads no sample that a channel did not deliver.
    int count = cap;
    for (int c = 0; c < channels; ++c) {
      // Each context is mono and reads one plane, so channel c is copied out of the interleaved
      // block first. With two channels, frame 3 of channel 1 is input[7].
      std::vector<short> plane(frames);
      for (int j = 0; j < frames; ++j) plane[j] = input[(frame + j) * channels + c];
      const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(plane.data())};
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(outputs[c].data())};
      // Output that does not fit into cap frames stays inside the context and comes out of later
      // calls, so the cut delays samples without losing them.
      count = std::min(count, swr_convert(resamplers[c], out, cap, in, frames));
    }
    take(delivery, interleave(outputs, count).data(), count, channels);
    frame += frames;
  }
  delivery.framesBeforeDrain = static_cast<int>(delivery.samples.size()) / channels;
  std::vector<std::vector<short>> tails(channels);
  int count = cap * 100;
  for (int c = 0; c < channels; ++c) {
    // A call that fills all cap frames may have left more behind, so the loop goes on until one
    // returns less. Null input with a count of 0 tells libswresample that the stream has ended.
    for (int delivered = cap; delivered == cap;) {
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(outputs[c].data())};
      delivered = swr_convert(resamplers[c], out, cap, nullptr, 0);
      tails[c].insert(tails[c].end(), outputs[c].begin(), outputs[c].begin() + delivered);
    }
    count = std::min(count, static_cast<int>(tails[c].size()));
  }
  take(delivery, interleave(tails, count).data(), count, channels);
  for (SwrContext*& resampler : resamplers) swr_free(&resampler);
  return delivery;
}

// The converter fed the input's bytes in blocks, then drained.
pcmtest::Delivery throughConverter(CSampleRateConverter& converter,
                                   const std::vector<unsigned char>& input, int frameBytes,
                                   int channels, const std::vector<int>& blockFrames) {
  pcmtest::Delivery delivery;
  auto takeChunk = [&](const P<zeb2::audio::IAudioChunk>& chunk) {
    const std::vector<short> samples = pcmtest::samplesOf(chunk);
    delivery.samples.insert(delivery.samples.end(), samples.begin(), samples.end());
    delivery.times.push_back(chunk->getTime());
    // The converter's output is 16-bit in each case, whatever the input size, so a frame takes 2 *
    // channels bytes here and not frameBytes.
    delivery.frames.push_back(chunk->getSize() / (2 * channels));
  };
  size_t at = 0;
  for (int frames : blockSizes(static_cast<int>(input.size()) / frameBytes, blockFrames)) {
    takeChunk(converter.convert(input.data() + at, frames * frameBytes, -1));
    // Counts bytes of the input format: a 24-bit stereo frame moves it on by 6.
    at += static_cast<size_t>(frames) * frameBytes;
  }
  delivery.framesBeforeDrain = static_cast<int>(delivery.samples.size()) / channels;
  takeChunk(converter.drain());
  return delivery;
}

// At equal rates the converter gives, sample for sample and chunk for chunk, what one
// resampler per channel gives, whatever the blocking, the channels and the input
// sample size.
TEST(EqualRateTest, GivesWhatOneResamplerPerChannelGives) {
  struct Case {
    const char* what;
    int channels;
    int sampleSize;
    std::vector<int> blockFrames;
  };
  const Case cases[] = {
      {"stereo in 100 ms blocks", 2, 2, {4800}},
      {"mono in blocks of random sizes", 1, 2, pcmtest::randomBlocks(3 * rate, 9000, 3)},
      {"six channels in short blocks", 6, 2, {1, 2, 999}},
      {"stereo blocks of exactly the cap", 2, 2, {cap, cap, 10}},
      {"a block beyond the cap, then short ones", 2, 2, {cap + 1, 5, 4800}},
      {"a block beyond two caps drained at once", 1, 2, {3 * cap}},
      {"8-bit stereo", 2, 1, {4800, 7}},
      {"24-bit stereo beyond the cap", 2, 3, {150000, 3000}},
      {"32-bit mono", 1, 4, {4800}},
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Four seconds, or 192000 frames. The generator's fixed seed makes the bytes the same on every
    // run.
    std::vector<unsigned char> bytes(static_cast<size_t>(4 * rate) * c.channels * c.sampleSize);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    auto converter = vemo::make<CSampleRateConverter>(rate, c.channels, c.sampleSize, rate,
                                                      c.channels, 2, nullptr);
    // Taking the reference input from the converter itself keeps the sample size conversion out of
    // the comparison, so a difference points to what happens after it.
    P<vemo::IMemoryBlock> shorts =
        converter->toShortSamples(bytes.data(), static_cast<int>(bytes.size()), c.sampleSize);
    std::vector<short> input(shorts->getSize() / 2);
    std::memcpy(input.data(), shorts->getData(), shorts->getSize());

    const pcmtest::Delivery expected = throughResamplers(input, c.channels, c.blockFrames);
    const pcmtest::Delivery delivered =
        throughConverter(*converter, bytes, c.channels * c.sampleSize, c.channels, c.blockFrames);
    EXPECT_EQ(expected.frames, delivered.frames);
    EXPECT_EQ(expected.times, delivered.times);
    EXPECT_TRUE(expected.samples == delivered.samples);
  }
}

}  // namespace

/*
 * Tests the conversion between different rates through pcmtest::feed, which passes a tone to a
 * converter block by block and usually drains it. The first tests check length, frequency and
 * level, then two pin the filter by measured loss and residual. The others check that the result
 * does not depend on how the input is cut, how much one chunk may hold, where an earlier stream
 * ended or how the output is laid out. Most compare against a second converter fed the same tone,
 * so each converter starts new unless the test is about reuse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "PcmTestSupport.h"
#include "host/CCountingMemoryManager.h"

using vemo::P;
using zeb2::samplerateconverter::CSampleRateConverter;

namespace {

// The resampler's filter spans 16 input samples; its delay is bounded by that.
const int filterSize = 16;

// Rates in Hz; the tests take expected lengths and margins from them.
struct RateCase {
  int sourceRate;
  int destinationRate;
};

const RateCase rateCases[] = {{44100, 48000}, {48000, 8000}, {48000, 16000}, {48000, 22050}};

int expectedFrames(int sourceFrames, const RateCase& rates) {
  // The product is taken in double because 144000 * 48000 would overflow an int. llround sends
  // halves away from zero: 3 frames from 48 to 8 kHz are 0.5 and count as 1, while a single frame
  // is 0.17 and counts as 0.
  return static_cast<int>(
      std::llround(double(sourceFrames) * rates.destinationRate / rates.sourceRate));
}

TEST(ResampleTest, KeepsLengthAndFrequencyOfASine) {
  for (const RateCase& rates : rateCases) {
    SCOPED_TRACE(testing::Message() << rates.sourceRate << " -> " << rates.destinationRate);
    const int sourceFrames = rates.sourceRate;  // one second
    const std::vector<short> tone =
        pcmtest::sineTones({1000.0}, rates.sourceRate, sourceFrames, 16000.0);
    auto converter = vemo::make<CSampleRateConverter>(rates.sourceRate, 1, 2, rates.destinationRate,
                                                      1, 2, nullptr);
    const pcmtest::Delivery delivered =
        pcmtest::feed(*converter, tone, 1, pcmtest::randomBlocks(sourceFrames, 3000, 7), true);

    const int expected = expectedFrames(sourceFrames, rates);
    EXPECT_EQ(expected, static_cast<int>(delivered.samples.size())) << "drained length";
    // Before the drain the resampler still waits for input to fill its filter, so the stream may
    // be short by the delay but must not be ahead. The allowance of 16 is applied to output
    // frames.
    EXPECT_LE(delivered.framesBeforeDrain, expected);
    EXPECT_GE(delivered.framesBeforeDrain, expected - filterSize) << "delay before the drain";

    // 10 ms at each end, for example 480 frames at 48 kHz and 80 at 8 kHz, where the filter
    // reaches past the tone and distorts it.
    const int margin = rates.destinationRate / 100;
    EXPECT_NEAR(1000.0,
                pcmtest::risingCrossingFrequency(delivered.samples, rates.destinationRate, margin),
                0.5);
    // A sine's RMS is its amplitude divided by the square root of 2, here about 11314; the
    // tolerance of 120 is roughly 1 percent.
    EXPECT_NEAR(16000.0 / std::sqrt(2.0), pcmtest::rms(delivered.samples, margin), 120.0);
  }
}

TEST(ResampleTest, DrainsToTheRoundedLengthOfTheInput) {
  const RateCase rates[] = {{44100, 48000}, {48000, 44100}, {48000, 8000},  {8000, 48000},
                            {48000, 22050}, {22050, 48000}, {48000, 96000}, {96000, 48000},
                            {48000, 11025}, {32000, 24000}};
  // Streams of one or two samples are shorter than the filter; the odd lengths round
  // both ways at one rate pair or another.
  const int lengths[] = {1, 2, 3, 7, 160, 441, 4801, 44099};
  for (const RateCase& r : rates) {
    for (int frames : lengths) {
      SCOPED_TRACE(testing::Message()
                   << r.sourceRate << " -> " << r.destinationRate << ", " << frames << " frames");
      const std::vector<short> tone =
          pcmtest::sineTones({440.0, 660.0}, r.sourceRate, frames, 9000.0);
      auto converter =
          vemo::make<CSampleRateConverter>(r.sourceRate, 2, 2, r.destinationRate, 2, 2, nullptr);
      const pcmtest::Delivery delivered =
          pcmtest::feed(*converter, tone, 2, pcmtest::randomBlocks(frames, 1000, 4), true);
      // The samples of both channels are counted here, while getProducedFrames counts a stereo
      // pair once, hence the factor of 2 on this line only.
      EXPECT_EQ(2 * expectedFrames(frames, r), static_cast<int>(delivered.samples.size()));
      EXPECT_EQ(static_cast<unsigned>(expectedFrames(frames, r)), converter->getProducedFrames());
    }
  }
}

TEST(ResampleTest, KeepsEachStreamBetweenDrainsToItsOwnLength) {
  auto converter = vemo::make<CSampleRateConverter>(44100, 1, 2, 48000, 1, 2, nullptr);
  unsigned int total = 0;
  // One converter takes all four streams, with a drain after each. They come to 1, 480, 2 and 4799
  // frames: 4409 frames are 4798.9 before rounding. A remainder carried from one stream into the
  // next would shift these counts.
  for (int frames : {1, 441, 2, 4409}) {
    const std::vector<short> tone = pcmtest::sineTones({440.0}, 44100, frames, 9000.0);
    const pcmtest::Delivery delivered = pcmtest::feed(*converter, tone, 1, {frames}, true);
    const int expected = expectedFrames(frames, {44100, 48000});
    EXPECT_EQ(expected, static_cast<int>(delivered.samples.size())) << frames << " frames";
    total += expected;
  }
  // The drain starts a new stream but leaves the counter alone, so it holds the sum of 5282
  // frames.
  EXPECT_EQ(total, converter->getProducedFrames());
}

// The filter's settings fix how much a tone near the edge of the pass band loses: a
// 3.9 kHz tone taken from 48 to 8 kHz comes out about 4.7 dB down. The library's own
// cut-off (0.97) takes 6.3 dB.
TEST(ResampleTest, PinsTheFilterAtThePassBandEdge) {
  const std::vector<short> tone = pcmtest::sineTones({3900.0}, 48000, 48000, 16000.0);
  auto converter = vemo::make<CSampleRateConverter>(48000, 1, 2, 8000, 1, 2, nullptr);
  const pcmtest::Delivery delivered = pcmtest::feed(*converter, tone, 1, {48000}, true);
  // In output samples, 50 ms at 8 kHz. The input is six times as dense, so 6 * margin skips the
  // same 50 ms there.
  const double margin = 400;
  const double loss =
      20.0 * std::log10(pcmtest::rms(delivered.samples, margin) / pcmtest::rms(tone, 6 * margin));
  // The tolerance is narrow enough to tell the two cut-offs apart: it accepts losses from 4.4 to
  // 5.0 dB.
  EXPECT_NEAR(-4.7, loss, 0.3);
}

// What is left of the samples besides the best-fitting sine of the frequency, in dB
// relative to that sine.
double residualDb(const std::vector<short>& samples, double frequency, int rate, int margin) {
  // Sums for a least-squares fit of a * sin + b * cos. Using both terms lets the fit take any
  // phase and level, so a plain delay or gain in the converter does not count as residual.
  double sc = 0, cc = 0, ss = 0, sx = 0, cx = 0;
  for (size_t n = margin; n + margin < samples.size(); ++n) {
    const double phase = 2.0 * 3.14159265358979323846 * frequency * n / rate;
    const double s = std::sin(phase), c = std::cos(phase);
    ss += s * s;
    cc += c * c;
    sc += s * c;
    sx += s * samples[n];
    cx += c * samples[n];
  }
  // Solves the two normal equations by Cramer's rule. The range must hold enough samples for sine
  // and cosine to be independent, otherwise det is 0.
  const double det = ss * cc - sc * sc;
  const double a = (sx * cc - cx * sc) / det;
  const double b = (cx * ss - sx * sc) / det;
  double error = 0, power = 0;
  for (size_t n = margin; n + margin < samples.size(); ++n) {
    // The phase has to be computed from the same n as in the first loop, or a and b would belong
    // to another origin.
    const double phase = 2.0 * 3.14159265358979323846 * frequency * n / rate;
    const double fit = a * std::sin(phase) + b * std::cos(phase);
    error += (samples[n] - fit) * (samples[n] - fit);
    power += fit * fit;
  }
  // Both sums are of squares, so the factor is 10 and not 20.
  return 10.0 * std::log10(error / power);
}

// 1024 phases taken as they are, without interpolating between neighbours: a 10 kHz
// tone taken from 44.1 to 48 kHz keeps a residual about 68 dB down (interpolating
// gives 86 dB, twice the phases 74 dB).
TEST(ResampleTest, PinsThePhasesOfTheFilter) {
  const std::vector<short> tone = pcmtest::sineTones({10000.0}, 44100, 44100, 16000.0);
  auto converter = vemo::make<CSampleRateConverter>(44100, 1, 2, 48000, 1, 2, nullptr);
  const pcmtest::Delivery delivered = pcmtest::feed(*converter, tone, 1, {44100}, true);
  // The band from -71 to -65 dB leaves out both alternatives named above. Rounding a sine of
  // amplitude 16000 to whole numbers adds noise about 92 dB below it, too little to move the
  // result.
  EXPECT_NEAR(-68.0, residualDb(delivered.samples, 10000.0, 48000, 480), 3.0);
}

TEST(ResampleTest, GivesTheSameSamplesForAnyBlocking) {
  for (const RateCase& rates : rateCases) {
    SCOPED_TRACE(testing::Message() << rates.sourceRate << " -> " << rates.destinationRate);
    const int sourceFrames = rates.sourceRate / 2;
    const std::vector<short> tone =
        pcmtest::sineTones({1000.0, 440.0}, rates.sourceRate, sourceFrames, 12000.0);
    auto whole = vemo::make<CSampleRateConverter>(rates.sourceRate, 2, 2, rates.destinationRate, 2,
                                                  2, nullptr);
    const pcmtest::Delivery reference = pcmtest::feed(*whole, tone, 2, {sourceFrames}, true);
    for (unsigned seed : {1u, 2u}) {
      // Blocks of at most 7 frames are shorter than the filter, and from 48 to 8 kHz one of them
      // is worth about one output frame or none. The resampler must therefore carry its history
      // and its fractional position across calls. Blocks of up to 1500 frames cover the ordinary
      // case.
      for (int maxFrames : {7, 1500}) {
        auto pieces = vemo::make<CSampleRateConverter>(rates.sourceRate, 2, 2,
                                                       rates.destinationRate, 2, 2, nullptr);
        const pcmtest::Delivery delivered = pcmtest::feed(
            *pieces, tone, 2, pcmtest::randomBlocks(sourceFrames, maxFrames, seed), true);
        // Only the samples are compared, because chunk times and counts follow the blocking.
        EXPECT_EQ(reference.samples, delivered.samples)
            << "blocks of up to " << maxFrames << " frames, seed " << seed;
      }
    }
  }
}

TEST(ResampleTest, ResamplesEachChannelOnItsOwn) {
  const int rate = 44100;
  // A different tone in each channel makes swapped channels show up as a wrong frequency.
  const std::vector<short> tones = pcmtest::sineTones({1000.0, 440.0}, rate, rate, 12000.0);
  auto converter = vemo::make<CSampleRateConverter>(rate, 2, 2, 48000, 2, 2, nullptr);
  const pcmtest::Delivery delivered =
      pcmtest::feed(*converter, tones, 2, pcmtest::randomBlocks(rate, 5000, 3), true);
  const double frequencies[] = {1000.0, 440.0};
  for (int channel = 0; channel < 2; ++channel) {
    EXPECT_NEAR(frequencies[channel],
                pcmtest::risingCrossingFrequency(pcmtest::channelOf(delivered.samples, 2, channel),
                                                 48000, 480),
                0.5)
        << "channel " << channel;
  }
}

TEST(ResampleTest, StampsEachChunkWithTheFramesDeliveredBeforeIt) {
  const std::vector<short> tone = pcmtest::sineTones({1000.0}, 44100, 44100, 10000.0);
  auto converter = vemo::make<CSampleRateConverter>(44100, 1, 2, 48000, 1, 2, nullptr);
  const pcmtest::Delivery delivered =
      pcmtest::feed(*converter, tone, 1, pcmtest::randomBlocks(44100, 2000, 11), true);
  ASSERT_FALSE(delivered.times.empty());
  unsigned int before = 0;
  for (size_t n = 0; n < delivered.times.size(); ++n) {
    // Exact equality holds only if the time is the whole frame total divided once by the rate. The
    // drain's chunk is checked as well, and a chunk without frames leaves the next one at the same
    // time.
    EXPECT_EQ(before / 48000.0, delivered.times[n]) << "chunk " << n;
    before += delivered.frames[n];
  }
  EXPECT_EQ(before, converter->getProducedFrames());
}

TEST(ResampleTest, CapsAChunkAndDeliversTheRestLater) {
  const int sourceFrames = 3 * 44100;  // 144000 output frames
  const std::vector<short> tone = pcmtest::sineTones({1000.0}, 44100, sourceFrames, 10000.0);
  auto reference = vemo::make<CSampleRateConverter>(44100, 1, 2, 48000, 1, 2, nullptr);
  const pcmtest::Delivery expected =
      pcmtest::feed(*reference, tone, 1, pcmtest::randomBlocks(sourceFrames, 4410, 5), true);

  // One huge block, then a single frame, then the drain.
  auto converter = vemo::make<CSampleRateConverter>(44100, 1, 2, 48000, 1, 2, nullptr);
  const pcmtest::Delivery delivered =
      pcmtest::feed(*converter, tone, 1, {sourceFrames - 1, 1}, true);
  // Two blocks and the drain make three chunks. The first is full, so the second must bring held
  // output: one input frame alone is worth only about one output frame.
  ASSERT_EQ(3u, delivered.frames.size());
  EXPECT_EQ(CSampleRateConverter::maxOutputFrames, delivered.frames[0]);
  EXPECT_GT(delivered.frames[1], 0);
  EXPECT_LE(delivered.frames[1], CSampleRateConverter::maxOutputFrames);
  EXPECT_EQ(CSampleRateConverter::maxOutputFrames / 48000.0, delivered.times[1]);
  // Holding output back may change the chunk limits but not the samples, which equal those of a
  // stream fed in blocks of at most 4410 frames.
  EXPECT_EQ(expected.samples, delivered.samples);
}

TEST(ResampleTest, DrainsEverythingHeldBeyondTheCap) {
  const int sourceFrames = 5 * 44100;  // 240000 output frames, more than two caps
  const std::vector<short> tone = pcmtest::sineTones({1000.0}, 44100, sourceFrames, 10000.0);
  auto converter = vemo::make<CSampleRateConverter>(44100, 1, 2, 48000, 1, 2, nullptr);
  const pcmtest::Delivery delivered = pcmtest::feed(*converter, tone, 1, {sourceFrames}, true);
  // The cap applies to convert and not to drain: the first chunk holds one cap, and the single
  // drain chunk holds all the rest, which is more than another cap.
  ASSERT_EQ(2u, delivered.frames.size());
  EXPECT_EQ(CSampleRateConverter::maxOutputFrames, delivered.frames[0]);
  EXPECT_NEAR(240000, delivered.frames[0] + delivered.frames[1], 2);
  EXPECT_EQ(0, converter->drain()->getSize()) << "a second drain has nothing left";
}

TEST(ResampleTest, StartsAfreshAfterADrainAndKeepsCounting) {
  const std::vector<short> tone = pcmtest::sineTones({1000.0}, 44100, 4410, 10000.0);
  auto once = vemo::make<CSampleRateConverter>(44100, 1, 2, 48000, 1, 2, nullptr);
  const pcmtest::Delivery first = pcmtest::feed(*once, tone, 1, {1000, 3410}, true);

  auto twice = vemo::make<CSampleRateConverter>(44100, 1, 2, 48000, 1, 2, nullptr);
  pcmtest::feed(*twice, tone, 1, {1000, 3410}, true);
  const unsigned int producedBefore = twice->getProducedFrames();
  // The same converter takes the tone again. If filter history or a fractional position outlived
  // the drain, the first samples would differ from those of the first run.
  const pcmtest::Delivery second = pcmtest::feed(*twice, tone, 1, {1000, 3410}, true);
  EXPECT_EQ(first.samples, second.samples);
  // The time goes on across the drain: 4410 frames became 4800, so the second stream starts at 0.1
  // s.
  EXPECT_EQ(producedBefore / 48000.0, second.times[0]);
}

// A block too short to hold one frame gives the resamplers no input; it must not end
// the stream, whatever data pointer the memory manager gives an empty block.
TEST(ResampleTest, ABlockShorterThanAFrameLeavesTheStreamUnbroken) {
  const std::vector<short> tone = pcmtest::sineTones({1000.0, 440.0}, 44100, 4410, 10000.0);
  auto reference = vemo::make<CSampleRateConverter>(44100, 2, 2, 48000, 2, 2, nullptr);
  const pcmtest::Delivery expected = pcmtest::feed(*reference, tone, 2, {1000, 3410}, true);

  // Declared outside the loop so that it outlives the converters, which are given it as a raw
  // pointer.
  P<zeb2::host::CCountingMemoryManager> hostMemory =
      vemo::make<zeb2::host::CCountingMemoryManager>();
  for (vemo::IMemoryManager* memory : {static_cast<vemo::IMemoryManager*>(nullptr),
                                       static_cast<vemo::IMemoryManager*>(hostMemory.get())}) {
    SCOPED_TRACE(memory ? "host memory manager" : "private memory manager");
    auto converter = vemo::make<CSampleRateConverter>(44100, 2, 2, 48000, 2, 2, memory);
    const std::vector<short> head(tone.begin(), tone.begin() + 2000);
    // 2000 samples are 1000 stereo frames. No drain follows, since the stream has to stay open for
    // the short blocks.
    pcmtest::Delivery delivered = pcmtest::feed(*converter, head, 2, {1000}, false);
    // A stereo 16-bit frame takes 4 bytes, so neither 1 nor 3 bytes hold one. The bytes are
    // dropped and not kept: the rest below starts again at the same sample, and leftover bytes
    // would push it out of step.
    for (int bytes : {1, 3}) {
      EXPECT_EQ(0, converter->convert(tone.data() + 2000, bytes, -1)->getSize()) << bytes;
    }
    const std::vector<short> rest(tone.begin() + 2000, tone.end());
    const pcmtest::Delivery tail = pcmtest::feed(*converter, rest, 2, {3410}, true);
    delivered.samples.insert(delivered.samples.end(), tail.samples.begin(), tail.samples.end());
    // Null input is how libswresample is told to flush, so an empty block passed on that way would
    // end the stream and change the samples around frame 1000.
    EXPECT_EQ(expected.samples, delivered.samples);
  }
}

// Every output form: interleaved or planar 16-bit, wider samples, and more channels
// than the input, fed one block far beyond the cap and then in short blocks. Both
// roads give the same samples, as do the chunks of the drain.
TEST(ResampleTest, EveryOutputFormGivesTheSameSamplesInBlocksBeyondTheCap) {
  struct Case {
    const char* what;
    int destinationChannels;
    int destinationSampleSize;
    bool planar;
  };
  const Case cases[] = {
      {"interleaved 16-bit stereo", 2, 2, false},
      {"planar 16-bit stereo", 2, 2, true},
      {"interleaved 24-bit stereo", 2, 3, false},
      {"planar 32-bit stereo", 2, 4, true},
      {"interleaved 16-bit 5.1 from stereo", 6, 2, false},
      {"planar 16-bit 5.1 from stereo", 6, 2, true},
  };
  const int sourceFrames = 3 * 44100;  // 144000 output frames
  const std::vector<short> tone = pcmtest::sineTones({1000.0, 440.0}, 44100, sourceFrames, 10000.0);
  // The delivered frames, interleaved, whatever the chunks' layout.
  auto deliver = [&](const Case& c, const std::vector<int>& blockFrames) {
    auto converter = vemo::make<CSampleRateConverter>(44100, 2, 2, 48000, c.destinationChannels,
                                                      c.destinationSampleSize, nullptr, c.planar);
    std::vector<unsigned char> frames;
    auto take = [&](const P<zeb2::audio::IAudioChunk>& chunk) {
      const unsigned char* bytes = static_cast<const unsigned char*>(chunk->getData());
      const int frameBytes = c.destinationChannels * c.destinationSampleSize;
      // The planes of a planar chunk are as long as that chunk, so the layout is undone chunk by
      // chunk with its own count.
      const int count = chunk->getSize() / frameBytes;
      for (int j = 0; j < count; ++j) {
        for (int i = 0; i < c.destinationChannels; ++i) {
          // In a planar stereo chunk of 3 frames, frame 0 of channel 1 is slot 3; interleaved it
          // is slot 1.
          const int slot = c.planar ? i * count + j : j * c.destinationChannels + i;
          const unsigned char* sample = bytes + slot * c.destinationSampleSize;
          frames.insert(frames.end(), sample, sample + c.destinationSampleSize);
        }
      }
    };
    int at = 0;
    for (int count : blockFrames) {
      // The last block is not stretched as in pcmtest::feed, so the list has to cover the stream
      // by itself; both lists used below do.
      count = std::min(count, sourceFrames - at);
      // The input is always 16-bit stereo: 2 samples and 4 bytes a frame, whatever the output
      // form.
      take(converter->convert(tone.data() + 2 * at, 4 * count, -1));
      at += count;
    }
    take(converter->drain());
    return frames;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<unsigned char> expected =
        deliver(c, pcmtest::randomBlocks(sourceFrames, 4410, 3));
    // The whole stream goes in with one call, so its output arrives as one capped chunk and one
    // large drain chunk.
    const std::vector<unsigned char> delivered = deliver(c, {sourceFrames});
    EXPECT_EQ(static_cast<size_t>(144000 * c.destinationChannels * c.destinationSampleSize),
              delivered.size());
    EXPECT_EQ(expected, delivered);
  }
}

}  // namespace

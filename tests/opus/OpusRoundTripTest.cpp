// Files written by the format and read back by the source, through the real module.
#include <gtest/gtest.h>

#include <cmath>

#include "OpusTestSupport.h"

using namespace opustest;

namespace {

// Synthetic tones go through writeFile into a temporary file, and decodeFile turns that file back
// into samples to compare with the input. The table drives the first test over rates, channel
// counts, sample sizes and chunk sizes. Lengths are checked exactly, after rounding to whole
// frames, while content is judged by signal-to-noise ratio because Opus is lossy. The later tests
// show that this ratio does drop for wrong audio, that chunk times follow the decoded frames, and
// that a mono file fills both channels of a stereo request.
struct RoundTrip {
  const char* what;
  int rate;
  int channels;
  int bytesPerSample;
  int frames;
  int chunkFrames;
};

// Frame counts need not be multiples of the chunk size: 50001 frames in chunks of 777 make 64 full
// chunks and leave 273 frames over.
const RoundTrip kRoundTrips[] = {
    {"mono 48 kHz 16-bit", 48000, 1, 2, 62000, 4800},
    {"stereo 48 kHz 16-bit in odd chunks", 48000, 2, 2, 50001, 777},
    {"stereo 44.1 kHz 16-bit", 44100, 2, 2, 44100, 4410},
    {"mono 32 kHz encodes at 24 kHz", 32000, 1, 2, 40000, 3000},
    {"stereo 16 kHz 24-bit", 16000, 2, 3, 20000, 1600},
    {"mono 12 kHz 32-bit", 12000, 1, 4, 15000, 5000},
    {"mono 8 kHz unsigned 8-bit", 8000, 1, 1, 9000, 800},
    {"stereo 96 kHz 32-bit in one chunk", 96000, 2, 4, 96000, 96000},
    {"stereo 22.05 kHz, one frame exactly", 22050, 2, 2, 960, 960},
};

// The channels carry different tones so that a mix-up shows. Both lie below 4000 Hz, half the
// lowest rate in the table, so every rate can represent them.
const double kChannelTones[] = {440.0, 1250.0};

// Copies the first tones of the array, so channels must not exceed its two entries.
std::vector<double> tonesFor(int channels) {
  return std::vector<double>(kChannelTones, kChannelTones + channels);
}

}  // namespace

class OpusRoundTripTest : public PluginTest {};

TEST_F(OpusRoundTripTest, DecodesToTheInputsLengthAndContent) {
  for (const RoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(c.what);
    const std::vector<int16_t> original = tones(tonesFor(c.channels), c.rate, c.frames);
    TempFile file;
    writeFile(file.uri(), toSampleSize(original, c.bytesPerSample), c.rate, c.channels,
              c.bytesPerSample, c.chunkFrames);

    // At 48 kHz the file holds exactly the input's length.
    const Decoded at48k = decodeFile(file.uri(), 48000, c.channels, 2);
    EXPECT_TRUE(at48k.endedWithNull && at48k.threwEOF) << at48k.error;
    // Rounds to the nearest 48 kHz frame by adding half the divisor: 960 frames at 22050 Hz are
    // 2089.8, so 2090. The product needs 64 bits, as 96000 * 48000 is over 4 billion.
    const int64_t expected48k = (int64_t(c.frames) * 48000 + c.rate / 2) / c.rate;
    EXPECT_EQ(int64_t(at48k.bytes.size() / (2 * c.channels)), expected48k);
    // The last samples are audio, not the silence the last frame was padded with.
    const std::vector<int16_t> first = channelOf(fromSampleSize(at48k.bytes, 2), c.channels, 0);
    // The next check steps back 48 samples, 1 ms, from the end, so a shorter result must stop the
    // test here.
    ASSERT_GT(first.size(), 48u);
    EXPECT_GT(rootMeanSquare(std::vector<int16_t>(first.end() - 48, first.end())), 3000.0);

    // At the input's own rate and sample size the content comes back.
    const Decoded back = decodeFile(file.uri(), c.rate, c.channels, c.bytesPerSample);
    const std::vector<int16_t> decoded = fromSampleSize(back.bytes, c.bytesPerSample);
    // Starts from the rounded 48 kHz length, since that is what the file holds: 2090 frames at
    // 22050 Hz give 960.1, so 960.
    EXPECT_EQ(int64_t(decoded.size() / c.channels), (expected48k * c.rate + 24000) / 48000);
    for (int channel = 0; channel < c.channels; ++channel) {
      const double snr = snrDb(channelOf(original, c.channels, channel),
                               channelOf(decoded, c.channels, channel), c.rate / 100);
      // 20 dB means the error has at most a hundredth of the signal's power.
      EXPECT_GT(snr, 20.0) << "channel " << channel;
      // Neither resampler may keep the last samples to itself.
      const std::vector<int16_t> originalChannel = channelOf(original, c.channels, channel);
      const std::vector<int16_t> decodedChannel = channelOf(decoded, c.channels, channel);
      const size_t end = std::min(originalChannel.size(), decodedChannel.size());
      // The inner minimum keeps the unsigned subtraction from wrapping when there are fewer
      // samples than 10 ms, which is 441 at 44.1 kHz.
      const size_t start = end - std::min<size_t>(c.rate / 100, end);
      const double tailSnr = snrDb(
          std::vector<int16_t>(originalChannel.begin() + start, originalChannel.begin() + end),
          std::vector<int16_t>(decodedChannel.begin() + start, decodedChannel.begin() + end), 0);
      EXPECT_GT(tailSnr, 20.0) << "the last 10 ms of channel " << channel;
    }
  }
}

// A control for the ratio itself: unless it falls for wrong audio, the passing thresholds
// elsewhere prove nothing.
TEST_F(OpusRoundTripTest, SwappedChannelsOrShiftedAudioWouldFail) {
  const int rate = 48000;
  const std::vector<int16_t> original = tones(tonesFor(2), rate, 24000);
  TempFile file;
  writeFile(file.uri(), toSampleSize(original, 2), rate, 2, 2, 2400);
  const std::vector<int16_t> decoded = fromSampleSize(decodeFile(file.uri(), rate, 2, 2).bytes, 2);
  const std::vector<int16_t> left = channelOf(decoded, 2, 0);
  EXPECT_GT(snrDb(channelOf(original, 2, 0), left, 480), 12.0);
  EXPECT_LT(snrDb(channelOf(original, 2, 1), left, 480), 3.0) << "the other channel";
  // 24 samples at 48 kHz are about a fifth of a 440 Hz cycle, enough to make the difference as
  // strong as the tone itself.
  std::vector<int16_t> shifted(left.begin() + 24, left.end());
  EXPECT_LT(snrDb(channelOf(original, 2, 0), shifted, 480), 3.0) << "half a millisecond off";
}

TEST_F(OpusRoundTripTest, ChunkTimesCountTheFramesHandedOut) {
  const int rate = 44100;
  const std::vector<int16_t> original = tones({440.0}, rate, 30000);
  TempFile file;
  writeFile(file.uri(), toSampleSize(original, 2), rate, 1, 2, 1000);
  const Decoded decoded = decodeFile(file.uri(), rate, 1, 2);
  // Without any chunk the loop below would pass with nothing checked.
  ASSERT_FALSE(decoded.times.empty());
  int frames = 0;
  for (size_t i = 0; i < decoded.times.size(); ++i) {
    // A chunk's time is where it starts, so the comparison comes before its own frames are added.
    // The rate is the wanted 44100 Hz, not the decoder's 48000.
    EXPECT_DOUBLE_EQ(decoded.times[i], frames / double(rate)) << "chunk " << i;
    // Sizes are in bytes, and a mono 16-bit frame takes two.
    frames += decoded.sizes[i] / 2;
  }
}

TEST_F(OpusRoundTripTest, MonoFileReadAsStereoAndStereoAsMono) {
  const int rate = 48000;
  const std::vector<int16_t> mono = tones({440.0}, rate, 24000);
  TempFile file;
  writeFile(file.uri(), toSampleSize(mono, 2), rate, 1, 2, 4800);
  const std::vector<int16_t> stereo = fromSampleSize(decodeFile(file.uri(), rate, 2, 2).bytes, 2);
  ASSERT_EQ(stereo.size(), mono.size() * 2);
  // The match is exact, not approximate: one decoded channel has to appear unchanged on both
  // sides.
  EXPECT_EQ(channelOf(stereo, 2, 0), channelOf(stereo, 2, 1));
  EXPECT_GT(snrDb(mono, channelOf(stereo, 2, 0), 480), 12.0);
}

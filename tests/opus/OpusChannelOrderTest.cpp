// Multichannel and chained files: libopusfile's Vorbis channel order becomes the order
// of the channel converters, and each link of a chained file converts with its own
// channel count.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "OpusTestSupport.h"
#include "zeb2/opus/VorbisChannelOrder.h"

using namespace opustest;
using namespace zeb2;
using vemo::P;

// The reordering works on interleaved frames in place. Samples hold their own Vorbis position, so
// an expected row reads as a list of sources. The 5.1 frame 0 1 2 3 4 5 becomes 0 2 1 5 3 4: slot
// 1 takes position 2, slot 2 takes position 1, and slot 3 takes the low-frequency channel from
// position 5. In the rows with two frames, a stride error would show as values of 10 and more in
// the first frame.
TEST(VorbisChannelOrder, FramesComeOutInConverterOrder) {
  struct Case {
    const char* what;
    int channels;
    std::vector<int16_t> vorbis;
    std::vector<int16_t> converter;
  };
  // Samples name their Vorbis position; two frames each, the second offset by 10.
  const Case cases[] = {
      {"mono unchanged", 1, {0, 10}, {0, 10}},
      {"stereo unchanged", 2, {0, 1, 10, 11}, {0, 1, 10, 11}},
      {"L C R", 3, {0, 1, 2, 10, 11, 12}, {0, 2, 1, 10, 12, 11}},
      {"quadraphonic unchanged", 4, {0, 1, 2, 3, 10, 11, 12, 13}, {0, 1, 2, 3, 10, 11, 12, 13}},
      {"5.0", 5, {0, 1, 2, 3, 4, 10, 11, 12, 13, 14}, {0, 2, 1, 3, 4, 10, 12, 11, 13, 14}},
      {"5.1",
       6,
       {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15},
       {0, 2, 1, 5, 3, 4, 10, 12, 11, 15, 13, 14}},
      {"6.1", 7, {0, 1, 2, 3, 4, 5, 6}, {0, 2, 1, 6, 3, 4, 5}},
      {"7.1", 8, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 2, 1, 7, 3, 4, 5, 6}},
      {"more than 8 unchanged", 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> samples = c.vorbis;
    // The second argument counts frames, not samples: the 5.1 row has 12 samples, so 12 / 6 = 2
    // frames. The call overwrites its buffer, which is why it gets a copy of the row.
    opus::reorderVorbisChannels(samples.data(), int(samples.size()) / c.channels, c.channels);
    EXPECT_EQ(samples, c.converter) << c.what;
  }
}

namespace {

// The tone of Vorbis position p; the low-frequency channel gets a low tone.
double toneOf(int channels, int position) {
  // Position 5 of 6 channels and position 7 of 8 get 60 Hz. Other positions are 170 Hz apart from
  // 300 Hz up, so position 4 sounds at 980 Hz and each position of one layout can be told from the
  // rest by its tone.
  const bool lfe = (channels == 6 && position == 5) || (channels == 8 && position == 7);
  return lfe ? 60.0 : 300.0 + 170.0 * position;
}

std::vector<double> vorbisTones(int channels) {
  std::vector<double> frequencies;
  for (int p = 0; p < channels; ++p) frequencies.push_back(toneOf(channels, p));
  return frequencies;
}

}  // namespace

class OpusChannelOrderTest : public PluginTest {
 protected:
  // Checks that each decoded channel carries the tones of the listed Vorbis positions
  // and no others (an empty list: silence).
  void expectTones(const std::vector<int16_t>& decoded, int fileChannels, int channels,
                   const std::vector<std::vector<int>>& positions, const std::string& what) {
    for (int channel = 0; channel < channels; ++channel) {
      const std::vector<int16_t> samples = channelOf(decoded, channels, channel);
      const std::set<int> wanted(positions[channel].begin(), positions[channel].end());
      // Both start values are neutral: the first wanted tone replaces 1e300, and a channel without
      // other tones keeps 0.0.
      double weakestWanted = 1e300;
      double strongestOther = 0.0;
      for (int p = 0; p < fileChannels; ++p) {
        // The frequency depends on the channel count of the file, not of the output, because the
        // tones were put in before any mixing.
        const double power = tonePower(samples, 48000, toneOf(fileChannels, p));
        if (wanted.count(p)) {
          weakestWanted = std::min(weakestWanted, power);
        } else {
          strongestOther = std::max(strongestOther, power);
        }
      }
      if (wanted.empty()) {
        // With no wanted tone there is nothing to compare with, so silence is judged by a fixed
        // power limit instead of a ratio.
        EXPECT_LT(strongestOther, 1e3) << what << ": channel " << channel << " is silent";
      } else {
        // The weakest wanted tone must have over 100 times the power of the strongest other one,
        // which is 20 dB. Taking the weakest makes a mix fail when just one of its sources is
        // missing.
        EXPECT_GT(weakestWanted, 100.0 * strongestOther) << what << ": channel " << channel;
      }
    }
  }
};

TEST_F(OpusChannelOrderTest, MultichannelFilesMixByPosition) {
  struct Case {
    const char* what;
    int fileChannels;
    int channels;
    std::vector<std::vector<int>> positions;  // Vorbis positions heard on each channel
  };
  // The outer index of a position list is the output channel in converter order. In the 7.1 row,
  // output channel 4 is {3, 5}, so it must carry 810 Hz and 1150 Hz and none of the other six
  // tones.
  const Case cases[] = {
      {"3 channels as 3: left, right, centre", 3, 3, {{0}, {2}, {1}}},
      {"3 channels as stereo: the centre on both sides", 3, 2, {{0, 1}, {2, 1}}},
      {"quadraphonic as 4", 4, 4, {{0}, {1}, {2}, {3}}},
      {"5.0 as 5.1: no low frequencies", 5, 6, {{0}, {2}, {1}, {}, {3}, {4}}},
      {"5.1 as 5.1", 6, 6, {{0}, {2}, {1}, {5}, {3}, {4}}},
      {"5.1 as stereo: no low frequencies", 6, 2, {{0, 1, 3}, {2, 1, 4}}},
      {"5.1 as mono", 6, 1, {{0, 1, 2, 3, 4}}},
      {"7.1 as 5.1: rear surrounds mixed into the sides",
       8,
       6,
       {{0}, {2}, {1}, {7}, {3, 5}, {4, 6}}},
  };
  for (const Case& c : cases) {
    TempFile file;
    file.write(encodeOggOpus(tones(vorbisTones(c.fileChannels), 48000, 48000, 6000.0),
                             c.fileChannels, 11));
    // Decoding at the rate of the encoded tones leaves both the frequencies and the number of
    // frames unchanged.
    const Decoded decoded = decodeFile(file.uri(), 48000, c.channels, 2);
    ASSERT_TRUE(decoded.endedWithNull && decoded.threwEOF) << c.what << ": " << decoded.error;
    const std::vector<int16_t> samples = fromSampleSize(decoded.bytes, 2);
    // One second gives exactly 48000 frames whatever the mix, so 5.1 as stereo yields 96000
    // samples. The check must come before the tones are measured, because a short result would
    // weaken them.
    ASSERT_EQ(samples.size(), size_t(48000) * c.channels) << c.what;
    expectTones(samples, c.fileChannels, c.channels, c.positions, c.what);
  }
}

TEST_F(OpusChannelOrderTest, ChannelCountsWithoutAConversionEndWithAClearError) {
  TempFile file;
  file.write(encodeOggOpus(tones(vorbisTones(7), 48000, 9600), 7, 3));
  P<common::IAudioSource> source = createSource(file.uri(), 48000, 2, 2);
  source->open();
  // A missing conversion does not stop the source from opening. The error comes with the first
  // reads, so callers must expect it there as well.
  ASSERT_TRUE(source->isOpen());
  const Decoded decoded = readAll(source, 10);
  EXPECT_EQ(decoded.error, "CSampleRateConverter: no suitable ChannelConversion found for 7 -> 2");
}

TEST_F(OpusChannelOrderTest, ChainedLinksConvertWithTheirOwnChannelCount) {
  const int half = 24000;
  std::vector<uint8_t> chained = encodeOggOpus(tones({440.0}, 48000, half), 1, 101);
  const std::vector<uint8_t> second = encodeOggOpus(tones({700.0, 1000.0}, 48000, half), 2, 202);
  // A chained Ogg file is simply one complete stream after another, so appending the bytes is
  // enough.
  chained.insert(chained.end(), second.begin(), second.end());
  TempFile file;
  file.write(chained);

  for (int channels : {2, 1}) {
    SCOPED_TRACE(channels);
    P<common::IAudioSource> source = createSource(file.uri(), 48000, channels, 2);
    source->open();
    ASSERT_TRUE(source->isOpen());
    // Each link holds 24000 frames, half a second at 48 kHz. A duration of 0.5 would mean that
    // only one link was counted.
    EXPECT_DOUBLE_EQ(source->getDuration(), 1.0) << "both links";
    const Decoded decoded = readAll(source);
    ASSERT_TRUE(decoded.endedWithNull && decoded.threwEOF) << decoded.error;
    const std::vector<int16_t> samples = fromSampleSize(decoded.bytes, 2);
    ASSERT_EQ(samples.size(), size_t(2 * half) * channels);
    int frames = 0;
    for (size_t i = 0; i < decoded.times.size(); ++i) {
      // A chunk's time must equal the frames delivered before it, and the count runs on across the
      // link boundary. Times that started again at the second link would fail here.
      EXPECT_DOUBLE_EQ(decoded.times[i], frames / 48000.0) << "chunk " << i;
      // Sizes are in bytes and a frame takes 2 * channels of them, so a stereo chunk of 3840 bytes
      // would move the time on by 960 frames.
      frames += decoded.sizes[i] / (2 * channels);
    }
    // The links meet after half * channels samples: at 48000 of 96000 for stereo, at 24000 of
    // 48000 for mono.
    const std::vector<int16_t> first(samples.begin(), samples.begin() + half * channels);
    const std::vector<int16_t> last(samples.begin() + half * channels, samples.end());
    const std::vector<int16_t> left = channelOf(first, channels, 0);
    // 440 Hz belongs to the first link and 700 Hz to the second, so this also shows that nothing
    // of the second link reached the first half.
    EXPECT_GT(tonePower(left, 48000, 440.0), 100.0 * tonePower(left, 48000, 700.0));
    if (channels == 2) {
      EXPECT_EQ(left, channelOf(first, 2, 1)) << "the mono link on both sides";
      const std::vector<int16_t> right = channelOf(last, 2, 1);
      // 700 Hz is the left tone of the stereo link. Finding it on the right would mean that the
      // link was mixed down or its channels were swapped.
      EXPECT_GT(tonePower(right, 48000, 1000.0), 100.0 * tonePower(right, 48000, 700.0));
    }
  }
}

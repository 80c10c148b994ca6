/*
 * Tests the converter's separate stages and its handling of unusual calls. Sample size conversion,
 * channel conversion and output packing are checked with small tables of exact values, mostly at
 * equal rates so that resampling does not alter them. Other tests cover errors, empty input and
 * partial frames, and the last one checks where libswresample's messages go. Format errors are
 * expected from convert, but rate errors already from the constructor. The helpers at the top turn
 * blocks, chunks and strings into standard types that can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PcmTestSupport.h"
#include "host/TextConversion.h"
#include "vemo/CException.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CObject.h"
#include "vemo/ILogManager.h"
#include "vemo/IMemoryBlock.h"

extern "C" {
#include <libavutil/log.h>
}

using vemo::P;
using zeb2::audio::IAudioChunk;
using zeb2::samplerateconverter::CSampleRateConverter;

namespace {

typedef std::vector<unsigned char> Bytes;

std::vector<short> shortsOf(const P<vemo::IMemoryBlock>& block) {
  const vemo::IMemoryBlock* readOnly = block.get();
  const short* data = reinterpret_cast<const short*>(readOnly->getData());
  return std::vector<short>(data, data + block->getSize() / 2);
}

std::string narrow(const vemo::String& text) {
  vemo::String zeroTerminated = vemo::String::toCodePageZ(text);
  // The returned std::string copies the characters while zeroTerminated still holds them; a
  // pointer into it would not outlive this function.
  return static_cast<const char*>(zeroTerminated->getData());
}

Bytes bytesOf(const P<IAudioChunk>& chunk) {
  const unsigned char* data = static_cast<const unsigned char*>(chunk->getData());
  return Bytes(data, data + chunk->getSize());
}

Bytes bytesOfShorts(const std::vector<short>& samples) {
  // Keeps the machine's byte order. The tables below list the low byte first, so the two agree on
  // a little-endian machine.
  const unsigned char* data = reinterpret_cast<const unsigned char*>(samples.data());
  return Bytes(data, data + 2 * samples.size());
}

// An 8-bit value v becomes (v - 128) * 256: 255 gives 32512 and 1 gives -32512. The wider sizes
// are cut and not rounded: the 32-bit bytes 78 56 ff ff give -1, although the dropped half is more
// than 0x5000.
TEST(SampleRateConverterTest, ConvertsSampleSizesToShort) {
  struct Case {
    const char* what;
    int bytesPerSample;
    Bytes input;
    std::vector<short> expected;
  };
  const Case cases[] = {
      {"8-bit is unsigned around 128", 1, {0, 128, 255, 1}, {-32768, 0, 127 * 256, -32512}},
      {"16-bit is copied", 2, {0x34, 0x12, 0x00, 0x80}, {0x1234, -32768}},
      {"24-bit gives its upper two bytes",
       3,
       {0x00, 0x34, 0x12, 0xff, 0xff, 0x7f, 0x12, 0x00, 0x80},
       {0x1234, 32767, -32768}},
      {"32-bit gives its upper two bytes",
       4,
       {0x00, 0x00, 0x34, 0x12, 0x78, 0x56, 0xff, 0xff},
       {0x1234, -1}},
      {"a trailing partial 24-bit sample is dropped", 3, {0x00, 0x34, 0x12, 0x00, 0x34}, {0x1234}},
      {"nothing gives nothing", 4, {}, {}},
  };
  // toShortSamples takes the sample size as an argument, so one converter built for 16-bit input
  // serves all cases.
  auto converter = vemo::make<CSampleRateConverter>(48000, 1, 2, 48000, 1, 2, nullptr);
  for (const Case& c : cases) {
    P<vemo::IMemoryBlock> block = converter->toShortSamples(
        c.input.data(), static_cast<int>(c.input.size()), c.bytesPerSample);
    // No input must still give a block, an empty one; a null result is kept for sample sizes that
    // are not supported.
    ASSERT_FALSE(block.isNull()) << c.what;
    EXPECT_EQ(c.expected, shortsOf(block)) << c.what;
  }
}

TEST(SampleRateConverterTest, UnknownSampleSizesGiveNoBlock) {
  auto converter = vemo::make<CSampleRateConverter>(48000, 1, 2, 48000, 1, 2, nullptr);
  const unsigned char data[10] = {};
  for (int bytesPerSample : {0, 5, -1}) {
    EXPECT_TRUE(converter->toShortSamples(data, 10, bytesPerSample).isNull()) << bytesPerSample;
  }
}

// Equal rates pass through the resampler unchanged, so the packing shows directly.
TEST(SampleRateConverterTest, PacksOutputSamples) {
  struct Case {
    const char* what;
    int destinationSampleSize;
    bool planar;
    int channels;
    std::vector<short> input;
    Bytes expected;
  };
  const Case cases[] = {
      {"8-bit output is unsigned: 0 -> 127, -32768 -> 0, 32767 -> 254",
       1,
       false,
       1,
       {0, -32768, 32767, 16384, -1},
       {127, 0, 254, 191, 127}},
      {"16-bit output is the sample itself",
       2,
       false,
       2,
       {1, -2, 0x1234, 32767},
       bytesOfShorts({1, -2, 0x1234, 32767})},
      {"24-bit output holds the sample in its upper two bytes",
       3,
       false,
       1,
       {0x1234, -1},
       {0x00, 0x34, 0x12, 0x00, 0xff, 0xff}},
      {"32-bit output holds the sample in its upper two bytes",
       4,
       false,
       1,
       {0x1234},
       {0x00, 0x00, 0x34, 0x12}},
      {"planar output puts one channel after another",
       2,
       true,
       2,
       {1, 10, 2, 20, 3, 30},
       bytesOfShorts({1, 2, 3, 10, 20, 30})},
  };
  for (const Case& c : cases) {
    auto converter = vemo::make<CSampleRateConverter>(8000, c.channels, 2, 8000, c.channels,
                                                      c.destinationSampleSize, nullptr, c.planar);
    // There is no drain, so all frames must come back from this one call; at equal rates the
    // resampler holds none of them back.
    P<IAudioChunk> chunk =
        converter->convert(c.input.data(), static_cast<int>(2 * c.input.size()), -1);
    EXPECT_EQ(c.expected, bytesOf(chunk)) << c.what;
  }
}

// Cases with two errors pin the order of the checks: 0 channels with sample size 0 reports the
// channels, and 3 -> 5 channels with 5-byte samples reports the sample size.
TEST(SampleRateConverterTest, ReportsFormatErrorsInOrder) {
  struct Case {
    const char* what;
    int sourceChannels;
    int sourceSampleSize;
    int destinationChannels;
    int destinationSampleSize;
    const char* expected;
  };
  const Case cases[] = {
      {"no source channels", 0, 2, 2, 2,
       "CSampleRateConverter: source channel count should not be zero"},
      {"no source channels comes before no sample size", 0, 0, 2, 2,
       "CSampleRateConverter: source channel count should not be zero"},
      {"no sample size", 2, 0, 2, 2, "CSampleRateConverter: source sample size should not be zero"},
      {"a 5-byte sample size", 2, 5, 2, 2,
       "CSampleRateConverter: could not convert samples to short SrcBytesPerSample 5"},
      {"3 -> 5 channels", 3, 2, 5, 2,
       "CSampleRateConverter: no suitable ChannelConversion found for 3 -> 5"},
      {"the sample size comes before the channel pair", 3, 5, 5, 2,
       "CSampleRateConverter: could not convert samples to short SrcBytesPerSample 5"},
      {"no destination sample size", 2, 2, 2, 0,
       "CSampleRateConverter: destination sample size 0 is not supported"},
  };
  // 120 bytes are a whole number of frames for each source format here that has a frame size, such
  // as 12 frames of two 5-byte samples.
  const unsigned char data[120] = {};
  for (const Case& c : cases) {
    // Built outside the try block: these formats must be accepted at construction and refused only
    // by convert.
    auto converter =
        vemo::make<CSampleRateConverter>(44100, c.sourceChannels, c.sourceSampleSize, 48000,
                                         c.destinationChannels, c.destinationSampleSize, nullptr);
    // The second round passes no input at all, since a bad format has to be reported even when
    // there is nothing to convert.
    for (const void* input : {static_cast<const void*>(data), static_cast<const void*>(nullptr)}) {
      try {
        converter->convert(input, input ? sizeof(data) : 0, -1);
        ADD_FAILURE() << c.what << ": nothing thrown";
      } catch (const vemo::CException& error) {
        EXPECT_STREQ(c.expected, error.what()) << c.what;
        EXPECT_EQ("Error", narrow(error.getName())) << c.what;
      }
    }
  }
}

TEST(SampleRateConverterTest, RefusesARateBelowOneHertzAtConstruction) {
  struct Case {
    const char* what;
    int sourceRate;
    int destinationRate;
    const char* description;
  };
  const Case cases[] = {
      {"a destination rate of 0", 44100, 0,
       "CSampleRateConverter: sample rates must be at least 1 Hz, not 44100 -> 0"},
      {"a negative source rate", -1, 48000,
       "CSampleRateConverter: sample rates must be at least 1 Hz, not -1 -> 48000"},
      {"both zero", 0, 0, "CSampleRateConverter: sample rates must be at least 1 Hz, not 0 -> 0"},
  };
  for (const Case& c : cases) {
    try {
      // Unlike a bad format, a bad rate must throw here, before any call to convert.
      vemo::make<CSampleRateConverter>(c.sourceRate, 1, 2, c.destinationRate, 1, 2, nullptr);
      ADD_FAILURE() << c.what << ": nothing thrown";
    } catch (const vemo::CException& error) {
      EXPECT_EQ(std::string(error.what()), c.description) << c.what;
    }
  }
  // The lowest rate there is still converts: an empty stream stamps a time of 0, not NaN.
  auto slowest = vemo::make<CSampleRateConverter>(1, 1, 2, 1, 1, 2, nullptr);
  EXPECT_EQ(0.0, slowest->convert(nullptr, 0, -1)->getTime());
  EXPECT_EQ(0.0, slowest->drain()->getTime());
}

TEST(SampleRateConverterTest, EmptyInputGivesAnEmptyChunkAndChangesNothing) {
  const std::vector<short> tone = pcmtest::sineTones({1000.0}, 44100, 4410, 12000.0);
  auto plain = vemo::make<CSampleRateConverter>(44100, 1, 2, 48000, 1, 2, nullptr);
  const pcmtest::Delivery expected = pcmtest::feed(*plain, tone, 1, {1000, 3410}, true);

  auto converter = vemo::make<CSampleRateConverter>(44100, 1, 2, 48000, 1, 2, nullptr);
  const short* some = tone.data();
  // Three kinds of empty input: a null pointer despite a length of 100, a valid pointer with
  // length 0, and one with a negative length.
  for (const auto& empty : {std::make_pair(static_cast<const short*>(nullptr), 100),
                            std::make_pair(some, 0), std::make_pair(some, -4)}) {
    P<IAudioChunk> chunk = converter->convert(empty.first, empty.second, -1);
    EXPECT_EQ(0, chunk->getSize());
    EXPECT_EQ(0.0, chunk->getTime());
  }
  // The same converter now takes a full stream. Equal samples show that the empty calls did not
  // reach the resampler's history, and equal times that they were not counted.
  const pcmtest::Delivery delivered = pcmtest::feed(*converter, tone, 1, {1000, 3410}, true);
  EXPECT_EQ(expected.samples, delivered.samples);
  EXPECT_EQ(expected.times, delivered.times);
}

// A zero byte is no silence in 8-bit input but the lowest sample, -32768, so a zero-filled block
// made up for missing input would be heard.
TEST(SampleRateConverterTest, EmptyEightBitInputIsNotTurnedIntoSound) {
  auto converter = vemo::make<CSampleRateConverter>(8000, 1, 1, 8000, 1, 2, nullptr);
  EXPECT_EQ(0, converter->convert(nullptr, 0, -1)->getSize());
  EXPECT_EQ(0, converter->drain()->getSize());
  EXPECT_EQ(0u, converter->getProducedFrames());
}

P<vemo::IMemoryBlock> blockOf(const std::vector<short>& samples) {
  P<vemo::IMemoryBlock> block = vemo::make<vemo::CMemoryBlock>(
      static_cast<int>(2 * samples.size()), samples.empty() ? nullptr : samples.data());
  return block;
}

// The channel stage alone: what the carried blocks still hold behind their consumed
// offsets comes first in every channel, the same amount for all (channel 0's), then the
// new frames.
TEST(SampleRateConverterTest, ConvertsChannelsBehindTheCarriedSamples) {
  struct Case {
    const char* what;
    std::vector<std::vector<short>> carried;
    // In bytes, one for each carried block: an offset of 4 skips two samples. In the padding case
    // channel 0 has 3 samples left and channel 1 has 2, so channel 1 gets one 0 before its new
    // sample to keep both in step.
    std::vector<int> consumedOffsets;
    std::vector<short> input;  // interleaved 16-bit
    // Given separately from input so that a case can end within a frame: 5 bytes of stereo hold
    // one frame of 4 bytes.
    int inputBytes;
    int sourceChannels;
    int destinationChannels;
    std::vector<std::vector<short>> expected;
  };
  const Case cases[] = {
      {"nothing carried", {}, {}, {1, 2, 3, 4}, 8, 2, 1, {{3, 7}}},
      {"the unconsumed rest goes first",
       {{1, 2, 3, 4}, {10, 20, 30, 40}},
       {4, 4},
       {5, 50, 6, 60},
       8,
       2,
       2,
       {{3, 4, 5, 6}, {30, 40, 50, 60}}},
      {"channel 0 sets the carried amount; a shorter rest is padded with silence",
       {{1, 2, 3, 4}, {10, 20, 30, 40}},
       {2, 4},
       {5, 50},
       4,
       2,
       2,
       {{2, 3, 4, 5}, {30, 40, 0, 50}}},
      {"fully consumed blocks carry nothing", {{1, 2}}, {4}, {7}, 2, 1, 1, {{7}}},
      {"a trailing partial frame is dropped", {}, {}, {1, 2, 3}, 5, 2, 2, {{1}, {2}}},
  };
  // convertChannels takes both formats as arguments, so this stereo converter also serves the
  // cases with one channel.
  auto converter = vemo::make<CSampleRateConverter>(8000, 2, 2, 8000, 2, 2, nullptr);
  for (const Case& c : cases) {
    CSampleRateConverter::Blocks carried;
    for (const std::vector<short>& samples : c.carried) carried.push_back(blockOf(samples));
    CSampleRateConverter::Blocks blocks =
        converter->convertChannels(carried, c.consumedOffsets, c.input.data(), c.inputBytes,
                                   c.sourceChannels, 2, c.destinationChannels, 2, -1);
    ASSERT_EQ(c.expected.size(), blocks.size()) << c.what;
    for (size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(c.expected[i], shortsOf(blocks[i])) << c.what << ", channel " << i;
    }
  }
}

TEST(SampleRateConverterTest, ConvertsChannelsOfEightBitInput) {
  auto converter = vemo::make<CSampleRateConverter>(8000, 2, 1, 8000, 1, 2, nullptr);
  const unsigned char input[] = {128, 255, 0, 128};
  CSampleRateConverter::Blocks blocks =
      converter->convertChannels({}, {}, input, sizeof(input), 2, 1, 1, 2, -1);
  ASSERT_EQ(1u, blocks.size());
  // The samples are widened before they are added: 128 and 255 become 0 and 32512, and 0 and 128
  // become -32768 and 0.
  EXPECT_EQ((std::vector<short>{127 * 256, -32768}), shortsOf(blocks[0]));
}

TEST(SampleRateConverterTest, DropsATrailingPartialFrame) {
  const std::vector<short> stereo = {100, -100, 200, -200, 300};
  auto converter = vemo::make<CSampleRateConverter>(8000, 2, 2, 8000, 2, 2, nullptr);
  // 9 bytes are two stereo frames of 4 bytes and one byte more. Both whole frames must come out
  // and the odd byte must not.
  P<IAudioChunk> chunk = converter->convert(stereo.data(), 2 * 5 - 1, -1);
  EXPECT_EQ(bytesOfShorts({100, -100, 200, -200}), bytesOf(chunk));
}

TEST(SampleRateConverterTest, MixesChannelsBeforeResampling) {
  const std::vector<short> stereo = {32767, 32767, 1000, -1000, 10, 20};
  auto converter = vemo::make<CSampleRateConverter>(8000, 2, 2, 8000, 1, 2, nullptr);
  // The sum is limited to the 16-bit range: 32767 + 32767 stays at 32767 and does not wrap to -2.
  // The other frames give 1000 - 1000 = 0 and 10 + 20 = 30.
  EXPECT_EQ(bytesOfShorts({32767, 0, 30}), bytesOf(converter->convert(stereo.data(), 2 * 6, -1)));
}

TEST(SampleRateConverterTest, DrainOfAnUnusedConverterIsEmpty) {
  auto converter = vemo::make<CSampleRateConverter>(44100, 2, 2, 48000, 2, 2, nullptr);
  // Draining is allowed before the first convert, when no input has reached the converter yet.
  P<IAudioChunk> chunk = converter->drain();
  EXPECT_EQ(0, chunk->getSize());
  EXPECT_EQ(0.0, chunk->getTime());
}

}  // namespace

namespace {

// Keeps each message as one line of text, "level category: text", so that a test can compare the
// whole log with a list. Category notices and level changes are ignored, and the level reads as 0.
class CLibraryLog : public vemo::CObject, public vemo::ILog {
 public:
  void notifyCategory(const vemo::String&, int) override {}
  void setLevel(int) override {}
  int getLevel() override { return 0; }
  void log(int level, const vemo::String& category, const vemo::String& text, int, int) override {
    entries.push_back(std::to_string(level) + " " + zeb2::host::toUtf8(category) + ": " +
                      zeb2::host::toUtf8(text));
  }
  std::vector<std::string> entries;
};

}  // namespace

TEST(SampleRateConverterTest, LibraryMessagesGoToTheFoundationsLog) {
  auto converter = vemo::make<CSampleRateConverter>(44100, 1, 2, 48000, 1, 2, nullptr);
  const std::vector<short> tone = pcmtest::sineTones({440.0}, 44100, 441, 9000.0);
  // A conversion runs first, so libswresample is in use by the time av_log is called. The recorder
  // is added only afterwards and so misses anything logged here.
  converter->convert(tone.data(), static_cast<int>(2 * tone.size()), -1);

  auto recorder = vemo::make<CLibraryLog>();
  vemo::P<vemo::ILogManager>& logs = vemo::getLogManager();
  // The log manager is shared with other code, so its threshold is saved here and put back below.
  const int threshold = logs->getLevel();
  logs->setLevel(0);
  logs->addLog(vemo::String(vemo::null), recorder.get());
  av_log(nullptr, AV_LOG_WARNING, "zeb2 message %d\n", 7);
  av_log(nullptr, AV_LOG_DEBUG, "zeb2 chatter\n");
  // The recorder is taken out and the threshold restored before the expectation, so a mismatch
  // leaves nothing behind for later tests.
  logs->removeLog(vemo::String(vemo::null), recorder.get());
  logs->setLevel(threshold);
  // Exactly one entry may arrive. It carries level 0 and not libavutil's own number for a warning,
  // its arguments are filled in and the line break at its end is gone.
  EXPECT_EQ(recorder->entries, std::vector<std::string>{"0 swresample: zeb2 message 7"})
      << "instead of standard error, and without the library's debug output";
}

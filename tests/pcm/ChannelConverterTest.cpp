/*
 * Checks the mixing of 16-bit samples and the conversion between channel layouts. The mixing tests
 * call mixSample directly on a few values, covering soft clipping, plain addition and scaling. The
 * conversion tests ask a CSampleRateConverter for the converter of a channel pair and an optional
 * acmod, then run it through runConversion, which builds two interleaved input frames, gives each
 * destination channel its own block and checks for writes past the end. Small ramp values show
 * which channels reach which output, and values near full scale show the order of mixing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vemo/CException.h"
#include "zeb2/samplerateconverter/CChannelConverter.h"

using zeb2::samplerateconverter::CSampleRateConverter;
typedef CSampleRateConverter::CChannelConverter CChannelConverter;

namespace {

// One call of mixSample on a single sample: destination is the value before the call, expected the
// value after it.
struct MixCase {
  const char* what;
  short destination;
  short source;
  bool scale;
  short expected;
};

// Samples of equal sign lose a share of their product: 16384 + 16384 - 16384 * 16384 / 32768 =
// 24576. Opposite signs can't overflow and add plainly. Scaling multiplies the source by about
// 0.7071 and cuts the fraction, so -100 becomes -70 and not -71.
const MixCase mixCases[] = {
    {"two positive full-scale samples stay at full scale", 32767, 32767, false, 32767},
    {"two negative full-scale samples stay at full scale", -32768, -32768, false, -32768},
    {"two half-scale samples soft-clip to 24576", 16384, 16384, false, 24576},
    {"small samples add", 1, 1, false, 2},
    {"opposite signs add plainly", -1000, 1000, false, 0},
    {"full scale of opposite signs adds plainly", 32767, -32768, false, -1},
    {"a zero destination takes the source", 0, -12345, false, -12345},
    {"scaling 10000 gives 7071", 0, 10000, true, 7071},
    {"scaling -100 truncates toward zero to -70", 0, -100, true, -70},
    {"a scaled full-scale sample into full scale stays in range", 32767, 32767, true, 32767},
    {"a scaled negative full-scale sample into full scale stays in range", -32768, -32768, true,
     -32768},
};

TEST(MixSampleTest, MixesWithSoftClipping) {
  for (const MixCase& c : mixCases) {
    // mixSample writes its result in place, so it works on a copy of the table's constant value.
    short destination = c.destination;
    CChannelConverter::mixSample(&destination, &c.source, 1, c.scale);
    EXPECT_EQ(c.expected, destination) << c.what;
  }
}

// Each position needs a different rule, soft clipping, same-sign addition and cancellation, so a
// result carried over from a neighbour or a count cut short would show.
TEST(MixSampleTest, MixesEverySampleOfTheCount) {
  short destination[3] = {16384, 1, -1000};
  const short source[3] = {16384, 1, 1000};
  CChannelConverter::mixSample(destination, source, 3, false);
  EXPECT_EQ(24576, destination[0]);
  EXPECT_EQ(2, destination[1]);
  EXPECT_EQ(0, destination[2]);
}

// Source channel c carries 10 x (c + 1) in the first frame and its negation in the
// second, small enough that the soft-clipping term vanishes: mixes are plain sums and
// k scales 30, 40, 50, 60, 70, 80 to 21, 28, 35, 42, 49, 56.
struct ConversionCase {
  const char* what;
  int sourceChannels;
  int destinationChannels;
  // The acmod asked for, -1 for none.
  int acmod;
  // The acmod the found converter reports. It is -1 for a default row, also when the acmod asked
  // for has no row of its own, as with 3 -> 6 and acmod 7.
  int chosenAcmod;
  std::vector<short> firstFrame;  // empty: the ramp above
  std::vector<short> expected;    // destination samples of the first frame
};

// Six-channel frames hold left, right, centre, low-frequency, left and right surround, so 6 -> 2
// gives 10 + 21 + 35 = 66 and 20 + 21 + 42 = 83. Near full scale the order shows: 3 -> 1 expects
// 23748 - 13699 = 10049, then 10049 - 27257 = -17208, whereas mixing the right channel before the
// centre would soft-clip to about -15742. In 3 -> 2 the centre -24476 is first scaled to -17307,
// and 27370 - 17307 = 10063.
const ConversionCase conversionCases[] = {
    {"1 -> 1 copies", 1, 1, -1, -1, {}, {10}},
    {"1 -> 2 duplicates", 1, 2, -1, -1, {}, {10, 10}},
    {"1 -> 3 puts mono on the centre only", 1, 3, -1, -1, {}, {0, 0, 10}},
    {"1 -> 6 puts mono on the centre only", 1, 6, -1, -1, {}, {0, 0, 10, 0, 0, 0}},
    {"2 -> 1 mixes left and right", 2, 1, -1, -1, {}, {30}},
    {"2 -> 1 of two full-scale samples does not wrap", 2, 1, -1, -1, {32767, 32767}, {32767}},
    {"2 -> 2 copies", 2, 2, -1, -1, {}, {10, 20}},
    {"2 -> 3 leaves the centre silent", 2, 3, -1, -1, {}, {10, 20, 0}},
    {"2 -> 6 leaves all but the fronts silent", 2, 6, -1, -1, {}, {10, 20, 0, 0, 0, 0}},
    {"3 -> 1 mixes all three", 3, 1, -1, -1, {}, {60}},
    {"3 -> 2 adds the scaled centre to both sides", 3, 2, -1, -1, {}, {31, 41}},
    {"3 -> 3 copies", 3, 3, -1, -1, {}, {10, 20, 30}},
    {"3 -> 6 with acmod 4 doubles the surround", 3, 6, 4, 4, {}, {10, 20, 0, 0, 30, 30}},
    {"3 -> 6 keeps the centre by default", 3, 6, -1, -1, {}, {10, 20, 30, 0, 0, 0}},
    {"3 -> 6 with acmod 7 falls back to the default", 3, 6, 7, -1, {}, {10, 20, 30, 0, 0, 0}},
    {"4 -> 2 with acmod 5 adds scaled centre and surround", 4, 2, 5, 5, {}, {59, 69}},
    {"4 -> 2 adds the scaled surrounds by default", 4, 2, -1, -1, {}, {31, 48}},
    {"4 -> 4 copies", 4, 4, -1, -1, {}, {10, 20, 30, 40}},
    {"4 -> 6 uses the 2/2 layout by default", 4, 6, -1, -1, {}, {10, 20, 0, 0, 30, 40}},
    {"4 -> 6 with acmod 6 uses the default 2/2 layout", 4, 6, 6, -1, {}, {10, 20, 0, 0, 30, 40}},
    {"4 -> 6 with acmod 5 keeps the centre and doubles the surround",
     4,
     6,
     5,
     5,
     {},
     {10, 20, 30, 0, 40, 40}},
    {"5 -> 2 adds scaled centre and surrounds", 5, 2, -1, -1, {}, {59, 76}},
    {"5 -> 6 leaves the low-frequency channel silent", 5, 6, -1, -1, {}, {10, 20, 30, 0, 40, 50}},
    {"6 -> 1 mixes all but the low-frequency channel", 6, 1, -1, -1, {}, {170}},
    {"6 -> 1 ignores a signal on the low-frequency channel",
     6,
     1,
     -1,
     -1,
     {0, 0, 0, 1000, 0, 0},
     {0}},
    {"6 -> 2 adds scaled centre and surrounds", 6, 2, -1, -1, {}, {66, 83}},
    {"6 -> 3 adds the scaled surrounds to the fronts", 6, 3, -1, -1, {}, {45, 62, 30}},
    {"6 -> 6 copies", 6, 6, -1, -1, {}, {10, 20, 30, 40, 50, 60}},
    {"8 -> 2 mixes as 6 -> 2", 8, 2, -1, -1, {}, {66, 83}},
    {"8 -> 6 adds the scaled extra surrounds", 8, 6, -1, -1, {}, {10, 20, 30, 40, 99, 116}},
    // Near full scale with mixed signs the soft clipping makes each mix depend on what was
    // mixed before it, so these pin the order of the steps (and scaling before mixing).
    {"3 -> 1 near full scale", 3, 1, -1, -1, {23748, -27257, -13699}, {-17208}},
    {"3 -> 2 near full scale", 3, 2, -1, -1, {-15709, 27370, -24476}, {-24720, 10063}},
    {"4 -> 2 with acmod 5 near full scale",
     4,
     2,
     5,
     5,
     {-30806, -12429, -25374, 17966},
     {-19178, -10863}},
    {"5 -> 2 near full scale",
     5,
     2,
     -1,
     -1,
     {17229, -16547, 16151, -12058, -18863},
     {14119, -16379}},
    {"6 -> 1 near full scale",
     6,
     1,
     -1,
     -1,
     {-17434, -21479, 18517, -17952, -24557, 12706},
     {-16962}},
    {"6 -> 2 near full scale",
     6,
     2,
     -1,
     -1,
     {25247, -29991, 23999, 30956, -26838, -17928},
     {10165, -20662}},
    {"6 -> 3 near full scale",
     6,
     3,
     -1,
     -1,
     {-15900, -27145, 28793, 29193, 27166, -31325},
     {3309, -30946, 28793}},
    {"8 -> 6 near full scale",
     8,
     6,
     -1,
     -1,
     {21694, -26187, -18831, 28806, 16856, 21033, -22238, 22032},
     {21694, -26187, -18831, 28806, 1132, 26612}},
};

// Distinct values make each channel recognisable in a sum: three channels give 10, 20, 30.
std::vector<short> rampFrame(int channels) {
  std::vector<short> frame;
  for (int c = 0; c < channels; ++c) frame.push_back(static_cast<short>(10 * (c + 1)));
  return frame;
}

// Runs the chosen converter over the case's two frames into blocks that end in a
// guard sample, which must stay untouched.
std::vector<std::vector<short>> runConversion(CChannelConverter& converter,
                                              const std::vector<short>& firstFrame, int frames) {
  const int sourceChannels = converter.getSourceChannels();
  std::vector<short> input;
  // Two frames are always supplied, however many are converted. firstFrame must hold one sample
  // for each source channel, or the frames would not line up with the stride used below.
  for (int frame = 0; frame < 2; ++frame) {
    for (short sample : firstFrame) input.push_back(frame == 0 ? sample : -sample);
  }
  const short guard = 12345;
  // One block per destination channel, one sample longer than the frames asked for. With 0 frames
  // the guard is the block's only sample.
  std::vector<std::vector<short>> output(converter.getDestinationChannels(),
                                         std::vector<short>(frames + 1, guard));
  CChannelConverter::SourcePointers source{};
  // Each source pointer starts at its channel's sample in the first frame; entries beyond the
  // channel count stay null.
  for (int c = 0; c < sourceChannels; ++c) source[c] = input.data() + c;
  CChannelConverter::DestinationPointers destination{};
  for (size_t i = 0; i < output.size(); ++i) destination[i] = output[i].data();
  // The source stride is in bytes, 2 for each 16-bit sample of a frame: 12 for six channels. The
  // destinations are separate blocks and not interleaved.
  converter.convert(frames, source, 2 * sourceChannels, destination);
  // The expectation doesn't abort, so the output is still returned for the caller's own checks.
  for (const std::vector<short>& channel : output) EXPECT_EQ(guard, channel[frames]);
  return output;
}

TEST(ChannelConverterTest, ConvertsByTheChosenRow) {
  // The stereo setup given here doesn't limit the lookup, which takes its own channel counts, so
  // one object serves the whole table.
  auto converters = vemo::make<CSampleRateConverter>(48000, 2, 2, 48000, 2, 2, nullptr);
  for (const ConversionCase& c : conversionCases) {
    SCOPED_TRACE(c.what);
    CChannelConverter& converter =
        converters->findChannelConverter(c.sourceChannels, c.destinationChannels, c.acmod);
    // These three confirm which row was picked before its output is judged, so a wrong choice can
    // be told from wrong mixing.
    EXPECT_EQ(c.sourceChannels, converter.getSourceChannels());
    EXPECT_EQ(c.destinationChannels, converter.getDestinationChannels());
    EXPECT_EQ(c.chosenAcmod, converter.getAcmod());
    const std::vector<short> firstFrame =
        c.firstFrame.empty() ? rampFrame(c.sourceChannels) : c.firstFrame;
    std::vector<std::vector<short>> output = runConversion(converter, firstFrame, 2);
    // Must be fatal, as the loop below indexes expected by the output's size.
    ASSERT_EQ(c.expected.size(), output.size());
    for (size_t i = 0; i < output.size(); ++i) {
      EXPECT_EQ(c.expected[i], output[i][0]) << "frame 0, channel " << i;
      // Every rule is odd-symmetric for samples as small as the ramp's.
      if (c.firstFrame.empty()) {
        // The second input frame is the first one negated, so 31 and 41 from 3 -> 2 must come back
        // as -31 and -41. This also proves that the converter steps by the stride.
        EXPECT_EQ(-c.expected[i], output[i][1]) << "frame 1, channel " << i;
      }
    }
  }
}

// The pairs cover copying, duplicating and several kinds of mixing. The returned blocks are
// ignored because runConversion itself checks the guard, which here sits at index 0.
TEST(ChannelConverterTest, ZeroFramesWriteNothing) {
  auto converters = vemo::make<CSampleRateConverter>(48000, 2, 2, 48000, 2, 2, nullptr);
  const int pairs[][2] = {{1, 1}, {1, 2}, {2, 1}, {6, 2}, {8, 6}};
  for (const auto& pair : pairs) {
    CChannelConverter& converter = converters->findChannelConverter(pair[0], pair[1], -1);
    runConversion(converter, rampFrame(pair[0]), 0);
  }
}

// The message must name the pair asked for. Seven source channels are refused although six and
// eight are served, so a missing pair isn't replaced by a near one.
TEST(ChannelConverterTest, PairsWithoutConverterThrowTheirText) {
  struct Case {
    int sourceChannels;
    int destinationChannels;
    const char* expected;
  };
  const Case cases[] = {
      {7, 2, "CSampleRateConverter: no suitable ChannelConversion found for 7 -> 2"},
      {2, 4, "CSampleRateConverter: no suitable ChannelConversion found for 2 -> 4"},
      {0, 2, "CSampleRateConverter: no suitable ChannelConversion found for 0 -> 2"},
      {3, 5, "CSampleRateConverter: no suitable ChannelConversion found for 3 -> 5"},
  };
  auto converters = vemo::make<CSampleRateConverter>(48000, 2, 2, 48000, 2, 2, nullptr);
  for (const Case& c : cases) {
    try {
      converters->findChannelConverter(c.sourceChannels, c.destinationChannels, -1);
      // Reached only when the lookup returns; the text names the case, as no trace is set here.
      ADD_FAILURE() << c.expected << ": nothing thrown";
    } catch (const vemo::CException& error) {
      // Compares the characters, where EXPECT_EQ would compare the two pointers.
      EXPECT_STREQ(c.expected, error.what());
    }
  }
}

}  // namespace

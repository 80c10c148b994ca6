// The measuring tools of the command-line host: PCM conversion, test signals, the
// alignment and SNR of two signals, and the progress bar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "ZebHostTestSupport.h"
#include "host/zebhost/CProgressBar.h"
#include "host/zebhost/CSignalMatch.h"
#include "host/zebhost/PcmSamples.h"

using namespace zeb2::zebhost;

TEST(PcmSamples, ConversionByWidth) {
  struct Case {
    const char* what;
    int bytesPerSample;
    std::vector<uint8_t> pcm;
    std::vector<float> samples;
  };
  // The values have exact forms in both directions, so the table is checked without a tolerance.
  // In 8 bits, 0xC0 is 192, and (192 - 128) / 128 = 0.5. In 16 bits, the bytes 00 40 are 0x4000,
  // and 16384 / 32768 = 0.5.
  const Case cases[] = {
      {"8-bit is unsigned around 128", 1, {0x80, 0x00, 0xC0}, {0.0f, -1.0f, 0.5f}},
      {"16-bit little-endian signed", 2, {0x00, 0x40, 0x00, 0x80}, {0.5f, -1.0f}},
      {"24-bit little-endian signed", 3, {0x00, 0x00, 0xC0}, {-0.5f}},
      {"32-bit little-endian signed", 4, {0x00, 0x00, 0x00, 0x40}, {0.5f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pcmToFloat(c.pcm.data(), c.pcm.size(), c.bytesPerSample), c.samples) << c.what;
    EXPECT_EQ(floatToPcm(c.samples, c.bytesPerSample), c.pcm) << c.what;
  }
  // Full scale clips to the largest sample instead of wrapping.
  EXPECT_EQ(floatToPcm({1.0f}, 2), (std::vector<uint8_t>{0xFF, 0x7F}));
  EXPECT_EQ(floatToPcm({1.0f}, 1), (std::vector<uint8_t>{0xFF}));
}

TEST(SignalMatch, FindsShiftsSwapsAndSilence) {
  const int rate = 16000;
  std::vector<float> stereo = makeTestSignal(rate, 2, 2.0, 0.3f);
  // Moves the signal later by whole frames, two samples each. The start is silent, the end falls
  // off and the length stays the same, so lag and length difference are tested apart.
  auto shifted = [&](int frames) {
    std::vector<float> out(stereo.size(), 0.0f);
    for (size_t i = 0; i + frames * 2 < stereo.size(); ++i) out[i + frames * 2] = stereo[i];
    return out;
  };
  auto swapped = [&]() {
    std::vector<float> out(stereo);
    for (size_t i = 0; i < out.size(); i += 2) std::swap(out[i], out[i + 1]);
    return out;
  };
  auto noisy = [&]() {
    std::vector<float> out(stereo);
    // Each channel gets a constant offset of its own sign, small enough to leave the best lag at
    // 0.
    for (size_t i = 0; i < out.size(); ++i) out[i] += (i % 2 ? 0.003f : -0.003f);
    return out;
  };
  std::vector<float> longer(stereo);
  longer.resize(stereo.size() + 20, 0.0f);
  struct Case {
    const char* what;
    std::vector<float> test;
    int lag;
    int64_t lengthDifference;
    double minSnr;
    double maxSnr;
  };
  // Identical signals have no noise at all, and the upper bound of 300 dB demands a finite figure
  // even then. The length difference counts frames, test minus reference: twenty extra samples are
  // 10, and an empty test against two seconds at 16 kHz gives -32000.
  const Case cases[] = {
      {"identical", stereo, 0, 0, 150.0, 300.0},
      {"shifted by 37 frames lines up at 37", shifted(37), 37, 0, 40.0, 300.0},
      {"swapped channels do not match", swapped(), 0, 0, -100.0, 3.0},
      {"a little noise gives a finite ratio", noisy(), 0, 0, 30.0, 45.0},
      {"ten frames longer", longer, 0, 10, 150.0, 300.0},
      {"an empty test matches nothing", {}, 0, -32000, -300.0, -100.0},
  };
  // One matcher serves all cases, so nothing from one comparison may influence the next. Its range
  // of 200 frames covers the shift of 37.
  CSignalMatch matcher(200);
  for (const Case& c : cases) {
    SignalMatch match = matcher.compare(stereo, c.test, 2);
    // Swapped channels line up nowhere; their lag means nothing.
    if (c.minSnr > 0) {
      EXPECT_EQ(match.lag, c.lag) << c.what;
    }
    EXPECT_EQ(match.lengthDifference, c.lengthDifference) << c.what;
    EXPECT_GE(match.snrDb, c.minSnr) << c.what;
    EXPECT_LE(match.snrDb, c.maxSnr) << c.what;
    EXPECT_EQ(match.channelSnrDb.size(), 2u) << c.what;
  }
}

TEST(SignalMatch, LongSignalsAreMeasuredBlockByBlockAsInOnePass) {
  // Three channels over blocks that end mid-signal: a block that lost its place in the
  // interleaving or dropped its last frames would change the figures.
  const int channels = 3;
  // Two full blocks and a partial third, so the sums must carry over block borders and include a
  // short end.
  const int64_t frames = CSignalMatch::kBlockFrames * 2 + 1234;
  const int lag = 7;
  std::vector<float> reference = makeTestSignal(48000, channels, double(frames) / 48000, 0.3f);
  std::vector<float> test(reference.size(), 0.0f);
  for (int64_t i = 0; i + lag < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      // Noise of a level of its own per channel.
      float noise = ((i * 7 + c) % 5 - 2) * 0.001f * (c + 1);
      test[(i + lag) * channels + c] = reference[i * channels + c] + noise;
    }
  }
  // Works out the expected figures in one plain pass over the frames both signals share at this
  // lag, leaving out the first seven of the test and the last seven of the reference.
  std::vector<double> signal(channels, 0.0), noise(channels, 0.0);
  for (int64_t i = 0; i + lag < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      double r = reference[i * channels + c], t = test[(i + lag) * channels + c];
      signal[c] += r * r;
      noise[c] += (r - t) * (r - t);
    }
  }
  SignalMatch match = CSignalMatch(50).compare(reference, test, channels);
  EXPECT_EQ(match.lag, lag);
  ASSERT_EQ(match.channelSnrDb.size(), size_t(channels));
  for (int c = 0; c < channels; ++c) {
    EXPECT_NEAR(match.channelSnrDb[c], 10.0 * std::log10(signal[c] / noise[c]), 1e-6) << c;
  }
}

TEST(SignalMatch, SilentReferenceChannelsAreMarked) {
  std::vector<float> reference = makeTestSignal(8000, 2, 1.0, 0.3f);
  // Odd positions belong to the second channel of the interleaved signal.
  for (size_t i = 1; i < reference.size(); i += 2) reference[i] = 0.0f;
  SignalMatch match = CSignalMatch(50).compare(reference, reference, 2);
  ASSERT_EQ(match.channelSnrDb.size(), 2u);
  // A channel without signal has no meaningful ratio, so it carries a marker. The worst figure has
  // to pass over it: the first channel is compared with itself and must reach 150 dB.
  EXPECT_EQ(match.channelSnrDb[1], SignalMatch::kSilentChannel);
  EXPECT_GE(match.worstSnrDb, 150.0);
}

TEST(ProgressBar, ShownOnlyForLongConversions) {
  struct Case {
    const char* what;
    double total;
    bool terminal;
    bool shown;
  };
  // A bar needs both a terminal and a length above kMinSeconds; the limit itself is still too
  // short.
  const Case cases[] = {
      {"two seconds: no bar", 2.0, true, false},
      {"exactly the limit: no bar", CProgressBar::kMinSeconds, true, false},
      {"a minute: a bar", 60.0, true, true},
      {"a minute into a file: no bar", 60.0, false, false},
  };
  zebhost_test::TempFolder folder(L"progress");
  for (const Case& c : cases) {
    std::wstring path = folder.file(L"bar.txt");
    {
      // Binary mode keeps the closing line feed as written; in text mode Windows would store a
      // carriage return before it and the comparison would fail.
      std::FILE* out = _wfopen(path.c_str(), L"wb");
      ASSERT_NE(out, nullptr);
      CProgressBar bar("decode", c.total, out, c.terminal);
      EXPECT_EQ(bar.isShown(), c.shown) << c.what;
      bar.update(c.total / 2);
      bar.update(c.total / 2);  // same percentage: not drawn again
      bar.finish();
      // Closing flushes what the bar wrote, so it must come before the file is read back.
      std::fclose(out);
    }
    std::vector<uint8_t> bytes = zebhost_test::readBytes(path);
    std::string text(bytes.begin(), bytes.end());
    // Each drawing starts with a carriage return so that it covers the previous one. The second
    // update at 50 percent adds nothing, and finish draws 100 percent and ends the line.
    std::string expected = c.shown ? "\r" + CProgressBar::line("decode", 50) + "\r" +
                                         CProgressBar::line("decode", 100) + "\n"
                                   : "";
    EXPECT_EQ(text, expected) << c.what;
  }
  // The bar is 40 cells wide, so 25 percent fills 10 of them.
  EXPECT_EQ(CProgressBar::line("x", 25), "x [##########..............................] 25%");
}

TEST(ProgressBar, AFileIsNoTerminal) {
  zebhost_test::TempFolder folder(L"progressfile");
  std::wstring path = folder.file(L"bar.txt");
  std::FILE* out = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(CProgressBar::isTerminal(out));
  {
    // Without the last argument the bar has to find out for itself whether the stream is a
    // terminal. Sixty seconds would be long enough for a bar, so the file is the reason none is
    // shown.
    CProgressBar bar("encode", 60.0, out);
    EXPECT_FALSE(bar.isShown());
    bar.update(30.0);
    bar.finish();
  }
  std::fclose(out);
  EXPECT_TRUE(zebhost_test::readBytes(path).empty());
}

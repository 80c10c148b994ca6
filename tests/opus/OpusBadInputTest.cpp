// Files that are not what they claim: cut short, damaged, empty or of another kind.
// Nothing may crash, hang or keep a block of the host's memory manager.
#include <gtest/gtest.h>

#include <random>

#include "OpusTestSupport.h"
#include "vemo/CException.h"

using namespace opustest;
using namespace zeb2;
using vemo::P;

namespace {

// A RIFF WAVE file of 16-bit mono PCM.
std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples, int rate) {
  std::vector<uint8_t> bytes;
  // Copies exactly four characters, so a shorter chunk name needs its padding, as in "fmt ".
  auto text = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
  // Appends the low byte first: 44100 is 0xAC44 and becomes 44 AC 00 00 with a count of 4.
  auto le = [&](uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
  };
  const uint32_t dataSize = uint32_t(samples.size() * 2);
  text("RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 8 + 16 for the format chunk and
  // 8 for the data header make 36.
  le(36 + dataSize, 4);
  text("WAVE");
  text("fmt ");
  // The format chunk has 16 bytes: PCM as format 1, one channel, the rate, bytes per second, 2
  // bytes per frame and 16 bits per sample.
  le(16, 4);
  le(1, 2);
  le(1, 2);
  le(rate, 4);
  le(rate * 2, 4);
  le(2, 2);
  le(16, 2);
  text("data");
  le(dataSize, 4);
  for (int16_t sample : samples) le(uint16_t(sample), 2);
  return bytes;
}

}  // namespace

class OpusBadInputTest : public PluginTest {
 protected:
  // Opens and reads the bytes as an Ogg Opus file: open may refuse it (logged), or the
  // reading ends with the end of the data or a read error.
  void expectHandled(const std::vector<uint8_t>& bytes, const std::string& what) {
    // The file is declared outside the inner scope, so it outlives the source that reads it.
    TempFile file;
    file.write(bytes);
    {
      P<common::IAudioSource> source = createSource(file.uri(), 48000, 2, 2);
      // A fatal assertion leaves only this helper, so the caller goes on with its next damaged
      // file.
      ASSERT_TRUE(source) << what;
      source->open();
      if (!source->isOpen()) {
        const bool refused = logContains("COpusSource: op_open_callbacks returned '") ||
                             logContains("COpusSource: op_pcm_total returned '");
        EXPECT_TRUE(refused) << what << "\n" << logText();
      } else {
        const Decoded decoded = readAll(source, 2000);
        // A normal end needs both signs: readAll saw a null result and the end-of-file error.
        const bool ended = decoded.endedWithNull && decoded.threwEOF;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        const bool failed = decoded.error.rfind("COpusSource: op_read returned '", 0) == 0;
        EXPECT_TRUE(ended || failed) << what << ": " << decoded.error;
      }
    }
    // Counted after the inner scope has released the source and the decoded data, so any block
    // still alive was leaked by the reading.
    EXPECT_EQ(m_host->memory()->getLiveBlocks(), 0) << what;
    // The host is shared by all calls within a test, so an old message could otherwise satisfy the
    // check for the next file.
    m_host->log()->clear();
  }

  // The writer's pages hold about a second each at its highest bitrate.
  std::vector<uint8_t> writersFile() {
    TempFile file;
    writeFile(file.uri(), toSampleSize(tones({440.0, 880.0}, 48000, 3 * 48000), 2), 48000, 2, 2,
              4800, 510000);
    const std::vector<uint8_t> bytes = file.read();
    // At least 5 pages means there is audio beyond the header pages for the cuts and flips to hit.
    // EXPECT is used because a fatal assertion cannot stand in a function that returns a value.
    EXPECT_GE(parseOgg(bytes).size(), 5u);
    return bytes;
  }

  // Small pages of 20 ms packets, made with the libraries directly.
  std::vector<uint8_t> smallPagesFile() {
    const std::vector<uint8_t> bytes = encodeOggOpus(tones({440.0, 880.0}, 48000, 48000), 2, 5);
    EXPECT_GE(parseOgg(bytes).size(), 5u);
    return bytes;
  }
};

TEST_F(OpusBadInputTest, EmptyFileIsRefusedAtOpen) {
  TempFile file;
  file.write({});
  P<common::IAudioSource> source = createSource(file.uri(), 48000, 2, 2);
  source->open();
  EXPECT_FALSE(source->isOpen());
  EXPECT_TRUE(logContains("COpusSource: op_open_callbacks returned '")) << logText();
  EXPECT_TRUE(logContains("COpusSource: " + file.uriText() + " closed"));
}

TEST_F(OpusBadInputTest, WavFileGivenAsOpus) {
  const std::vector<uint8_t> wav = wavFile(tones({440.0}, 44100, 44100), 44100);
  // First the general check, then a second open below that pins down the exact error text.
  expectHandled(wav, "a WAV file");
  TempFile file;
  file.write(wav);
  P<common::IAudioSource> source = createSource(file.uri(), 48000, 2, 2);
  source->open();
  EXPECT_FALSE(source->isOpen());
  EXPECT_TRUE(
      logContains("COpusSource: op_open_callbacks returned '-132' (The stream contained a "
                  "link that did not have any logical Opus streams in it.) for " +
                  file.uriText()))
      << logText();
}

TEST_F(OpusBadInputTest, TruncatedFiles) {
  for (const std::vector<uint8_t>& good : {writersFile(), smallPagesFile()}) {
    // The fixed cuts lie close together at the start, where the headers are. The loop adds about
    // 37 more from byte 1000 on, and the last cut drops a single byte. The step cannot be 0, as
    // the loop runs only for files longer than 1000 bytes.
    std::vector<size_t> cuts = {1, 4, 18, 27, 28, 40, 47, 80, 100, 500, 840, 900};
    for (size_t cut = 1000; cut < good.size(); cut += good.size() / 37) cuts.push_back(cut);
    cuts.push_back(good.size() - 1);
    for (size_t cut : cuts) {
      // A cut past the end would form an invalid iterator below.
      if (cut >= good.size()) continue;
      expectHandled(std::vector<uint8_t>(good.begin(), good.begin() + cut),
                    "cut at " + std::to_string(cut) + " of " + std::to_string(good.size()));
    }
  }
}

TEST_F(OpusBadInputTest, FilesWithFlippedBytes) {
  // The fixed seed repeats the same damage on each run with the same standard library, so a
  // reported variant can be reproduced.
  std::mt19937 random(20261227);
  std::uniform_int_distribution<int> flips(1, 4);
  // Starts at 1 because XOR with 0 would leave the byte unchanged.
  std::uniform_int_distribution<int> mask(1, 255);
  int variant = 0;
  for (const std::vector<uint8_t>& good : {writersFile(), smallPagesFile()}) {
    std::uniform_int_distribution<size_t> position(0, good.size() - 1);
    for (int count = 0; count < 150; ++count, ++variant) {
      std::vector<uint8_t> damaged = good;
      std::string what = "variant " + std::to_string(variant) + ":";
      // The number of flips is drawn once, in the loop's first part. The positions go into the
      // label of the case.
      for (int flip = flips(random); flip > 0; --flip) {
        const size_t at = position(random);
        damaged[at] ^= uint8_t(mask(random));
        what += " " + std::to_string(at);
      }
      expectHandled(damaged, what);
    }
  }
}

TEST_F(OpusBadInputTest, FlippedBytesInTheHeaders) {
  const std::vector<uint8_t> good = smallPagesFile();
  for (size_t at = 0; at < 120 && at < good.size(); ++at) {
    std::vector<uint8_t> damaged = good;
    // Inverts all eight bits, so the byte is sure to change: 0x4F becomes 0xB0.
    damaged[at] ^= 0xFF;
    expectHandled(damaged, "byte " + std::to_string(at));
  }
}

TEST_F(OpusBadInputTest, FileWithoutAudioIsRefusedForItsLength) {
  TempFile file;
  P<common::IAudioFormat> format = createFormat(file.uri(), 48000, 2, 2);
  // Opening and closing without writing leaves a file that opens as Opus but has no samples, so
  // the refusal comes from the length check and not from op_open_callbacks.
  format->open();
  format->close();
  P<common::IAudioSource> source = createSource(file.uri(), 48000, 2, 2);
  source->open();
  EXPECT_FALSE(source->isOpen());
  EXPECT_TRUE(
      logContains("COpusSource: op_pcm_total returned '0' (Unknown error) for " + file.uriText()))
      << logText();
}

// The Ogg Opus reader: creation, open and close, the end of the data and seeking.
#include <gtest/gtest.h>

#include <cmath>

#include "OpusTestSupport.h"
#include "host/SettingsRecords.h"
#include "host/TextConversion.h"
#include "vemo/CException.h"
#include "vemo/CURI.h"
#include "zeb2/common/CZEBEOFError.h"
#include "zeb2/common/CZEBError.h"

using namespace opustest;
using namespace zeb2;
using vemo::make;
using vemo::P;

namespace {

// Each test gets a freshly written two-second stereo file and drives a source on it through open,
// read, seek and close, judging it by its chunks, its state and the host's log. Reading or seeking
// needs an open source and throws otherwise. The end of the data is a state of its own: one null
// chunk, then an error on each further request, until a seek or a close clears it. A failed seek
// or a gap in the data is logged and reading goes on, while a missing file makes open throw.
const int kRate = 48000;

// Errors pass through to the caller, which lets tests tell a null chunk from a thrown end error.
P<audio::IAudioChunk> nextChunk(common::IAudioSource* source) {
  P<audio::IAudioChunk> chunk;
  source->getNextAudioChunk(chunk);
  return chunk;
}

// The end of the data as the host meets it: a null chunk, then the end error.
void expectEndOfData(common::IAudioSource* source) {
  P<audio::IAudioChunk> chunk;
  // The limit turns a source that never ends into a failure instead of a hang. Even at 20 ms a
  // chunk, two seconds take only 100 requests.
  for (int request = 0; request < 1000; ++request) {
    chunk = nextChunk(source);
    if (!chunk) break;
  }
  EXPECT_FALSE(chunk) << "the request that meets the end returns no chunk";
  EXPECT_TRUE(source->isEOF());
  // Asking twice shows that the end error is repeated and does not give way to another null chunk
  // or to data.
  for (int again = 0; again < 2; ++again) {
    try {
      nextChunk(source);
      ADD_FAILURE() << "no end error";
    } catch (const common::CZEBEOFError& error) {
      EXPECT_EQ(host::toUtf8(error.getDescription()), "COpusSource::getNextAudioChunk()");
    }
  }
}

}  // namespace

class OpusSourceTest : public PluginTest {
 protected:
  // The base class goes first because it provides the host used here. The log is cleared last, so
  // that tests counting entries do not see those of the writing.
  void SetUp() override {
    PluginTest::SetUp();
    // Two seconds of interleaved stereo: 96000 frames, 192000 samples, with a different tone in
    // each channel.
    m_original = tones({440.0, 700.0}, kRate, 2 * kRate);
    writeFile(m_file.uri(), toSampleSize(m_original, 2), kRate, 2, 2, 4800);
    m_host->log()->clear();
  }

  // Does not check that the open worked, because a refused rate leaves a valid but closed source.
  // Callers check isOpen() where it matters.
  P<common::IAudioSource> openSource(int rate = kRate, int channels = 2) {
    P<common::IAudioSource> source = createSource(m_file.uri(), rate, channels, 2);
    EXPECT_TRUE(source);
    if (source) source->open();
    return source;
  }

  TempFile m_file;
  std::vector<int16_t> m_original;
};

TEST_F(OpusSourceTest, CreationFollowsKindsAndCapability) {
  const common::AudioSourceSettings settings = host::makeSourceSettings(kRate, 2, 2);
  P<common::ISource> source;
  // The count is taken before the request, so questions from setting up the module do not disturb
  // the comparison.
  const int asked = m_host->getCapabilityQuestions();
  m_plugin->createSource(source, m_file.uri(), common::kKindFormat, 0, &settings);
  EXPECT_FALSE(source) << "format kind alone";
  EXPECT_EQ(m_host->getCapabilityQuestions(), asked) << "the host is not asked";
  // This time the kind is right, which leaves the host's refusal as the only reason for getting no
  // source.
  m_host->setCapabilityAnswer(false);
  m_plugin->createSource(source, m_file.uri(), common::kKindSource, 0, &settings);
  EXPECT_FALSE(source) << "capability refused";
}

TEST_F(OpusSourceTest, FixedAnswersInEveryState) {
  P<common::IAudioSource> source = createSource(m_file.uri(), kRate, 2, 2);
  ASSERT_TRUE(source);
  vemo::String name;
  source->getPluginName(name);
  EXPECT_EQ(host::toUtf8(name), "zeb2_opus");
  // State 0 is newly created, 1 is open and 2 is closed again.
  for (int state = 0; state < 3; ++state) {
    if (state == 1) source->open();
    if (state == 2) source->close();
    EXPECT_EQ(source->isOpen(), state == 1) << state;
    EXPECT_EQ(source->getPercent(), 100) << state;
    EXPECT_TRUE(source->isValid()) << state;
    // The pointer starts out filled, so a null afterwards proves that the call cleared it and did
    // not just leave it alone.
    P<vemo::IBase> info = make<vemo::CURI>();
    source->getInfoObject(info);
    EXPECT_FALSE(info) << state;
  }
  source->setValue(2.5);
  EXPECT_EQ(source->getValue(), 2.5);
  P<vemo::IURI> uri;
  source->getURI(uri);
  EXPECT_EQ(host::toUtf8(uri->toASCIIString()), m_file.uriText());
}

TEST_F(OpusSourceTest, FormatAnswersAreTheWantedOnes) {
  struct Case {
    int channels;
    int layout;
  };
  // One channel answers layout 4 and two answer 3, while the counts 3 and 6 both answer 0.
  const Case cases[] = {{1, 4}, {2, 3}, {6, 0}, {3, 0}};
  for (const Case& c : cases) {
    // The source is never opened, and the file itself is 48 kHz 16-bit stereo, so the answers can
    // only come from the wanted format.
    P<common::IAudioSource> source = createSource(m_file.uri(), 22050, c.channels, 1);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->getChannelLayout(), c.layout) << c.channels;
    EXPECT_EQ(source->getChannels(), c.channels);
    EXPECT_EQ(source->getSampleRate(), 22050);
    EXPECT_EQ(source->getBytesPerSample(), 1);
  }
}

TEST_F(OpusSourceTest, OpenReportsTheDurationAndLogs) {
  P<common::IAudioSource> source = openSource();
  ASSERT_TRUE(source->isOpen());
  EXPECT_DOUBLE_EQ(source->getDuration(), 2.0) << "96000 samples";
  source->close();
  EXPECT_DOUBLE_EQ(source->getDuration(), 2.0) << "kept after close";
  const std::vector<std::string> expected = {
      "COpusSource: trying to open " + m_file.uriText(),
      "COpusSource: " + m_file.uriText() + " opened",
      "COpusSource: " + m_file.uriText() + " closed",
  };
  const auto entries = m_host->log()->entries();
  // Stops on a count mismatch, as the loop below indexes both lists by the expected size.
  ASSERT_EQ(entries.size(), expected.size()) << logText();
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].text, expected[i]);
    EXPECT_EQ(entries[i].level, 2);
  }
}

TEST_F(OpusSourceTest, AWantedRateBelowOneHertzIsRefusedAtOpen) {
  for (int rate : {0, -48000}) {
    // Both rounds use the same file, so the closing entry of the first would satisfy the check in
    // the second.
    m_host->log()->clear();
    P<common::IAudioSource> source = openSource(rate);
    ASSERT_TRUE(source) << "building a source never fails";
    // The converter's exception stays inside open: it ends up in the log, and the source is closed
    // again.
    EXPECT_FALSE(source->isOpen()) << rate;
    EXPECT_TRUE(
        logContains("COpusSource: Exception 'CSampleRateConverter: sample rates must be at "
                    "least 1 Hz, not 48000 -> " +
                    std::to_string(rate) + "' for " + m_file.uriText()))
        << logText();
    EXPECT_TRUE(logContains("COpusSource: " + m_file.uriText() + " closed")) << logText();
  }
}

TEST_F(OpusSourceTest, ClosingAClosedSourceOnlyLogs) {
  P<common::IAudioSource> source = createSource(m_file.uri(), kRate, 2, 2);
  source->close();
  // The close is harmless on a source that was never opened, yet it still leaves its entry in the
  // log.
  EXPECT_FALSE(source->isOpen());
  EXPECT_TRUE(logContains("COpusSource: " + m_file.uriText() + " closed"));
}

TEST_F(OpusSourceTest, ReleasingAnOpenSourceClosesIt) {
  {
    // This is the last reference, so leaving the block destroys the source while it is still open.
    P<common::IAudioSource> source = openSource();
    ASSERT_TRUE(nextChunk(source));
    m_host->log()->clear();
  }
  const auto entries = m_host->log()->entries();
  ASSERT_EQ(entries.size(), 1u) << logText();
  EXPECT_EQ(entries[0].text, "COpusSource: " + m_file.uriText() + " closed");
  // The file is free again: the writer opens it without sharing.
  P<common::IAudioFormat> format = createFormat(m_file.uri(), kRate, 2, 2);
  format->open();
  EXPECT_TRUE(format->isOpen()) << logText();
  format->close();
}

TEST_F(OpusSourceTest, MissingFileThrowsFromOpen) {
  P<vemo::IURI> missing = make<vemo::CURI>(vemo::String("file:///C:/zeb2-no-such-file.opus"));
  P<common::IAudioSource> source = createSource(missing, kRate, 2, 2);
  ASSERT_TRUE(source);
  // Unlike a refused rate, a file that cannot be opened reaches the caller as an exception.
  EXPECT_THROW(source->open(), vemo::CException);
  EXPECT_FALSE(source->isOpen());
  EXPECT_TRUE(logContains("COpusSource: trying to open file:///C:/zeb2-no-such-file.opus"));
}

TEST_F(OpusSourceTest, DataOperationsOnAClosedSourceThrow) {
  P<common::IAudioSource> source = createSource(m_file.uri(), kRate, 2, 2);
  // The first round meets a source that was never opened, the second one that was opened and
  // closed. Both must refuse in the same way.
  for (int state = 0; state < 2; ++state) {
    EXPECT_THROW(nextChunk(source), common::CZEBError) << state;
    EXPECT_THROW(source->seek(1.0), common::CZEBError) << state;
    source->open();
    source->close();
  }
}

TEST_F(OpusSourceTest, EndOfDataIsANullChunkThenTheEndError) {
  P<common::IAudioSource> source = openSource();
  EXPECT_FALSE(source->isEOF());
  expectEndOfData(source);

  source->close();
  // The end belongs to one opening of the file, so the source can be reused from the start.
  EXPECT_FALSE(source->isEOF()) << "close clears the end";
  source->open();
  EXPECT_TRUE(nextChunk(source)) << "reading works again after a new open";
  expectEndOfData(source);
}

TEST_F(OpusSourceTest, EachRequestDecodesAtMost120Milliseconds) {
  P<common::IAudioSource> source = openSource();
  const Decoded decoded = readAll(source);
  EXPECT_TRUE(decoded.endedWithNull && decoded.threwEOF) << decoded.error;
  // 5760 frames are 120 ms at 48 kHz. With 2 channels of 2 bytes that makes 23040 bytes at most.
  for (int size : decoded.sizes) EXPECT_LE(size, 5760 * 2 * 2);
  // The original is counted in samples of two bytes, so its 192000 samples must come back as
  // 384000 bytes.
  EXPECT_EQ(decoded.bytes.size(), m_original.size() * 2);
}

TEST_F(OpusSourceTest, SeekContinuesFromTheTarget) {
  struct Case {
    const char* what;
    double seconds;
    double time;
  };
  // The target is cut to whole seconds towards zero, so 1.9 becomes 1 and both 0.5 and -0.5 become
  // 0.
  const Case cases[] = {
      {"one second", 1.0, 1.0},
      {"whole seconds: 1.9 goes to 1", 1.9, 1.0},
      {"below one second goes to the start", 0.5, 0.0},
      {"negative halves go to the start", -0.5, 0.0},
  };
  // The second rate puts a resampler behind the decoder, and chunk times must restart at the
  // target there too.
  for (int rate : {kRate, 44100}) {
    P<common::IAudioSource> source = openSource(rate);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(rate));
      // Reading first moves the position and fills the decoder, so leftovers would show up after
      // the seek.
      nextChunk(source);
      nextChunk(source);
      source->seek(c.seconds);
      P<audio::IAudioChunk> chunk = nextChunk(source);
      ASSERT_TRUE(chunk);
      EXPECT_DOUBLE_EQ(chunk->getTime(), c.time);
      // The original samples are at 48 kHz and can only be compared one to one at that rate.
      if (rate != kRate) continue;
      // Nothing decoded before the seek comes after it.
      const int16_t* samples = static_cast<const int16_t*>(chunk->getData());
      const std::vector<int16_t> got(samples, samples + chunk->getSize() / 2);
      // Turns seconds into an index of interleaved samples: 1.0 becomes frame 48000 and index
      // 96000.
      const int start = int(c.time * kRate) * 2;
      const std::vector<int16_t> expected(m_original.begin() + start,
                                          m_original.begin() + start + got.size());
      EXPECT_GT(snrDb(channelOf(expected, 2, 0), channelOf(got, 2, 0), 240), 15.0);
    }
  }
}

TEST_F(OpusSourceTest, SeekAfterTheEndReadsAgain) {
  P<common::IAudioSource> source = openSource();
  expectEndOfData(source);
  source->seek(1.0);
  EXPECT_FALSE(source->isEOF());
  const Decoded rest = readAll(source);
  EXPECT_TRUE(rest.endedWithNull && rest.threwEOF) << rest.error;
  // Bytes are compared with a sample count on purpose: one second of 16-bit stereo is 192000
  // bytes, and the whole original has 192000 samples.
  EXPECT_EQ(rest.bytes.size(), m_original.size()) << "the second second";
  ASSERT_FALSE(rest.times.empty());
  EXPECT_DOUBLE_EQ(rest.times[0], 1.0);
}

TEST_F(OpusSourceTest, FailedSeekIsLoggedAndChangesNothing) {
  P<common::IAudioSource> source = openSource();
  P<audio::IAudioChunk> first = nextChunk(source);
  // The file lasts only two seconds, so this target lies outside it. The call returns normally and
  // the failure shows in the log alone.
  source->seek(100.0);
  EXPECT_TRUE(
      logContains("COpusSource: op_pcm_seek returned '-131' (The stream was only partially "
                  "open, or the target was outside the valid range for the stream.) for " +
                  m_file.uriText()))
      << logText();
  P<audio::IAudioChunk> second = nextChunk(source);
  ASSERT_TRUE(second);
  // A stereo 16-bit frame takes 4 bytes, so this is the moment the first chunk ended. The failed
  // seek must not have moved the position or the clock.
  EXPECT_DOUBLE_EQ(second->getTime(), first->getSize() / 4 / double(kRate)) << "reading goes on";
}

TEST_F(OpusSourceTest, OpeningAnOpenSourceClosesItFirst) {
  P<common::IAudioSource> source = openSource();
  nextChunk(source);
  m_host->log()->clear();
  source->open();
  ASSERT_TRUE(source->isOpen());
  const auto entries = m_host->log()->entries();
  // Opening alone logs two entries. The third is the close of the old stream, which falls between
  // them.
  ASSERT_EQ(entries.size(), 3u) << logText();
  EXPECT_EQ(entries[1].text, "COpusSource: " + m_file.uriText() + " closed");
  P<audio::IAudioChunk> chunk = nextChunk(source);
  ASSERT_TRUE(chunk);
  EXPECT_DOUBLE_EQ(chunk->getTime(), 0.0) << "a new start";
}

TEST_F(OpusSourceTest, HolesAreLoggedAndReadPast) {
  // Drop one audio page from the middle of a file of small pages.
  TempFile holey;
  const std::vector<uint8_t> bytes = encodeOggOpus(m_original, 2, 77);
  const std::vector<OggPage> pages = parseOgg(bytes);
  // A file with this many pages has an audio page in the middle, clear of the header pages at the
  // front.
  ASSERT_GT(pages.size(), 8u);
  std::vector<uint8_t> cut;
  size_t offset = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    // Page boundaries: find each "OggS" capture pattern in order.
    size_t next = offset + 4;
    while (next + 4 <= bytes.size() &&
           std::string(bytes.begin() + next, bytes.begin() + next + 4) != "OggS")
      ++next;
    // Leaving out a page breaks the run of page sequence numbers, which is how the Ogg layer
    // notices the hole.
    if (i != pages.size() / 2)
      cut.insert(cut.end(), bytes.begin() + offset, bytes.begin() + std::min(next, bytes.size()));
    offset = next;
  }
  holey.write(cut);
  const Decoded decoded = decodeFile(holey.uri(), kRate, 2, 2);
  EXPECT_TRUE(decoded.endedWithNull && decoded.threwEOF) << decoded.error;
  EXPECT_TRUE(
      logContains("COpusSource: op_read returned '-3' (There was a hole in the data, and "
                  "some samples may have been skipped. Call this function again to "
                  "continue decoding past the hole.) for " +
                  holey.uriText()))
      << logText();
  // The undamaged file decodes to 384000 bytes, so the result must lie between half of that and
  // the whole.
  EXPECT_GT(decoded.bytes.size(), m_original.size()) << "most of the audio";
  EXPECT_LT(decoded.bytes.size(), m_original.size() * 2) << "without the dropped page";
}

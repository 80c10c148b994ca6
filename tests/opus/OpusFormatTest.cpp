// The Ogg Opus writer: creation, opening, the pages it writes and its failures.
#include <gtest/gtest.h>
#include <opus.h>

#include "OpusTestSupport.h"
#include "host/SettingsRecords.h"
#include "host/TextConversion.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CURI.h"
#include "zeb2/audio/CAudioChunk.h"
#include "zeb2/common/CZEBError.h"
#include "zeb2/opus/COpusFormat.h"

using namespace opustest;
using namespace zeb2;
using vemo::make;
using vemo::P;

namespace {

// 312 samples are 6.5 ms. Tests that encode at other rates read the value from the file's header
// instead of relying on this one.
const int kPreSkipAt48k = 312;  // libopus's lookahead at 48 kHz

int preSkipOf(const std::vector<OggPage>& pages) {
  const std::vector<uint8_t>& head = pages.at(0).packets.at(0);
  // The pre-skip is a little-endian 16-bit field at offset 10: the bytes 0x38 0x01 give 0x38 +
  // 0x100 = 312.
  return head[10] | head[11] << 8;
}

std::vector<const OggPage*> audioPages(const std::vector<OggPage>& pages) {
  std::vector<const OggPage*> audio;
  // The two header packets take a page each, so audio starts at index 2. The result points into
  // the caller's vector, which must stay alive and unchanged while the pointers are used.
  for (size_t i = 2; i < pages.size(); ++i) audio.push_back(&pages[i]);
  return audio;
}

int audioPacketCount(const std::vector<OggPage>& pages) {
  int count = 0;
  for (const OggPage* page : audioPages(pages)) count += int(page->packets.size());
  return count;
}

P<audio::IAudioChunk> chunkOf(const std::vector<uint8_t>& bytes) {
  // Every chunk carries the time 0.0, so tests that write several chunks cannot rely on chunk
  // times to order them.
  return make<audio::CAudioChunk>(0.0,
                                  make<vemo::CMemoryBlock>(int(bytes.size()), bytes.data()).get());
}

}  // namespace

class OpusFormatTest : public PluginTest {};

TEST_F(OpusFormatTest, CreationFollowsKindsAndCapability) {
  TempFile file;
  const common::AudioFormatSettings settings = host::makeFormatSettings(48000, 2, 2);
  P<common::IFormat> format;
  // The number of questions so far is kept because the host may have been asked before. Comparing
  // it after the call shows that an unsuitable kind is turned down without asking.
  const int asked = m_host->getCapabilityQuestions();
  m_plugin->createFormat(format, file.uri(), common::kKindSource, 0, &settings);
  EXPECT_FALSE(format) << "source kind alone";
  EXPECT_EQ(m_host->getCapabilityQuestions(), asked) << "the host is not asked";

  // Kind and settings are acceptable from here on, so the host's answer alone decides. A refusal
  // leaves the pointer empty and throws nothing.
  m_host->setCapabilityAnswer(false);
  m_plugin->createFormat(format, file.uri(), common::kKindFormat, 0, &settings);
  EXPECT_FALSE(format) << "capability refused";

  m_host->setCapabilityAnswer(true);
  m_plugin->createFormat(format, file.uri(), common::kKindFormat, 0, &settings);
  ASSERT_TRUE(format);
  vemo::String name;
  format->getPluginName(name);
  EXPECT_EQ(host::toUtf8(name), "zeb2_opus");
  EXPECT_TRUE(format->isValid());
  EXPECT_FALSE(format->isOpen());
  EXPECT_EQ(format->getValue64(1, 2), 0);
  P<vemo::IURI> uri;
  format->getURI(uri);
  EXPECT_EQ(host::toUtf8(uri->toASCIIString()), file.uriText());
}

TEST_F(OpusFormatTest, AnInputRateBelowOneHertzMakesNoFormat) {
  P<vemo::IURI> uri = make<vemo::CURI>(vemo::String("file:///C:/unused.opus"));
  EXPECT_FALSE(createFormat(uri, 0, 2, 2));
  EXPECT_FALSE(createFormat(uri, -1, 1, 2));
  // The limit lies between 0 and 1. A rate of 1 Hz is accepted although it is far below the
  // encoder's own rates.
  EXPECT_TRUE(createFormat(uri, 1, 1, 2)) << "the lowest rate there is";
}

TEST_F(OpusFormatTest, FormatReportsTheHostsInputFormat) {
  TempFile file;
  P<common::IAudioFormat> format = createFormat(file.uri(), 32000, 1, 3);
  ASSERT_TRUE(format);
  EXPECT_EQ(format->getSampleRate(), 32000) << "the input rate, not the encoder's";
  EXPECT_EQ(format->getChannels(), 1);
  EXPECT_EQ(format->getBytesPerSample(), 3);
}

TEST(OpusFormatRates, EncoderRateByInputRate) {
  struct Case {
    const char* what;
    int inputRate;
    int encoderRate;
  };
  // Opus encodes at 8, 12, 16, 24 or 48 kHz only. The rows pair each threshold with the value just
  // below it: 44100 still goes up to 48000, but 44099 drops to 24000 and 11999 to 8000. Zero falls
  // through to the lowest rate.
  const Case cases[] = {
      {"96 kHz", 96000, 48000},
      {"48 kHz", 48000, 48000},
      {"44.1 kHz", 44100, 48000},
      {"just below 44.1 kHz", 44099, 24000},
      {"32 kHz", 32000, 24000},
      {"24 kHz", 24000, 24000},
      {"just below 24 kHz", 23999, 16000},
      {"16 kHz", 16000, 16000},
      {"12 kHz", 12000, 12000},
      {"just below 12 kHz", 11999, 8000},
      {"8 kHz", 8000, 8000},
      {"zero", 0, 8000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(opus::COpusFormat::chooseEncoderRate(c.inputRate), c.encoderRate) << c.what;
  }
}

TEST(OpusFormatBitrate, ClampedAndAutomaticUntilSet) {
  P<host::CStandInHost> standIn = make<host::CStandInHost>();
  P<vemo::IURI> uri = make<vemo::CURI>(vemo::String("file:///C:/unused.opus"));
  {
    // The format lives in an inner scope so that its last reference is gone before the host's live
    // blocks are counted. Counting while it still existed could report blocks that are
    // legitimately in use.
    P<opus::COpusFormat> format =
        make<opus::COpusFormat>(standIn, vemo::String("zeb2_opus"), uri.get(), 48000, 2, 2);
    EXPECT_EQ(format->getBitrate(), OPUS_AUTO) << "never set: the encoder chooses";
    struct Case {
      const char* what;
      int value;
      int stored;
    };
    // Values outside 6000 to 510000 are moved to the nearer limit, not rejected: 1000 and -5
    // become 6000, 510001 becomes 510000. The rows run on one object, so each call must replace
    // what the one before it stored.
    const Case cases[] = {
        {"below the minimum", 1000, 6000},
        {"the minimum", 6000, 6000},
        {"negative", -5, 6000},
        {"one above the minimum", 6001, 6001},
        {"ordinary", 64000, 64000},
        {"the maximum", 510000, 510000},
        {"above the maximum", 510001, 510000},
    };
    for (const Case& c : cases) {
      format->setBitrate(c.value, 0, 0);
      EXPECT_EQ(format->getBitrate(), c.stored) << c.what;
    }
  }
  EXPECT_EQ(standIn->memory()->getLiveBlocks(), 0);
}

TEST_F(OpusFormatTest, HeadersStandOnPagesOfTheirOwn) {
  TempFile file;
  const int frames = 48000;
  writeFile(file.uri(), toSampleSize(tones({440.0, 660.0}, 48000, frames), 2), 48000, 2, 2, 4800);
  const std::vector<OggPage> pages = parseOgg(file.read());
  ASSERT_GE(pages.size(), 3u);
  EXPECT_TRUE(pages[0].bos);
  ASSERT_EQ(pages[0].packets.size(), 1u);
  // The 19 bytes are the fixed part of the identification header. With mapping family 0 no channel
  // mapping table follows.
  EXPECT_EQ(pages[0].packets[0].size(), 19u);
  EXPECT_EQ(std::string(pages[0].packets[0].begin(), pages[0].packets[0].begin() + 8), "OpusHead");
  EXPECT_EQ(pages[0].granule, 0);
  ASSERT_EQ(pages[1].packets.size(), 1u);
  // 764 is 3 * 255 - 1, the size to which the comment header is padded. It stays the same while
  // the contents, including the library's version text, take at most 252 bytes.
  EXPECT_EQ(pages[1].packets[0].size(), 764u);
  EXPECT_EQ(std::string(pages[1].packets[0].begin(), pages[1].packets[0].begin() + 8), "OpusTags");
  EXPECT_EQ(pages[1].granule, 0);
  EXPECT_EQ(preSkipOf(pages), kPreSkipAt48k);

  ASSERT_FALSE(pages[2].packets.empty());
  // The header packets have the numbers 0 and 1. A first audio packet with another number would
  // look like a gap to a reader.
  EXPECT_EQ(pages[2].packetNumbers[0], 2) << "audio packets are numbered from 2";
  // Starting from 0 also requires the first audio page to lie after the header pages, whose
  // granule is 0.
  int64_t previous = 0;
  int64_t number = 2;
  for (const OggPage* page : audioPages(pages)) {
    EXPECT_EQ(page->serial, pages[0].serial);
    EXPECT_GT(page->granule, previous);
    previous = page->granule;
    for (size_t p = 0; p < page->packets.size(); ++p) {
      EXPECT_EQ(page->packetNumbers[p], number++);
      // The length is asked for at 48 kHz, where 60 ms are always 2880 samples, whatever rate the
      // encoder ran at.
      EXPECT_EQ(opus_packet_get_nb_samples(page->packets[p].data(),
                                           opus_int32(page->packets[p].size()), 48000),
                2880)
          << "60 ms packets";
    }
  }
  EXPECT_TRUE(pages.back().eos);
  // 312 + 48000 = 48312 needs 17 packets, which hold 48960 samples. The last granule tells the
  // decoder to drop the remaining 648.
  EXPECT_EQ(pages.back().granule, kPreSkipAt48k + frames) << "the end trims the padding";
}

TEST_F(OpusFormatTest, EveryAudioPacketAdvancesTheGranuleBy2880) {
  struct Case {
    const char* what;
    int rate;
    int channels;
    int seconds;
  };
  // Granules count 48 kHz samples at every input rate. An 8 kHz packet has 480 samples, and 480 *
  // 6 = 2880. The streams last long enough for pages to fill up before the end.
  const Case cases[] = {
      {"stereo 48 kHz", 48000, 2, 8},
      {"mono 16 kHz", 16000, 1, 12},
      {"mono 8 kHz: 480 samples a packet, still 60 ms", 8000, 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFile file;
    const int frames = c.rate * c.seconds;
    writeFile(file.uri(),
              toSampleSize(tones(std::vector<double>(c.channels, 500.0), c.rate, frames), 2),
              c.rate, c.channels, 2, c.rate / 10);
    const std::vector<OggPage> pages = parseOgg(file.read());
    const std::vector<const OggPage*> audio = audioPages(pages);
    ASSERT_GE(audio.size(), 2u) << "pages that the stream's end does not flush";
    int64_t packets = 0;
    // The last page is left out because its granule is cut to the end of the audio and so need not
    // be a multiple of 2880.
    for (size_t i = 0; i + 1 < audio.size(); ++i) {
      packets += int64_t(audio[i]->packets.size());
      EXPECT_FALSE(audio[i]->eos) << "page " << i;
      // A page's granule is the end of the last packet completed on it, so the packets are added
      // before the comparison. With 50 packets so far it must be 144000.
      EXPECT_EQ(audio[i]->granule, 2880 * packets) << "page " << i;
    }
    packets += int64_t(audio.back()->packets.size());
    // The division rounds down and one more packet holds the rest. Eight seconds with a pre-skip
    // of 312 give 384312 / 2880 = 133, so 134 packets.
    EXPECT_EQ(packets, (preSkipOf(pages) + int64_t(c.seconds) * 48000) / 2880 + 1)
        << "packets cover the pre-skip and the audio";
  }
}

TEST_F(OpusFormatTest, LastPacketsCoverTheEncodersDelay) {
  struct Case {
    const char* what;
    int rate;
    int channels;
    int frames;
    int packets;
  };
  // The number of packets is (delay + frames at 48 kHz) / 2880, rounded down, plus one. With a
  // delay of 312, 2 * 2880 + 100 frames make 6172 and fit into 3 packets, while 3 * 2880 - 100
  // make 8852, more than the 8640 of three, so a fourth is needed to push out the end of the
  // audio.
  const Case cases[] = {
      {"empty: one packet of silence", 48000, 2, 0, 1},
      {"exactly one frame: the next one ends the stream", 48000, 2, 2880, 2},
      {"the rest leaves room for the delay", 48000, 1, 2 * 2880 + 100, 3},
      {"the rest leaves no room: one more frame", 48000, 1, 3 * 2880 - 100, 4},
      {"mono 8 kHz frames of 480 samples", 8000, 1, 480 * 5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFile file;
    writeFile(file.uri(),
              toSampleSize(tones(std::vector<double>(c.channels, 500.0), c.rate, c.frames), 2),
              c.rate, c.channels, 2, 4800);
    const std::vector<OggPage> pages = parseOgg(file.read());
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(audioPacketCount(pages), c.packets);
    EXPECT_TRUE(pages.back().eos);
    // The granule counts at 48 kHz, so the 2400 frames of the 8 kHz row become 14400 here.
    const int64_t frames48k = int64_t(c.frames) * 48000 / c.rate;
    EXPECT_EQ(pages.back().granule, preSkipOf(pages) + frames48k);
    if (c.frames > 0) {
      const Decoded decoded = decodeFile(file.uri(), 48000, c.channels, 2);
      // The decoded length equals the input length only if both the pre-skip at the start and the
      // padding at the end were dropped.
      EXPECT_EQ(int64_t(decoded.bytes.size() / (2 * c.channels)), frames48k);
    }
  }
}

TEST_F(OpusFormatTest, OpenAndCloseAreLogged) {
  TempFile file;
  P<common::IAudioFormat> format = createFormat(file.uri(), 48000, 1, 2);
  format->open();
  EXPECT_TRUE(format->isOpen());
  format->close();
  EXPECT_FALSE(format->isOpen());
  const auto entries = m_host->log()->entries();
  ASSERT_FALSE(entries.empty());
  // The attempt must be the first log entry, so that anything logged later in the opening can be
  // read as belonging to this URI.
  EXPECT_EQ(entries.front().text, "COpusFormat: trying to open " + file.uriText());
  EXPECT_EQ(entries.front().level, 2);
}

TEST_F(OpusFormatTest, ThreeChannelsLogTheCreateFailureAndStayClosed) {
  TempFile file;
  P<common::IAudioFormat> format = createFormat(file.uri(), 48000, 3, 2);
  // Creation does not check the channel count against the encoder. libopus takes one or two
  // channels, so three are refused only when open creates the encoder.
  ASSERT_TRUE(format);
  format->open();
  EXPECT_FALSE(format->isOpen());
  // The tab after the bracket is part of the text for code -1 and must stay, since the whole line
  // is compared.
  const std::string expected =
      "COpusFormat: opus_encoder_create returned '-1' (\tOne or more "
      "invalid/out of range arguments.) for " +
      file.uriText();
  bool found = false;
  for (const auto& entry : m_host->log()->entries()) {
    if (entry.text == expected) found = entry.level == 2;
  }
  EXPECT_TRUE(found) << logText();
  // Closing a format that never opened must pass without an exception.
  format->close();
}

TEST_F(OpusFormatTest, WritingToAClosedFormatThrowsAcrossTheModule) {
  TempFile file;
  P<common::IAudioFormat> format = createFormat(file.uri(), 48000, 2, 2);
  ASSERT_TRUE(format);
  // The first round writes to a format that was never opened, the second to one that was opened
  // and closed. Both must give the same error.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      format->writeAudioChunk(chunkOf(std::vector<uint8_t>(400, 0)));
      ADD_FAILURE() << "no error";
    } catch (const common::CZEBError& error) {
      EXPECT_EQ(host::toUtf8(error.getDescription()),
                "COGGFormat: writeAudioChunk failed (format not open)");
      EXPECT_EQ(host::toUtf8(error.getName()), "CZEBError");
    }
    format->open();  // the second attempt writes after a close
    format->close();
  }
}

TEST_F(OpusFormatTest, OutputStreamFailuresAreLoggedAsExceptions) {
  struct Case {
    const char* what;
    const char* uri;
  };
  const Case cases[] = {
      {"missing folder", "file:///C:/zeb2-no-such-folder/x/out.opus"},
      {"scheme no factory handles", "nosuchscheme://host/out.opus"},
  };
  for (const Case& c : cases) {
    P<vemo::IURI> uri = make<vemo::CURI>(vemo::String(c.uri));
    P<common::IAudioFormat> format = createFormat(uri, 48000, 2, 2);
    ASSERT_TRUE(format) << c.what;
    format->open();
    EXPECT_FALSE(format->isOpen()) << c.what;
    bool logged = false;
    for (const auto& entry : m_host->log()->entries()) {
      // Exceptions are logged at level 0, unlike the encoder's refusal at level 2. The text
      // between the quotes comes from the stream layer, so only the start of the line and its end
      // with the URI are compared; rfind with position 0 tests for a prefix.
      if (entry.level == 0 && entry.text.rfind("COpusFormat: Exception '", 0) == 0 &&
          entry.text.find(std::string("' for ") + host::toUtf8(uri->toASCIIString())) !=
              std::string::npos) {
        logged = true;
      }
    }
    EXPECT_TRUE(logged) << c.what << "\n" << logText();
    format->close();
  }
}

TEST_F(OpusFormatTest, ReopeningFinishesTheFirstFileAndStartsAnew) {
  TempFile first;
  const std::vector<uint8_t> pcm = toSampleSize(tones({440.0}, 48000, 10000), 2);
  P<common::IAudioFormat> format = createFormat(first.uri(), 48000, 1, 2);
  format->open();
  format->writeAudioChunk(chunkOf(pcm));
  format->open();  // an open format is closed first
  ASSERT_TRUE(format->isOpen());
  // The second stream is shorter on purpose, 7000 frames against 10000. If the first one were
  // continued, or its longer file left in place, the final granule and the decoded length would be
  // too large.
  format->writeAudioChunk(chunkOf(std::vector<uint8_t>(pcm.begin(), pcm.begin() + 2 * 7000)));
  format->close();
  const std::vector<OggPage> pages = parseOgg(first.read());
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(pages.back().granule, kPreSkipAt48k + 7000) << "the second stream alone";
  EXPECT_EQ(decodeFile(first.uri(), 48000, 1, 2).bytes.size(), 2u * 7000);
}

TEST_F(OpusFormatTest, BitrateNeverSetStillOpens) {
  TempFile file;
  P<common::IAudioFormat> format = createFormat(file.uri(), 44100, 2, 2);
  format->open();
  EXPECT_TRUE(format->isOpen()) << logText();
  // 44.1 kHz input is encoded at 48 kHz, so this stream passes through rate conversion on the way
  // in and again when it is decoded at 44.1 kHz.
  format->writeAudioChunk(chunkOf(toSampleSize(tones({440.0, 880.0}, 44100, 44100), 2)));
  format->close();
  // Two conversions must still give back exactly 44100 frames of 4 bytes.
  EXPECT_EQ(decodeFile(file.uri(), 44100, 2, 2).bytes.size(), 4u * 44100);
}

TEST_F(OpusFormatTest, ReleasingAnOpenFormatFinishesItsFile) {
  TempFile file;
  {
    // The pointer's scope ends without a call to close, so releasing the last reference has to
    // write the pending audio and the end of the stream.
    P<common::IAudioFormat> format = createFormat(file.uri(), 48000, 1, 2);
    format->open();
    format->writeAudioChunk(chunkOf(toSampleSize(tones({440.0}, 48000, 9000), 2)));
  }
  const std::vector<OggPage> pages = parseOgg(file.read());
  ASSERT_GE(pages.size(), 3u);
  EXPECT_TRUE(pages.back().eos);
  EXPECT_EQ(decodeFile(file.uri(), 48000, 1, 2).bytes.size(), 2u * 9000);
}

// The writer and the reader as a host drives them over whole files: long chunks,
// files joined into chains, and exact lengths at every rate.
#include <gtest/gtest.h>

#include <set>

#include "OpusTestSupport.h"
#include "host/CStandInHost.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CURI.h"
#include "zeb2/audio/CAudioChunk.h"
#include "zeb2/opus/COpusFormat.h"

using namespace opustest;
using namespace zeb2;
using vemo::make;
using vemo::P;

namespace {

// The frames a 48 kHz stream of n frames holds at the rate, as the reader delivers them.
int64_t framesAt(int64_t frames48k, int rate) { return (frames48k * rate + 24000) / 48000; }

int64_t frames48kOf(int64_t frames, int rate) { return (frames * 48000 + rate / 2) / rate; }

}  // namespace

class OpusWriterRoadTest : public PluginTest {};

// A host handing over ten seconds at a time must not have the encoding put off: after
// each chunk the packets written cover all but a fraction of a second of the input, so
// what is held back (and the memory it takes) stays bounded by one chunk.
TEST_F(OpusWriterRoadTest, LongChunksAreEncodedAsTheyArrive) {
  const int rate = 44100;
  const int chunkFrames = 10 * rate;
  const int chunks = 12;
  TempFile file;
  P<opus::COpusFormat> format =
      make<opus::COpusFormat>(m_host, vemo::String("zeb2_opus"), file.uri().get(), rate, 1, 2);
  format->setBitrate(32000, 0, 0);
  format->open();
  ASSERT_TRUE(format->isOpen()) << logText();
  const std::vector<int16_t> tenSeconds = tones({440.0}, rate, chunkFrames);
  for (int chunk = 1; chunk <= chunks; ++chunk) {
    P<vemo::IMemoryBlock> block = make<vemo::CMemoryBlock>(2 * chunkFrames);
    std::copy_n(reinterpret_cast<const uint8_t*>(tenSeconds.data()), 2 * chunkFrames,
                block->getData());
    format->writeAudioChunk(make<audio::CAudioChunk>(0.0, block.get()));
    const double encoded = format->getGranulePosition() / 48000.0;
    EXPECT_GT(encoded, 10.0 * chunk - 0.5) << "after chunk " << chunk;
  }
  EXPECT_LE(m_host->memory()->getLiveBlocks(), 1) << "at most the block the queue reads from";
  format->close();
  EXPECT_EQ(format->getGranulePosition(), 0);
  const Decoded decoded = decodeFile(file.uri(), rate, 1, 2);
  EXPECT_EQ(static_cast<int64_t>(decoded.bytes.size() / 2), int64_t(chunks) * chunkFrames);
}

// Every file gets a serial number of its own, so files written one after the other
// join into a chain whose links the reader plays in turn.
TEST_F(OpusWriterRoadTest, WrittenFilesJoinIntoAChainOfDistinctLinks) {
  struct Link {
    int rate;
    int channels;
    int frames;
  };
  const Link links[] = {{48000, 2, 30000}, {44100, 2, 22050}, {16000, 1, 8000}};
  std::vector<uint8_t> chain;
  std::set<int> serials;
  int64_t frames48k = 0;
  for (const Link& link : links) {
    TempFile file;
    std::vector<double> frequencies(link.channels, 440.0);
    writeFile(file.uri(), toSampleSize(tones(frequencies, link.rate, link.frames), 2), link.rate,
              link.channels, 2, 4410);
    const std::vector<uint8_t> bytes = file.read();
    for (const OggPage& page : parseOgg(bytes)) serials.insert(page.serial);
    chain.insert(chain.end(), bytes.begin(), bytes.end());
    frames48k += frames48kOf(link.frames, link.rate);
  }
  EXPECT_EQ(serials.size(), 3u) << "one serial number a file";

  TempFile joined;
  joined.write(chain);
  P<common::IAudioSource> source = createSource(joined.uri(), 48000, 2, 2);
  ASSERT_TRUE(source);
  source->open();
  ASSERT_TRUE(source->isOpen()) << logText();
  EXPECT_DOUBLE_EQ(source->getDuration(), frames48k / 48000.0);
  const Decoded decoded = readAll(source.get());
  source->close();
  EXPECT_TRUE(decoded.error.empty()) << decoded.error;
  EXPECT_EQ(static_cast<int64_t>(decoded.bytes.size() / 4), frames48k) << "every link whole";
}

// Whatever the rates, a source delivers the file's 48 kHz frames scaled to its rate and
// rounded, down to files of a single sample.
TEST_F(OpusWriterRoadTest, ReadsExactLengthsAtEveryRate) {
  const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
  const int lengths[] = {1, 2, 3, 479, 961, 4411};
  for (int writeRate : rates) {
    for (int frames : lengths) {
      SCOPED_TRACE(testing::Message() << frames << " frames at " << writeRate << " Hz");
      TempFile file;
      writeFile(file.uri(), toSampleSize(tones({1000.0}, writeRate, frames), 2), writeRate, 1, 2,
                1000);
      const int64_t stored = frames48kOf(frames, writeRate);
      for (int readRate : {writeRate, 44100}) {
        const Decoded decoded = decodeFile(file.uri(), readRate, 1, 2);
        EXPECT_EQ(static_cast<int64_t>(decoded.bytes.size() / 2), framesAt(stored, readRate))
            << "read at " << readRate << " Hz";
      }
    }
  }
}

// After a seek the source delivers the rest of the file, exactly, at any rate.
TEST_F(OpusWriterRoadTest, SeeksThenDeliversTheRestExactly) {
  TempFile file;
  const int frames = 3 * 48000 + 777;
  writeFile(file.uri(), toSampleSize(tones({440.0, 660.0}, 48000, frames), 2), 48000, 2, 2, 4800);
  for (int rate : {8000, 22050, 44100, 48000}) {
    P<common::IAudioSource> source = createSource(file.uri(), rate, 2, 2);
    ASSERT_TRUE(source);
    source->open();
    ASSERT_TRUE(source->isOpen());
    source->seek(2.0);
    const Decoded decoded = readAll(source.get());
    source->close();
    EXPECT_EQ(static_cast<int64_t>(decoded.bytes.size() / 4), framesAt(frames - 2 * 48000, rate))
        << rate << " Hz";
  }
}

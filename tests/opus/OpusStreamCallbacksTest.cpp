// The reader's stream callbacks, in-process: whatever the stream raises becomes a
// failure code for libopusfile, and a failing read reaches the host as an error.
#include <gtest/gtest.h>

#include <cstdio>

#include "OpusTestSupport.h"
#include "host/CStandInHost.h"
#include "host/TextConversion.h"
#include "vemo/CError.h"
#include "vemo/CInstanceWrapperWeak.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CStreamFactory.h"
#include "vemo/CURI.h"
#include "vemo/IStreamManager.h"
#include "zeb2/common/CZEBError.h"
#include "zeb2/opus/COpusSource.h"

using namespace opustest;
using namespace zeb2;
using vemo::make;
using vemo::P;

namespace {

// A memory stream whose reads and seeks raise once it is told to fail.
class CBreakingStream : public vemo::CMemoryIOStream {
 public:
  explicit CBreakingStream(vemo::IMemoryBlock* block) : vemo::CMemoryIOStream(block) {}
  // There is no way back: once told, the stream keeps failing. Tests first let a source open
  // normally and break its stream afterwards.
  void breakDown() { m_broken = true; }

  // The check comes before the base class call, so a broken stream raises without moving its
  // position.
  int readSome(void* data, int length) override {
    throwIfBroken();
    return vemo::CMemoryIOStream::readSome(data, length);
  }
  void seek(int64_t position) override {
    throwIfBroken();
    vemo::CMemoryIOStream::seek(position);
  }
  int64_t getPosition() override {
    throwIfBroken();
    return vemo::CMemoryIOStream::getPosition();
  }

 private:
  void throwIfBroken() {
    if (m_broken) throw vemo::CError(vemo::String("the medium went away"));
  }
  bool m_broken = false;
};

// Serves "breaking:" URIs from one file's bytes.
class CBreakingStreamFactory : public vemo::CStreamFactory {
 public:
  explicit CBreakingStreamFactory(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
  // The stream handed out last, kept so that a test can break the very stream a source is reading.
  // Each new open replaces it.
  P<CBreakingStream> lastStream;

  // Each call copies the bytes into a new block, so streams share neither position nor failure
  // state. Other schemes get null.
  P<vemo::ISeekableInStream> tryOpenSeekableInStream(vemo::IURI* uri, int) override {
    if (!uri->isScheme(vemo::String("breaking"))) return nullptr;
    P<vemo::IMemoryBlock> block = make<vemo::CMemoryBlock>(int(m_bytes.size()), m_bytes.data());
    lastStream = make<CBreakingStream>(block.get());
    return lastStream;
  }
  // This and the overrides below offer nothing, so a "breaking:" URI can only be had as seekable
  // input.
  P<vemo::IInStream> tryOpenInStream(vemo::IURI*, int) override { return nullptr; }
  P<vemo::IResetableInStream> tryOpenResetableInStream(vemo::IURI*, int) override {
    return nullptr;
  }
  P<vemo::IOutStream> tryOpenOutStream(vemo::IURI*, int, int, bool) override { return nullptr; }
  P<vemo::IResetableOutStream> tryOpenResetableOutStream(vemo::IURI*, int, int, bool) override {
    return nullptr;
  }
  P<vemo::ISeekableOutStream> tryOpenSeekableOutStream(vemo::IURI*, int, int, bool) override {
    return nullptr;
  }
  P<vemo::IIOStream> tryOpenIOStream(vemo::IURI*, int, int, bool) override { return nullptr; }
  P<vemo::IResetableIOStream> tryOpenResetableIOStream(vemo::IURI*, int, int, bool) override {
    return nullptr;
  }
  P<vemo::ISeekableIOStream> tryOpenSeekableIOStream(vemo::IURI*, int, int, bool) override {
    return nullptr;
  }

 private:
  std::vector<uint8_t> m_bytes;
};

// Builds COpusSource directly instead of going through the module, which gives tests its static
// callbacks and the stream beneath it.
class OpusStreamCallbacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_factory =
        make<CBreakingStreamFactory>(encodeOggOpus(tones({440.0, 660.0}, 48000, 96000), 2, 9));
    // The stream manager is shared by the whole process, so TearDown has to take the factory out
    // again or later tests would still find it.
    vemo::getStreamManager()->registerFactory(m_factory.get());
    m_host = make<host::CStandInHost>();
  }
  // Unregisters the factory before letting go of it, which also drops the last stream. The block
  // count comes at the end: the test's own chunks and sources are gone by then, so anything still
  // alive in the host's memory is a leak.
  void TearDown() override {
    vemo::getStreamManager()->unregisterFactory(m_factory.get());
    m_factory = nullptr;
    EXPECT_EQ(m_host->memory()->getLiveBlocks(), 0);
  }

  P<opus::COpusSource> openSource() {
    P<vemo::IURI> uri = make<vemo::CURI>(vemo::String("breaking:stream"));
    P<opus::COpusSource> source =
        make<opus::COpusSource>(m_host.get(), vemo::String("zeb2_opus"), uri.get(), 48000, 2, 2);
    source->open();
    EXPECT_TRUE(source->isOpen());
    return source;
  }

  P<CBreakingStreamFactory> m_factory;
  P<host::CStandInHost> m_host;
};

}  // namespace

TEST_F(OpusStreamCallbacksTest, CallbacksTurnErrorsIntoFailureCodes) {
  P<vemo::IMemoryBlock> block = make<vemo::CMemoryBlock>(100);
  P<CBreakingStream> stream = make<CBreakingStream>(block.get());
  // libopusfile hands its callbacks an untyped pointer. This wrapper is what they expect behind it
  // and how they reach the stream.
  P<vemo::CInstanceWrapperWeak> handle = make<vemo::CInstanceWrapperWeak>(stream.get());
  unsigned char buffer[10];
  EXPECT_EQ(opus::COpusSource::readCallback(handle.get(), buffer, 10), 10);
  // The read above left the position at 10, so the 5 reported next can only come from this seek.
  EXPECT_EQ(opus::COpusSource::seekCallback(handle.get(), 5, SEEK_SET), 0);
  EXPECT_EQ(opus::COpusSource::tellCallback(handle.get()), 5);
  // 7 is none of SEEK_SET, SEEK_CUR and SEEK_END.
  EXPECT_EQ(opus::COpusSource::seekCallback(handle.get(), 0, 7), -1) << "unknown whence";
  // The block holds 100 bytes, so the stream refuses position 1000 and the callback reports that
  // as a failure.
  EXPECT_EQ(opus::COpusSource::seekCallback(handle.get(), 1000, SEEK_SET), -1) << "past the end";
  stream->breakDown();
  // From here the stream throws on each access. An exception must not travel through the C code of
  // libopusfile, so each callback has to return -1 instead.
  EXPECT_EQ(opus::COpusSource::readCallback(handle.get(), buffer, 10), -1);
  EXPECT_EQ(opus::COpusSource::seekCallback(handle.get(), 0, SEEK_SET), -1);
  EXPECT_EQ(opus::COpusSource::tellCallback(handle.get()), -1);
  // Closing does not touch the broken operations, so it succeeds and really closes the stream.
  EXPECT_EQ(opus::COpusSource::closeCallback(handle.get()), 0);
  EXPECT_TRUE(stream->isClosed());

  // A handle on something that is no stream.
  P<vemo::CInstanceWrapperWeak> notAStream = make<vemo::CInstanceWrapperWeak>(block.get());
  // The wrapped object is a memory block, so the callbacks must find out that it is no stream and
  // fail rather than use it as one.
  EXPECT_EQ(opus::COpusSource::readCallback(notAStream.get(), buffer, 10), -1);
  EXPECT_EQ(opus::COpusSource::seekCallback(notAStream.get(), 0, SEEK_SET), -1);
  EXPECT_EQ(opus::COpusSource::tellCallback(notAStream.get()), -1);
}

TEST_F(OpusStreamCallbacksTest, AFailingReadIsLoggedAndRaised) {
  P<opus::COpusSource> source = openSource();
  P<audio::IAudioChunk> chunk;
  source->getNextAudioChunk(chunk);
  ASSERT_TRUE(chunk);
  // Cleared here and after each later read, so that the check in the loop sees only what the
  // latest request delivered.
  chunk = nullptr;
  // The source opened and read normally up to here, so the failure strikes in the middle of
  // decoding.
  m_factory->lastStream->breakDown();
  const std::string expected =
      "COpusSource: op_read returned '-128' (An underlying read operation failed. This may signal "
      "a truncation attack from an <https:> source.) for breaking:stream";
  bool raised = false;
  // The decoder may still hold decoded audio; the read that needs the stream fails.
  for (int request = 0; request < 100 && !raised; ++request) {
    try {
      source->getNextAudioChunk(chunk);
      ASSERT_TRUE(chunk) << "no silence and no end in place of the failure";
      chunk = nullptr;
    } catch (const common::CZEBError& error) {
      // The host gets the same text in the exception as in the log.
      EXPECT_EQ(host::toUtf8(error.getDescription()), expected);
      raised = true;
    }
  }
  EXPECT_TRUE(raised);
  EXPECT_TRUE(m_host->log()->contains(expected));
  // A failed read must not pass for the end of the data, or a host would take a cut-off file for a
  // complete one.
  EXPECT_FALSE(source->isEOF());
  source->close();
}

TEST_F(OpusStreamCallbacksTest, AFailingSeekIsLoggedAndChangesNothing) {
  P<opus::COpusSource> source = openSource();
  m_factory->lastStream->breakDown();
  source->seek(1.0);
  // Only the start of the message is compared, which leaves open the code that libopusfile
  // returns.
  EXPECT_TRUE(m_host->log()->contains("COpusSource: op_pcm_seek returned '"));
  // A failed seek neither throws nor closes the source. That stays up to the caller, and closing
  // still works on the broken stream.
  EXPECT_TRUE(source->isOpen());
  source->close();
  EXPECT_FALSE(source->isOpen());
}

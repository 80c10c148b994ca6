/*
 * Exercises copying between streams with copyTo and copyFrom, and the errors streams raise. A
 * recording sink notes the length of each write and a slow source counts its polls, so the tests
 * see the steps of the copy loop as well as the bytes it delivers. A settable signal drives the
 * early stop, and unusable buffer sizes must fail before either stream changes. The last test pins
 * the texts, names and URIs of the error classes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vemo/CEndOfStreamError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/COutOfmemoryException.h"
#include "vemo/CStreamClosedError.h"
#include "vemo/CStreamError.h"
#include "vemo/CURI.h"
#include "vemo/IOutStream.h"
#include "vemo/ISignal.h"

using namespace vemo;

namespace {

// An output stream that records the length of every write.
class CRecordingOutStream : public CObject, public IOutStream {
 public:
  int64_t getPosition() override { return static_cast<int64_t>(bytes.size()); }
  int64_t getSize() override { return static_cast<int64_t>(bytes.size()); }
  bool isClosed() override { return false; }
  void close() override {}
  P<IURI> getURI() override { return nullptr; }
  void write(const void* data, int length) override {
    writes.push_back(length);
    bytes.append(static_cast<const char*>(data), length);
  }
  int writeSome(const void* data, int length) override {
    write(data, length);
    return length;
  }
  void flush() override {}

  std::vector<int> writes;
  std::string bytes;
};

// A source that has nothing to read for its first polls, then its bytes.
class CSlowInStream : public CObject, public IInStream {
 public:
  CSlowInStream(std::string data, int emptyReads) : m_data(data), m_emptyReads(emptyReads) {}
  int64_t getPosition() override { return m_position; }
  int64_t getSize() override { return static_cast<int64_t>(m_data.size()); }
  bool isClosed() override { return false; }
  void close() override {}
  P<IURI> getURI() override { return nullptr; }
  void readFully(void* data, int length) override { read(data, length); }
  // A result of 0 has two meanings: an empty poll, which leaves the position alone, or the end of
  // the data. Only isEOF tells them apart, so a copy loop that took 0 for the end would lose the
  // data.
  int read(void* data, int length) override {
    ++reads;
    if (m_emptyReads > 0) {
      --m_emptyReads;
      return 0;
    }
    // The smaller of the request and the rest, so the last piece may be short: 9 bytes read by
    // fours come as 4, 4 and 1.
    int n = std::min<int>(length, static_cast<int>(m_data.size()) - m_position);
    m_data.copy(static_cast<char*>(data), n, m_position);
    m_position += n;
    return n;
  }
  int readSome(void* data, int length) override { return read(data, length); }
  void skipFully(int) override {}
  int skip(int) override { return 0; }
  int skipSome(int) override { return 0; }
  bool isEOF() override { return m_position == static_cast<int>(m_data.size()); }

  int reads = 0;

 private:
  std::string m_data;
  int m_emptyReads;
  int m_position = 0;
};

// wait returns the current state at once instead of blocking, so a test cannot hang on an unset
// signal.
class CTestSignal : public CObject, public ISignal {
 public:
  void set() override { m_set = true; }
  void reset() override { m_set = false; }
  bool isSet() override { return m_set; }
  bool wait(int64_t) override { return m_set; }

 private:
  bool m_set = false;
};

// Byte i holds the low eight bits of i * 7, so neighbouring bytes differ and a shifted copy shows
// up.
P<CMemoryIOStream> streamOf(int size) {
  std::string bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
  return make<CMemoryIOStream>(make<CMemoryBlock>(size, bytes.data()));
}

TEST(StreamCopyTest, CopyToWritesBufferSizedPieces) {
  P<CMemoryIOStream> source = streamOf(2500);
  P<CRecordingOutStream> out = make<CRecordingOutStream>();
  // No buffer is passed, only its size, so the copy has to obtain 1024 bytes itself. 2500 bytes
  // then make two full pieces and a rest of 452.
  source->copyTo(out, nullptr, 1024, nullptr);
  EXPECT_EQ(out->writes, (std::vector<int>{1024, 1024, 452}));
  EXPECT_TRUE(source->isEOF());
  EXPECT_EQ(out->bytes.size(), 2500u);
  // 2499 * 7 is 17493, of which a byte keeps 85. Both sides are cast so that the sign of char
  // plays no part.
  EXPECT_EQ(static_cast<unsigned char>(out->bytes[2499]), static_cast<unsigned char>(2499 * 7));
}

TEST(StreamCopyTest, CopyToFromAnEmptyOrFinishedSource) {
  P<CRecordingOutStream> out = make<CRecordingOutStream>();
  streamOf(0)->copyTo(out, nullptr, 16, nullptr);
  P<CMemoryIOStream> finished = streamOf(10);
  finished->seek(10);
  finished->copyTo(out, nullptr, 16, nullptr);
  // Both copies went to the same sink, so this covers the empty source and the one moved to its
  // end: neither may cause even a write of zero bytes.
  EXPECT_TRUE(out->writes.empty());
}

TEST(StreamCopyTest, CopyToStopsAtASetSignal) {
  P<CTestSignal> stop = make<CTestSignal>();
  stop->set();
  P<CMemoryIOStream> source = streamOf(100);
  P<CRecordingOutStream> out = make<CRecordingOutStream>();
  source->copyTo(out, nullptr, 16, stop);
  EXPECT_TRUE(out->writes.empty());
  // The signal is looked at before the first read. Otherwise a piece would be taken from the
  // source and never reach the sink.
  EXPECT_EQ(source->getPosition(), 0);
}

TEST(StreamCopyTest, CopyFromWaitsForASlowSource) {
  P<CSlowInStream> source = make<CSlowInStream>("slow data", 3);
  P<CMemoryIOStream> target = make<CMemoryIOStream>();
  char buffer[4];
  target->copyFrom(source, buffer, sizeof(buffer), nullptr);
  const P<IMemoryBlock> block = target->getBlock();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->getData()), block->getSize()),
            "slow data");
  // Three empty polls, then 4, 4 and 1 bytes. There is no seventh read, because the loop ends on
  // isEOF and not on an empty result.
  EXPECT_EQ(source->reads, 3 + 3);
}

TEST(StreamCopyTest, CopyFromStopsAtASetSignal) {
  P<CTestSignal> stop = make<CTestSignal>();
  stop->set();
  P<CSlowInStream> source = make<CSlowInStream>("data", 0);
  P<CMemoryIOStream> target = make<CMemoryIOStream>();
  target->copyFrom(source, nullptr, 16, stop);
  EXPECT_EQ(source->reads, 0);
  EXPECT_EQ(target->getSize(), 0);
}

TEST(StreamCopyTest, BufferWithoutBytesIsRefusedInsteadOfLoopingForEver) {
  P<CMemoryIOStream> source = streamOf(10);
  P<CMemoryIOStream> target = make<CMemoryIOStream>();
  EXPECT_THROW(source->copyTo(target, nullptr, 0, nullptr), CInvalidArgError);
  EXPECT_THROW(target->copyFrom(source, nullptr, -1, nullptr), CInvalidArgError);
  // The size is checked before anything is read, so a refused call leaves the source where it was.
  EXPECT_EQ(source->getPosition(), 0);
}

// No 32-bit process has two contiguous gigabytes to spare for a working buffer.
TEST(StreamCopyTest, WorkingBufferThatCannotBeHadRaises) {
  // Still a positive int, so it passes the check for sizes without bytes and fails only when the
  // memory is requested.
  const int huge = 0x7FFFFFF0;
  P<CMemoryIOStream> source = streamOf(10);
  P<CMemoryIOStream> target = make<CMemoryIOStream>();
  EXPECT_THROW(source->copyTo(target, nullptr, huge, nullptr), COutOfmemoryException);
  EXPECT_THROW(target->copyFrom(source, nullptr, huge, nullptr), COutOfmemoryException);
  // The buffer is obtained before the first read, so the failure costs no data on either side.
  EXPECT_EQ(source->getPosition(), 0);
  EXPECT_EQ(target->getSize(), 0);
}

TEST(StreamErrorsTest, TextsNamesAndURIs) {
  CStreamClosedError closed;
  EXPECT_EQ(std::string(closed.what()), "The stream has been closed.");
  EXPECT_TRUE(closed.getURI().isNull());
  CEndOfStreamError end;
  EXPECT_EQ(std::string(end.what()), "Unexpected end of data stream.");
  CURI uri{String("file:///a/b.txt")};
  CEndOfStreamError withURI(&uri);
  EXPECT_EQ(std::string(withURI.what()), "Unexpected end of data stream (uri: 'file:///a/b.txt').");
  ASSERT_FALSE(withURI.getURI().isNull());
  // The error carries a URI object of its own, equal in value. An exception may outlive the scope
  // that raised it, and uri here is a local that a kept pointer would not survive.
  EXPECT_NE(withURI.getURI().get(), static_cast<IURI*>(&uri));
  EXPECT_TRUE(withURI.getURI()->equals(uri));
  // The placeholder %URI% in a message is replaced by the text of the URI.
  CStreamError plain(String("failed at %URI%"), &uri);
  EXPECT_EQ(std::string(plain.what()), "failed at file:///a/b.txt");
  const CException* errors[] = {&closed, &end, &withURI, &plain};
  // The different classes share one name, so getName cannot be used to tell these errors apart.
  for (const CException* e : errors) EXPECT_TRUE(e->getName().equals("Error"));
}

}  // namespace

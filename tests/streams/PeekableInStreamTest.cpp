/*
 * Tests a wrapper that lets callers look ahead in an input stream and then read the same bytes
 * again. Peeks move a cursor forward over buffered bytes; the next read, skip or search ends the
 * look-ahead in its own way, and a read starts again at the logical position. Searches look at a
 * limited window from the cursor and report an offset counted from there. The fixture keeps the
 * inner memory stream too, so a test can compare the states of the two.
 */
#include <gtest/gtest.h>

#include <string>

#include "vemo/CEndOfStreamError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CPeekableInStream.h"

using namespace vemo;

namespace {

// A signal that stays as the test set it.
class CFixedSignal : public CObject, public ISignal {
 public:
  explicit CFixedSignal(bool isSetNow) : m_set(isSetNow) {}
  void set() override { m_set = true; }
  void reset() override { m_set = false; }
  bool isSet() override { return m_set; }
  // Answers at once with the current state, so a test cannot hang on it.
  bool wait(int64_t) override { return m_set; }

 private:
  bool m_set;
};

// A search and the offset it reports.
struct FindCase {
  const char* what;
  const char* pattern;
  int maxBytes;
  // Counted from the cursor where the search starts; -1 means not found within maxBytes.
  int64_t expected;
};

P<IMemoryBlock> patternOf(const std::string& bytes) {
  return make<CMemoryBlock>(static_cast<int>(bytes.size()), bytes.data());
}

class PeekableInStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { over("ABCDEF"); }

  // Replaces both streams, so table rows that call it start with an empty look-ahead and position
  // 0.
  void over(const std::string& bytes) {
    P<CMemoryBlock> block = make<CMemoryBlock>(static_cast<int>(bytes.size()), bytes.data());
    inner = make<CMemoryIOStream>(block.get());
    stream = make<CPeekableInStream>(inner.get());
  }
  // The string is made at full length and then cut to the count returned, so a short result near
  // the end shows as a shorter text.
  std::string peek(int length) {
    std::string bytes(length, '\0');
    bytes.resize(stream->peek(&bytes[0], length));
    return bytes;
  }
  std::string read(int length) {
    std::string bytes(length, '\0');
    bytes.resize(stream->read(&bytes[0], length));
    return bytes;
  }
  int64_t find(const std::string& pattern, int maxBytes, ISignal* stop = nullptr) {
    // The pattern block is a temporary that lasts until the whole call has returned, so the raw
    // pointer stays valid during the search.
    return stream->find(patternOf(pattern).get(), maxBytes, stop);
  }

  P<CMemoryIOStream> inner;
  P<CPeekableInStream> stream;
};

}  // namespace

TEST_F(PeekableInStreamTest, SuccessivePeeksAddUpAndTheFirstReadRewinds) {
  EXPECT_EQ("AB", peek(2));
  EXPECT_EQ("CD", peek(2));
  // Two peeked pairs leave the cursor at 4, yet the read starts at A.
  EXPECT_EQ("ABC", read(3));
  EXPECT_EQ("DEF", read(10));
  EXPECT_TRUE(stream->isEOF());
}

TEST_F(PeekableInStreamTest, PeekAfterAReadStartsAtTheReadPosition) {
  EXPECT_EQ("A", read(1));
  EXPECT_EQ("BC", peek(2));
  // The rewind goes back to 1, where the last read ended, not to 0. B and C were peeked already
  // and D is new.
  EXPECT_EQ("BCD", read(3));
  EXPECT_EQ("EF", peek(5));
  // The cursor stands at the end, so there is nothing more to peek, but the two peeked bytes can
  // still be read below.
  EXPECT_EQ("", peek(5));
  EXPECT_EQ("EF", read(5));
}

TEST_F(PeekableInStreamTest, PositionsAfterPeekingAndReading) {
  peek(2);
  // The read position includes the peeked bytes, while the plain position counts only what has
  // been read.
  EXPECT_EQ(2, stream->getReadPosition());
  EXPECT_EQ(0, stream->getPosition());
  read(1);
  EXPECT_EQ(1, stream->getPosition());
  EXPECT_EQ(6, stream->getSize());
}

TEST_F(PeekableInStreamTest, ApplyPendingRewindBringsTheCursorBack) {
  peek(3);
  // Puts the cursor back without reading, so the next peek shows the first bytes again instead of
  // "DE".
  stream->applyPendingRewind();
  EXPECT_EQ(0, stream->getReadPosition());
  EXPECT_EQ("AB", peek(2));
}

TEST_F(PeekableInStreamTest, FindReportsTheOffsetAndKeepsThePosition) {
  // A match has to lie wholly inside the window: with three bytes, "ABC", only the first byte of
  // "CD" is seen, and the result is -1. A window larger than the data simply ends with the data.
  const FindCase cases[] = {
      {"pattern inside the window", "CD", 6, 2},
      {"pattern at the cursor", "AB", 6, 0},
      {"pattern at the very end", "EF", 6, 4},
      {"pattern that does not occur", "XY", 6, -1},
      {"pattern cut by the window's end", "CD", 3, -1},
      {"first byte occurs but the rest does not follow", "CE", 6, -1},
      {"window larger than the data", "F", 100, 5},
  };
  for (const FindCase& row : cases) {
    over("ABCDEF");
    EXPECT_EQ(row.expected, find(row.pattern, row.maxBytes)) << row.what;
    EXPECT_EQ(0, stream->getPosition()) << row.what;
    EXPECT_EQ("ABCDEF", read(10)) << row.what;
  }
}

TEST_F(PeekableInStreamTest, FindFindsALaterOccurrenceAfterAFalseStart) {
  over("ABACAD");
  // An A also stands at 0 and 2, followed by B and C, so the search has to go on after two partial
  // matches.
  EXPECT_EQ(4, find("AD", 6));
}

TEST_F(PeekableInStreamTest, FindStopsOnItsSignal) {
  P<CFixedSignal> stop = make<CFixedSignal>(true);
  over("ABACAD");
  // The first place is still looked at; after a miss the signal ends the search.
  EXPECT_EQ(0, find("AB", 6, stop.get()));
  EXPECT_EQ(-1, find("AD", 6, stop.get()));
  stop->reset();
  // The same stream is searched three times and still counts from 0, because a search leaves the
  // cursor where reading will resume.
  EXPECT_EQ(4, find("AD", 6, stop.get()));
}

TEST_F(PeekableInStreamTest, FindAfterAPeekSearchesFromTheCursor) {
  peek(2);
  // The two peeked bytes are passed over, so "CD" is at offset 0 from the cursor, though it lies
  // at 2 in the data. Reading afterwards still starts at A.
  EXPECT_EQ(0, find("CD", 4));
  EXPECT_EQ("ABCDEF", read(10));
}

TEST_F(PeekableInStreamTest, FindEndsThePendingRewindOnEveryPath) {
  const struct {
    const char* what;
    const char* pattern;
    int maxBytes;
  } cases[] = {
      {"window shorter than the pattern", "CDE", 2},
      {"empty pattern", "", 2},
      {"pattern found", "CD", 4},
      {"pattern not found", "XY", 4},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    over("ABCDEF");
    EXPECT_EQ("AB", peek(2));
    find(row.pattern, row.maxBytes);
    // Seeing "AB" again, not "CD", proves that the search put the cursor back to the start, also
    // where the pattern was empty or too long for the window.
    EXPECT_EQ("AB", peek(2));
    EXPECT_EQ(2, stream->getReadPosition());
    EXPECT_EQ("ABCDEF", read(10));
  }
}

// Every search reads its whole window ahead, whatever it finds and however short the
// window, so dropping the look-ahead afterwards always discards the same bytes.
TEST_F(PeekableInStreamTest, FindReadsItsWindowOnEveryPath) {
  const FindCase cases[] = {
      {"pattern found", "AB", 3, 0},
      {"pattern not found", "XY", 3, -1},
      {"window shorter than the pattern", "ABCD", 3, -1},
      {"empty pattern", "", 3, 0},
  };
  for (const FindCase& row : cases) {
    SCOPED_TRACE(row.what);
    over("ABCDEF");
    EXPECT_EQ(row.expected, find(row.pattern, row.maxBytes));
    EXPECT_EQ(0, stream->getPosition());
    // The window of three bytes was read ahead, so dropping it moves the position to 3, whether or
    // not the search found something.
    stream->dropPeekBuffer();
    EXPECT_EQ(3, stream->getPosition());
    EXPECT_EQ("DEF", read(10));
  }
  over("ABCDEF");
  // A window of 0 reads nothing ahead, so the drop that follows loses nothing.
  EXPECT_EQ(-1, find("AB", 0)) << "an empty window";
  stream->dropPeekBuffer();
  EXPECT_EQ("ABCDEF", read(10));
}

TEST_F(PeekableInStreamTest, SkipAfterPeekCountsFromTheReadPosition) {
  peek(2);
  // The skip starts at A, not behind the peeked bytes: it passes A to D, of which the first two
  // come from the buffer.
  EXPECT_EQ(4, stream->skip(4));
  EXPECT_EQ("EF", read(10));
}

TEST_F(PeekableInStreamTest, SkipFullyAndReadFullyCrossIntoTheInnerStream) {
  peek(2);
  // A and B are buffered and C comes from the inner stream, so one call has to draw on both.
  stream->skipFully(3);
  char bytes[2];
  stream->readFully(bytes, 2);
  EXPECT_EQ("DE", std::string(bytes, 2));
  // Only F is left, one byte short of the two asked for.
  EXPECT_THROW(stream->readFully(bytes, 2), CEndOfStreamError);
}

TEST_F(PeekableInStreamTest, ReadSomeAndSkipSomeUseTheBufferFirst) {
  peek(3);
  char bytes[2];
  EXPECT_EQ(2, stream->readSome(bytes, 2));
  EXPECT_EQ("AB", std::string(bytes, 2));
  // Just C is still buffered; the skip goes on through D and E in the same call.
  EXPECT_EQ(3, stream->skipSome(3));
  EXPECT_EQ("F", read(10));
}

TEST_F(PeekableInStreamTest, DropPeekBufferDiscardsThePeekedBytes) {
  peek(2);
  // The peeked A and B count as consumed from here on, so reading starts at C.
  stream->dropPeekBuffer();
  EXPECT_EQ("CDEF", read(10));
}

TEST_F(PeekableInStreamTest, PeekedBytesKeepTheStreamFromItsEnd) {
  peek(6);
  // The inner stream has been read to its end, but six bytes still wait in the buffer, so the
  // wrapper must not report its end before they are read.
  EXPECT_TRUE(inner->isEOF());
  EXPECT_FALSE(stream->isEOF());
  EXPECT_EQ("ABCDEF", read(6));
  EXPECT_TRUE(stream->isEOF());
}

TEST_F(PeekableInStreamTest, StatusComesFromTheInnerStream) {
  EXPECT_FALSE(stream->isClosed());
  EXPECT_TRUE(stream->getURI().isNull());
  // Closing the wrapper closes the inner stream with it, unlike the destruction of a data output
  // stream, which leaves its target open.
  stream->close();
  EXPECT_TRUE(inner->isClosed());
  EXPECT_TRUE(stream->isClosed());
}

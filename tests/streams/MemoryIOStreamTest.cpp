/*
 * Tests the stream that reads and writes a memory block, which the caller may supply and may share
 * between streams. Each stream keeps its own position, while size and contents belong to the
 * block, so a write through one stream shows in the other. Positions must lie between 0 and the
 * size, and a refused move leaves the stream where it was. Small helpers turn strings into streams
 * and blocks back into strings, so results can be compared as text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vemo/CCastError.h"
#include "vemo/CEndOfStreamError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CStreamClosedError.h"
#include "vemo/CURI.h"
#include "vemo/Cast.h"

using namespace vemo;

namespace {

// Uses the block's size, not its capacity and not a terminator, so zero bytes are kept and spare
// room is left out.
std::string bytesOf(IMemoryBlock* block) {
  return std::string(reinterpret_cast<const char*>(block->getData()), block->getSize());
}

// The new stream stands at 0, so a write without a seek overwrites the first bytes instead of
// appending.
P<CMemoryIOStream> streamOver(const std::string& bytes) {
  P<CMemoryBlock> block = make<CMemoryBlock>(static_cast<int>(bytes.size()), bytes.data());
  return make<CMemoryIOStream>(block);
}

// A marker of another stream class.
class CForeignMarker : public CObject, public IStreamMarker {
 public:
  void reserved() override {}
};

TEST(MemoryIOStreamTest, NewStreamIsEmpty) {
  P<CMemoryIOStream> stream = make<CMemoryIOStream>();
  char buffer[4];
  EXPECT_EQ(stream->getSize(), 0);
  EXPECT_TRUE(stream->isEOF());
  EXPECT_EQ(stream->read(buffer, 4), 0);
  EXPECT_TRUE(stream->getURI().isNull());
}

TEST(MemoryIOStreamTest, WriteThenReadBack) {
  P<CMemoryIOStream> stream = make<CMemoryIOStream>();
  stream->write("abc", 3);
  EXPECT_EQ(stream->getSize(), 3);
  EXPECT_EQ(stream->getPosition(), 3);
  EXPECT_TRUE(stream->isEOF());
  // After the write the position is at the end, where a read would return 0.
  stream->seek(0);
  char buffer[10] = {};
  EXPECT_EQ(stream->read(buffer, 10), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST(MemoryIOStreamTest, WritesGrowTheCallersBlock) {
  P<CMemoryBlock> block = make<CMemoryBlock>(5, "01234");
  P<CMemoryIOStream> stream = make<CMemoryIOStream>(block);
  stream->seek(4);
  // The first byte overwrites the '4' and the second lies past the end, so the caller's own block
  // grows from 5 to 6.
  stream->write("xy", 2);
  EXPECT_EQ(block->getSize(), 6);
  EXPECT_EQ(bytesOf(block), "0123xy");
}

TEST(MemoryIOStreamTest, ManySmallWritesGrow) {
  P<CMemoryIOStream> stream = make<CMemoryIOStream>();
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    // Neighbouring letters differ, so a byte lost or shifted while the block grows would show in
    // the comparison.
    char c = static_cast<char>('a' + i % 26);
    stream->write(&c, 1);
    expected += c;
  }
  EXPECT_EQ(bytesOf(stream->getBlock()), expected);
  EXPECT_GE(stream->getBlock()->getCapacity(), 1000);
}

TEST(MemoryIOStreamTest, WriteInsideOverwrites) {
  P<CMemoryIOStream> stream = streamOver("0123456789");
  stream->seek(1);
  stream->write("abcd", 4);
  // The write covers offsets 1 to 4, inside the ten bytes, so the size stays as it was.
  EXPECT_EQ(stream->getSize(), 10);
  EXPECT_EQ(bytesOf(stream->getBlock()), "0abcd56789");
}

// One move from a given start on a stream of ten bytes, with the position it must lead to.
struct SeekCase {
  const char* what;
  int64_t start;
  int kind;  // 0 seek, 1 seekFromEnd, 2 seekRelative
  int64_t value;
  int64_t position;  // -1: CInvalidArgError, position unchanged
};

// The end itself is a valid position, one further is not: 10 is accepted and 11 refused. The other
// two kinds obey the same limits on the resulting position: 10 - 2 = 8 is fine, while 10 + 1, 10 -
// 11 and 4 + 7 are out of range.
const SeekCase kSeekCases[] = {
    {"seek to the size", 0, 0, 10, 10},
    {"seek beyond the size", 3, 0, 11, -1},
    {"negative seek", 3, 0, -1, -1},
    {"from the end", 0, 1, -2, 8},
    {"past the end from the end", 0, 1, 1, -1},
    {"before the start from the end", 0, 1, -11, -1},
    {"relative back before the start", 0, 2, -1, -1},
    {"relative forward", 4, 2, 3, 7},
    {"relative beyond the end", 4, 2, 7, -1},
};

TEST(MemoryIOStreamTest, Seeking) {
  for (const SeekCase& c : kSeekCases) {
    SCOPED_TRACE(c.what);
    P<CMemoryIOStream> stream = streamOver("0123456789");
    stream->seek(c.start);
    // The move is wrapped in a lambda so the same code can run either inside the throw check or on
    // its own.
    auto move = [&] {
      if (c.kind == 0) stream->seek(c.value);
      if (c.kind == 1) stream->seekFromEnd(c.value);
      if (c.kind == 2) stream->seekRelative(c.value);
    };
    if (c.position < 0) {
      EXPECT_THROW(move(), CInvalidArgError);
      EXPECT_EQ(stream->getPosition(), c.start);
    } else {
      move();
      EXPECT_EQ(stream->getPosition(), c.position);
    }
  }
}

TEST(MemoryIOStreamTest, ReadFullyAndSkipFullyShortOfData) {
  P<CMemoryIOStream> stream = streamOver("0123456789");
  stream->seek(5);
  char buffer[8];
  try {
    // Only five bytes remain from position 5. They are consumed before the error comes, so the
    // position ends at 10.
    stream->readFully(buffer, 8);
    ADD_FAILURE() << "no error";
  } catch (const CEndOfStreamError& e) {
    EXPECT_EQ(std::string(e.what()), "Unexpected end of data stream.");
    EXPECT_TRUE(e.getURI().isNull());
  }
  EXPECT_EQ(stream->getPosition(), 10);
  stream->seek(5);
  // Differs from the disk stream, where skipping past the end succeeds; here the skip goes to the
  // end and then throws.
  EXPECT_THROW(stream->skipFully(8), CEndOfStreamError);
  EXPECT_EQ(stream->getPosition(), 10);
  stream->seek(2);
  EXPECT_EQ(stream->skip(3), 3);
  stream->skipFully(5);
  EXPECT_TRUE(stream->isEOF());
}

TEST(MemoryIOStreamTest, ClosedStreamAnswersStatusButRefusesData) {
  P<CMemoryIOStream> stream = streamOver("abc");
  stream->close();
  stream->close();
  char buffer[4];
  EXPECT_TRUE(stream->isClosed());
  // Size and position still answer after close, because the block is still there. The refused
  // write below must leave the size at 3.
  EXPECT_EQ(stream->getSize(), 3);
  EXPECT_EQ(stream->getPosition(), 0);
  EXPECT_THROW(stream->read(buffer, 1), CStreamClosedError);
  EXPECT_THROW(stream->flush(), CStreamClosedError);
  EXPECT_THROW(stream->write("x", 1), CStreamClosedError);
  EXPECT_THROW(stream->seek(0), CStreamClosedError);
  EXPECT_THROW(stream->createMarker(), CStreamClosedError);
  EXPECT_EQ(stream->getSize(), 3);
}

TEST(MemoryIOStreamTest, MarkersOfItsOwnClassOnly) {
  P<CMemoryIOStream> stream = streamOver("0123456789");
  stream->seek(6);
  P<IStreamMarker> marker = stream->createMarker();
  stream->seek(1);
  stream->reset(marker);
  EXPECT_EQ(stream->getPosition(), 6);

  P<CMemoryIOStream> other = streamOver("abcdefghij");
  // A marker is not tied to the stream that made it: another stream of the same class moves to the
  // same offset, 6, in its own data.
  other->reset(marker);
  EXPECT_EQ(other->getPosition(), 6);

  P<CForeignMarker> foreign = make<CForeignMarker>();
  stream->seek(2);
  EXPECT_THROW(stream->reset(foreign), CCastError);
  EXPECT_EQ(stream->getPosition(), 2);
}

TEST(MemoryIOStreamTest, MarkerBeyondAClearedBlock) {
  P<CMemoryIOStream> stream = streamOver("0123456789");
  stream->seek(6);
  P<IStreamMarker> marker = stream->createMarker();
  // Clearing empties the block and puts the position back to 0, so the marker at 6 now lies beyond
  // the size and is refused.
  stream->clear();
  EXPECT_EQ(stream->getSize(), 0);
  EXPECT_EQ(stream->getPosition(), 0);
  EXPECT_THROW(stream->reset(marker), CInvalidArgError);
}

TEST(MemoryIOStreamTest, TwoStreamsOverOneBlock) {
  P<CMemoryBlock> block = make<CMemoryBlock>();
  P<CMemoryIOStream> a = make<CMemoryIOStream>(block);
  P<CMemoryIOStream> b = make<CMemoryIOStream>(block);
  a->write("hello", 5);
  EXPECT_EQ(b->getSize(), 5);
  // Writing through the first stream moved only that stream's position, so the second reads the
  // data from the start.
  EXPECT_EQ(b->getPosition(), 0);
  char buffer[5];
  b->readFully(buffer, 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
}

TEST(MemoryIOStreamTest, UsableThroughEveryInterface) {
  P<CMemoryIOStream> stream = make<CMemoryIOStream>();
  EXPECT_NE(cast<ISeekableIOStream>(stream), nullptr);
  EXPECT_NE(cast<ISeekableInStream>(stream), nullptr);
  EXPECT_NE(cast<ISeekableOutStream>(stream), nullptr);
  EXPECT_NE(cast<ISeekableStream>(stream), nullptr);
  EXPECT_NE(cast<IResetableStream>(stream), nullptr);
  IOutStream* out = cast<IOutStream>(stream);
  out->write("ab", 2);
  // Each interface leads to the same object and the same position, so the second write continues
  // after the first and gives "abcd".
  IIOStream* io = cast<IIOStream>(stream);
  io->write("cd", 2);
  EXPECT_EQ(bytesOf(stream->getBlock()), "abcd");
}

TEST(MemoryIOStreamTest, KeepsACloneOfItsURI) {
  CURI uri{String("x:/a")};
  P<CMemoryIOStream> stream = make<CMemoryIOStream>(nullptr, &uri);
  P<IURI> kept = stream->getURI();
  ASSERT_FALSE(kept.isNull());
  // The cast makes both sides pointers to the same interface type, so the addresses can be
  // compared. They differ while the contents are equal, so the stream does not depend on the
  // caller's local object.
  EXPECT_NE(kept.get(), static_cast<IURI*>(&uri));
  EXPECT_TRUE(kept->equals(uri));
}

}  // namespace

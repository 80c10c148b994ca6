/*
 * Exercises a stream that works as a queue of memory blocks: writes and appended blocks go in at
 * the back, while reads and skips take bytes from the front. Appended blocks stay shared with
 * their owner, so the later tests shrink or grow them while they are queued and check that the
 * byte count stays right. A memory manager supplies the blocks for written data, and a failing one
 * shows what happens when it cannot.
 */
#include <gtest/gtest.h>

#include <string>

#include "vemo/CBufferedIOStream.h"
#include "vemo/CEndOfStreamError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryManager.h"

using namespace vemo;

namespace {

// A manager whose allocations can be made to fail, to watch write's failure path.
class CFailingMemoryManager : public CObject, public IMemoryManager {
 public:
  P<IMemoryBlock> allocate(int size) override {
    // The flag is looked at on each request, so a test can let the first writes pass and fail a
    // later one.
    if (failing) throw std::bad_alloc();
    return make<CMemoryBlock>(size);
  }
  void purge() override {}
  uint32_t getCachedSize() const override { return 0; }

  bool failing = false;
};

P<IMemoryBlock> blockOf(const std::string& bytes) {
  return make<CMemoryBlock>(static_cast<int>(bytes.size()), bytes.data());
}

class BufferedIOStreamTest : public ::testing::Test {
 protected:
  // The string is shortened to the count actually read, so asking for more than is queued shows
  // exactly what was there.
  std::string readString(int length) {
    std::string bytes(length, '\0');
    bytes.resize(stream->read(&bytes[0], length));
    return bytes;
  }

  // Members are destroyed in reverse order, so the manager's reference is declared before the
  // stream that is built with it. Each test gets a fresh pair.
  P<CMemoryManager> manager = make<CMemoryManager>();
  P<CBufferedIOStream> stream = make<CBufferedIOStream>(manager.get());
};

}  // namespace

TEST_F(BufferedIOStreamTest, NewStreamIsEmptyAndOpen) {
  EXPECT_EQ(0, stream->getSize());
  EXPECT_EQ(0, stream->getPosition());
  EXPECT_FALSE(stream->isClosed());
  // Empty is not the end: more may still be written while the stream is open.
  EXPECT_FALSE(stream->isEOF());
  EXPECT_TRUE(stream->getURI().isNull());
  EXPECT_EQ("", readString(4));
}

TEST_F(BufferedIOStreamTest, EmptyWritesAndBlocksChangeNothing) {
  stream->write("x", 0);
  // An empty block must not stand in the way of later data or be mistaken for queued bytes.
  stream->appendBlock(make<CMemoryBlock>().get());
  EXPECT_EQ(0, stream->getSize());
  EXPECT_EQ("", readString(4));
}

TEST_F(BufferedIOStreamTest, ReadFullySpansBlocksAndKeepsThePartlyReadOne) {
  stream->appendBlock(blockOf("abc").get());
  stream->appendBlock(blockOf("defgh").get());
  char bytes[6];
  // Takes all three bytes of the first block and three of the second, which keeps gh at the front.
  stream->readFully(bytes, 6);
  EXPECT_EQ("abcdef", std::string(bytes, 6));
  EXPECT_EQ(2, stream->getSize());
  EXPECT_EQ("gh", readString(10));
  EXPECT_EQ(0, stream->getSize());
}

TEST_F(BufferedIOStreamTest, AppendedBlocksAreSharedNotCopied) {
  P<IMemoryBlock> block = blockOf("abc");
  stream->appendBlock(block.get());
  // The change is made after appending and still shows up in the read.
  block->getData()[0] = 'X';
  EXPECT_EQ("Xbc", readString(3));
}

TEST_F(BufferedIOStreamTest, ReadAndSkipStopAtWhatIsQueued) {
  const std::string thirty(30, 'q');
  stream->write(thirty.data(), 30);
  // Plain reads return what there is, 30 of the 100 bytes asked for, and do not wait or raise an
  // error.
  EXPECT_EQ(thirty, readString(100));
  EXPECT_EQ(0, stream->getSize());

  stream->write(thirty.data(), 30);
  EXPECT_EQ(30, stream->skip(100));
  EXPECT_EQ(0, stream->getSize());
  EXPECT_EQ(0, stream->skipSome(5));
}

TEST_F(BufferedIOStreamTest, WritesAreReadBackInOrder) {
  stream->write("one ", 4);
  EXPECT_EQ(3, stream->writeSome("two", 3));
  stream->appendBlock(blockOf(" three").get());
  EXPECT_EQ(13, stream->getSize());
  char bytes[13];
  EXPECT_EQ(13, stream->readSome(bytes, 13));
  EXPECT_EQ("one two three", std::string(bytes, 13));
}

TEST_F(BufferedIOStreamTest, SkipFullyDropsBytesAcrossBlocks) {
  stream->write("ab", 2);
  stream->write("cdef", 4);
  // Three bytes are the whole first block and the c of the second.
  stream->skipFully(3);
  EXPECT_EQ(3, stream->getSize());
  EXPECT_EQ("def", readString(10));
}

TEST_F(BufferedIOStreamTest, FullyFormsRefuseMoreThanIsQueued) {
  stream->write("abcd", 4);
  char bytes[5];
  // The shortage is noticed before anything is taken, so the caller can try again with a smaller
  // count.
  EXPECT_THROW(stream->readFully(bytes, 5), CEndOfStreamError);
  EXPECT_THROW(stream->skipFully(5), CEndOfStreamError);
  // Nothing was taken by the refused calls.
  EXPECT_EQ(4, stream->getSize());
  EXPECT_EQ("abcd", readString(10));
}

TEST_F(BufferedIOStreamTest, ClosedStreamStillDeliversAndQueues) {
  stream->write("abc", 3);
  stream->close();
  EXPECT_TRUE(stream->isClosed());
  // Closing reports the end even though three bytes are still queued. A reader that stops at isEOF
  // would miss them.
  EXPECT_TRUE(stream->isEOF());
  EXPECT_EQ(3, stream->getSize());
  stream->write("d", 1);
  EXPECT_EQ("abcd", readString(10));
}

TEST_F(BufferedIOStreamTest, ClearEmptiesTheQueue) {
  stream->write("abc", 3);
  stream->appendBlock(blockOf("def").get());
  // Leaves the first block partly read. If clear kept that read offset, the single g written later
  // would be passed over.
  stream->skip(1);
  stream->clear();
  EXPECT_EQ(0, stream->getSize());
  EXPECT_EQ("", readString(10));
  stream->write("g", 1);
  EXPECT_EQ("g", readString(10));
}

// A queue has no place to return to, so reading does not move the position.
TEST_F(BufferedIOStreamTest, PositionStaysZero) {
  stream->write("abcdef", 6);
  EXPECT_EQ(0, stream->getPosition());
  readString(4);
  EXPECT_EQ(0, stream->getPosition());
}

TEST_F(BufferedIOStreamTest, FailedWriteLeavesTheQueueAsItWas) {
  P<CFailingMemoryManager> failing = make<CFailingMemoryManager>();
  P<CBufferedIOStream> queue = make<CBufferedIOStream>(failing.get());
  queue->write("ab", 2);
  failing->failing = true;
  // The allocation fails before the queue is touched, so the earlier bytes remain readable and
  // counted.
  EXPECT_THROW(queue->write("cd", 2), std::bad_alloc);
  EXPECT_EQ(2, queue->getSize());
  char bytes[4];
  EXPECT_EQ(2, queue->read(bytes, 4));
  EXPECT_EQ("ab", std::string(bytes, 2));
}

TEST_F(BufferedIOStreamTest, WritesWithoutAManagerUsePlainBlocks) {
  // A null manager is allowed.
  P<CBufferedIOStream> queue = make<CBufferedIOStream>(nullptr);
  queue->write("xyz", 3);
  char bytes[3];
  queue->readFully(bytes, 3);
  EXPECT_EQ("xyz", std::string(bytes, 3));
}

namespace {

struct CutCase {
  const char* what;
  const char* first;  // appended, then cut to cutSize after readBefore bytes were read
  int readBefore;
  int cutSize;
  const char* second;    // appended behind it
  const char* expected;  // what a read of 20 bytes then returns
};

// Bytes are counted when a block is appended. With three of five read and the block then cut to
// two, the other two are gone and reading goes on with xy. A block of three grown to six still
// gives three.
const CutCase kCutCases[] = {
    {"cut to nothing", "abc", 0, 0, "", ""},
    {"cut to nothing before another block", "abc", 0, 0, "de", "de"},
    {"cut short", "abcde", 0, 2, "xy", "abxy"},
    {"cut behind the bytes already read", "abcde", 3, 2, "xy", "xy"},
    {"cut at the bytes already read", "abcde", 3, 3, "xy", "xy"},
    {"grown blocks give only what was counted", "abc", 0, 6, "xy", "abcxy"},
};

}  // namespace

TEST_F(BufferedIOStreamTest, BlocksCutByTheirOwnerLoseTheCutBytes) {
  for (const CutCase& c : kCutCases) {
    SCOPED_TRACE(c.what);
    // The rows share one stream, so each starts from an empty queue.
    stream->clear();
    P<IMemoryBlock> first = blockOf(c.first);
    stream->appendBlock(first.get());
    EXPECT_EQ(std::string(c.first, c.readBefore), readString(c.readBefore));
    first->setSize(c.cutSize);
    stream->appendBlock(blockOf(c.second).get());
    EXPECT_EQ(c.expected, readString(20));
    // The cut bytes must also leave the count. The write that follows shows that the queue still
    // counts correctly.
    EXPECT_EQ(0, stream->getSize());
    EXPECT_EQ("", readString(20));
    stream->write("z", 1);
    EXPECT_EQ(1, stream->getSize());
    EXPECT_EQ("z", readString(20));
  }
}

TEST_F(BufferedIOStreamTest, SkipAndFullyFormsOverACutBlock) {
  P<IMemoryBlock> first = blockOf("abcde");
  stream->appendBlock(first.get());
  stream->appendBlock(blockOf("xy").get());
  first->setSize(1);
  // Seven bytes were counted, but the cut leaves one of the first block and two of the second.
  EXPECT_EQ(3, stream->skip(20));
  EXPECT_EQ(0, stream->getSize());

  stream->appendBlock(first.get());
  stream->appendBlock(blockOf("xy").get());
  first->setSize(0);
  char bytes[3];
  // The first block was appended with one byte and then lost it, so three were counted and two are
  // there. The shortage shows only on the way, and unlike a call refused at the start this one
  // uses up the queue.
  EXPECT_THROW(stream->readFully(bytes, 3), CEndOfStreamError);
  EXPECT_EQ(0, stream->getSize());

  first->setSize(4);
  stream->appendBlock(first.get());
  stream->appendBlock(blockOf("xy").get());
  first->setSize(2);
  // The same for skipping: 4 + 2 = 6 bytes were counted, and the cut to two leaves four.
  EXPECT_THROW(stream->skipFully(6), CEndOfStreamError);
  EXPECT_EQ(0, stream->getSize());
}

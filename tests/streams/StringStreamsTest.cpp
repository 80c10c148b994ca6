/*
 * Tests a pair of streams over text: one reads the bytes of a given string, the other collects
 * written bytes and returns them as a string. The input side is checked for its byte layout, its
 * end, its private copy of the text and the interfaces it offers. The output side is checked for
 * zero bytes, growth and odd capacities. The two differ after close: the input stream refuses
 * reads, while the output stream goes on collecting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vemo/CEndOfStreamError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CStreamClosedError.h"
#include "vemo/CStringInStream.h"
#include "vemo/CStringOutStream.h"
#include "vemo/Cast.h"
#include "vemo/IOutStream.h"
#include "vemo/ISeekableInStream.h"

using namespace vemo;

namespace {

// Reads from the current position and takes a result of 0 as the end, so it suits only streams
// that never return 0 before that.
std::string readAll(IInStream* stream) {
  std::string bytes;
  char buffer[16];
  while (int n = stream->read(buffer, sizeof(buffer))) bytes.append(buffer, n);
  return bytes;
}

// Turns the text into numbers so that zero characters take part in a comparison instead of ending
// it.
std::vector<int> charsOf(const String& text) {
  std::vector<int> chars;
  for (int i = 0; i < text.getLength(); ++i) chars.push_back(text.charAt(i));
  return chars;
}

}  // namespace

TEST(StringInStreamTest, NarrowTextGivesItsBytes) {
  P<CStringInStream> stream = make<CStringInStream>("abc");
  EXPECT_EQ(3, stream->getSize());
  char bytes[10];
  EXPECT_EQ(3, stream->read(bytes, 10));
  EXPECT_EQ("abc", std::string(bytes, 3));
  // The end is known as soon as the last byte is out; no further empty read is needed.
  EXPECT_TRUE(stream->isEOF());
  EXPECT_EQ(0, stream->read(bytes, 10));
}

TEST(StringInStreamTest, WideTextGivesLittleEndianUnits) {
  P<CStringInStream> stream = make<CStringInStream>(L"ab");
  EXPECT_EQ(4, stream->getSize());
  // The length is given because the bytes contain zeros: built from the literal alone, the string
  // would end after the a.
  EXPECT_EQ(std::string("a\0b\0", 4), readAll(stream.get()));
}

TEST(StringInStreamTest, EmptyTextIsAnEmptyStream) {
  P<CStringInStream> stream = make<CStringInStream>("");
  EXPECT_EQ(0, stream->getSize());
  EXPECT_TRUE(stream->isEOF());
  char byte;
  // read answers 0 at the end, but readFully must deliver the full length or raise.
  EXPECT_THROW(stream->readFully(&byte, 1), CEndOfStreamError);
}

TEST(StringInStreamTest, SkipMovesOnUpToTheEnd) {
  P<CStringInStream> stream = make<CStringInStream>("abcd");
  EXPECT_EQ(2, stream->skip(2));
  EXPECT_EQ(2, stream->getPosition());
  EXPECT_EQ("cd", readAll(stream.get()));
  // All four bytes are used up by now. skip reports how far it got, here 0, whereas skipFully
  // raises when it falls short.
  EXPECT_EQ(0, stream->skip(10));
  EXPECT_THROW(stream->skipFully(1), CEndOfStreamError);
}

TEST(StringInStreamTest, KeepsItsOwnCopyOfTheText) {
  char text[] = "xyz";
  P<CStringInStream> stream = make<CStringInStream>(text);
  text[0] = 'Q';
  EXPECT_EQ("xyz", readAll(stream.get()));
}

TEST(StringInStreamTest, OffersOnlyTheInputInterfaces) {
  P<CStringInStream> stream = make<CStringInStream>("abc");
  EXPECT_TRUE(stream->getURI().isNull());
  EXPECT_EQ(nullptr, cast<IOutStream>(stream));
  EXPECT_EQ(nullptr, cast<ISeekableInStream>(stream));
  EXPECT_NE(nullptr, cast<IInStream>(stream));
}

TEST(StringInStreamTest, ClosedStreamRefusesReads) {
  P<CStringInStream> stream = make<CStringInStream>("abc");
  stream->close();
  EXPECT_TRUE(stream->isClosed());
  char bytes[3];
  EXPECT_THROW(stream->read(bytes, 3), CStreamClosedError);
  // Closing bars reading, but the size can still be asked.
  EXPECT_EQ(3, stream->getSize());
}

TEST(StringOutStreamTest, NewStreamHoldsTheEmptyText) {
  P<CStringOutStream> stream = make<CStringOutStream>();
  EXPECT_EQ(0, stream->getSize());
  EXPECT_EQ(0, stream->getString().getLength());
  // An empty text is not a null one, so callers may use the result without a null check.
  EXPECT_FALSE(stream->getString().isNull());
  EXPECT_TRUE(stream->getURI().isNull());
}

TEST(StringOutStreamTest, WrittenBytesBecomeTheText) {
  P<CStringOutStream> stream = make<CStringOutStream>();
  stream->write("ab", 2);
  EXPECT_EQ(1, stream->writeSome("c", 1));
  stream->flush();
  EXPECT_EQ(3, stream->getSize());
  EXPECT_EQ(3, stream->getPosition());
  EXPECT_TRUE(stream->getString() == "abc");
}

TEST(StringOutStreamTest, ZeroBytesArePartOfTheText) {
  P<CStringOutStream> stream = make<CStringOutStream>();
  // The count decides what is written: 3 takes in the explicit zero but not the terminator that
  // follows it.
  stream->write("TQ\0", 3);
  EXPECT_EQ((std::vector<int>{'T', 'Q', 0}), charsOf(stream->getString()));
}

TEST(StringOutStreamTest, GrowsBeyondItsInitialCapacity) {
  struct Case {
    const char* what;
    int capacity;
    int length;
  };
  const Case cases[] = {
      {"default capacity, one byte more than it", 0, CStringOutStream::kDefaultCapacity + 1},
      {"small capacity, many times more", 4, 1000},
  };
  for (const Case& row : cases) {
    // A capacity of 0 selects the default. Going from 4 to 1000 in one write also shows that a
    // single doubling would not be enough.
    P<CStringOutStream> stream = make<CStringOutStream>(row.capacity);
    std::string bytes;
    for (int i = 0; i < row.length; ++i) bytes += static_cast<char>('a' + i % 26);
    stream->write(bytes.data(), row.length);
    String text = stream->getString();
    ASSERT_EQ(row.length, text.getLength()) << row.what;
    EXPECT_EQ('a', text.charAt(0)) << row.what;
    // The last character tells whether the tail survived the growth: for 1000 bytes it is 'a' +
    // 999 % 26, an l.
    EXPECT_EQ(bytes.back(), text.charAt(row.length - 1)) << row.what;
  }
}

TEST(StringOutStreamTest, WritesAfterCloseAreStillCollected) {
  P<CStringOutStream> stream = make<CStringOutStream>();
  stream->write("ab", 2);
  stream->close();
  EXPECT_TRUE(stream->isClosed());
  // close changes only what isClosed reports here; the text collected so far stays and can still
  // grow.
  stream->write("c", 1);
  EXPECT_TRUE(stream->getString() == "abc");
}

TEST(StringOutStreamTest, NegativeCapacityIsRefused) {
  EXPECT_THROW(make<CStringOutStream>(-1), CInvalidArgError);
}

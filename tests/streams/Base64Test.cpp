/*
 * Checks Base64 in two forms: the functions that convert a whole text at once and the streams that
 * encode or decode on the way to or from another stream. Both are held against the same kind of
 * tables, so their texts must agree. The output stream holds bytes back until flush or
 * destruction, which the tests show by looking at its memory target in between. The input stream
 * is more lenient than base64Decode: it also accepts missing padding and stops at a zero byte.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "vemo/Base64.h"
#include "vemo/CBase64InStream.h"
#include "vemo/CBase64OutStream.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CMemoryManager.h"

using namespace vemo;

namespace {

// Narrows character by character, which loses nothing for Base64 text because it is pure ASCII.
std::string charsOf(const String& text) {
  std::string chars;
  for (int i = 0; i < text.getLength(); ++i) chars += static_cast<char>(text.charAt(i));
  return chars;
}

// The size is passed along, so zero bytes in the block do not end the string. The const pointer
// selects read-only access to the data.
std::string bytesOf(const P<IMemoryBlock>& block) {
  const IMemoryBlock* constBlock = block.get();
  return std::string(reinterpret_cast<const char*>(constBlock->getData()), block->getSize());
}

// The pointer is good only as long as the string. A temporary made from a literal argument lives
// until the end of the full expression, which covers the call it is used in.
const unsigned char* asBytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Every length from 0 to 64, each byte value somewhere among them.
std::vector<std::string> roundTripInputs() {
  std::vector<std::string> inputs;
  for (int length = 0; length <= 64; ++length) {
    std::string bytes;
    // Mixing in the length makes inputs of different lengths start differently: length 1 is the
    // byte 11, length 2 the bytes 22 and 59. As 37 is odd, no value repeats within one input.
    for (int i = 0; i < length; ++i) bytes += static_cast<char>((i * 37 + length * 11) & 255);
    inputs.push_back(bytes);
  }
  return inputs;
}

struct CodecVector {
  const char* what;
  const char* bytes;
  const char* text;
};

// RFC 4648, section 10, and the classic three-letter example.
const CodecVector kCodecVectors[] = {
    {"empty input", "", ""},
    {"one byte, two padding characters", "f", "Zg=="},
    {"two bytes, one padding character", "fo", "Zm8="},
    {"one full group", "foo", "Zm9v"},
    {"full group and one byte", "foob", "Zm9vYg=="},
    {"full group and two bytes", "fooba", "Zm9vYmE="},
    {"two full groups", "foobar", "Zm9vYmFy"},
    {"Man", "Man", "TWFu"},
    {"Ma", "Ma", "TWE="},
    {"M", "M", "TQ=="},
    {"the last two alphabet characters", "\xfb\xff", "+/8="},
};

}  // namespace

TEST(Base64CodecTest, EncodesTheStandardVectors) {
  for (const CodecVector& row : kCodecVectors) {
    // The length is taken from a C string here, so a row of this table cannot contain a zero byte.
    std::string bytes(row.bytes);
    EXPECT_EQ(row.text, charsOf(base64Encode(asBytes(bytes), static_cast<int>(bytes.size()))))
        << row.what;
  }
}

TEST(Base64CodecTest, DecodesTheStandardVectors) {
  for (const CodecVector& row : kCodecVectors) {
    std::string text(row.text);
    P<IMemoryBlock> block = base64Decode(text.data(), static_cast<int>(text.size()), nullptr);
    EXPECT_EQ(row.bytes, bytesOf(block)) << row.what;
  }
}

TEST(Base64CodecTest, EncodedTextIsACodePageStringOfTheExactLength) {
  String text = base64Encode(asBytes("Ma"), 2);
  EXPECT_EQ(4, text.getLength());
  // One byte per character. A UTF-16 string of the same text would count 8.
  EXPECT_EQ(4, text.getByteLength());
}

TEST(Base64CodecTest, RoundTripsEveryLengthUpTo64) {
  for (const std::string& bytes : roundTripInputs()) {
    const int length = static_cast<int>(bytes.size());
    std::string text = charsOf(base64Encode(asBytes(bytes), length));
    // Each started group of three bytes gives four characters: length 4 gives (4 + 2) / 3 * 4 = 8.
    EXPECT_EQ(static_cast<size_t>((length + 2) / 3 * 4), text.size()) << "length " << length;
    P<IMemoryBlock> block = base64Decode(text.data(), static_cast<int>(text.size()), nullptr);
    EXPECT_EQ(bytes, bytesOf(block)) << "length " << length;
  }
}

// The two characters left after TWFu are dropped. They do not yield the M that the input stream
// would make of them.
TEST(Base64CodecTest, IgnoresAnIncompleteLastGroup) {
  P<IMemoryBlock> block = base64Decode("TWFuTW", 6, nullptr);
  EXPECT_EQ("Man", bytesOf(block));
}

TEST(Base64CodecTest, TakesTheBlockFromTheGivenManager) {
  P<IMemoryManager> manager = make<CMemoryManager>();
  P<IMemoryBlock> block = base64Decode("TWFuTWE=", 8, manager);
  EXPECT_EQ("ManMa", bytesOf(block));
}

// The first group yields one byte and the second two. The output has to advance by the yield and
// not by three, or a gap would follow the first M.
TEST(Base64CodecTest, PaddingInsideTheTextKeepsTheLaterGroupsInOrder) {
  // Two padded texts joined: each group's bytes follow the previous group's.
  P<IMemoryBlock> block = base64Decode("TQ==TWE=", 8, nullptr);
  EXPECT_EQ("MMa", bytesOf(block));
}

// One group of four characters and what it decodes to.
struct QuadCase {
  const char* group;
  int yield;
  const char* bytes;  // all three, those beyond the yield included
};

// In the last row the = stands in the first place and adds no bits. W is 22, binary 010110, and
// its upper two bits alone make the first byte 0x01. That literal is split because the a behind it
// would otherwise be read as another hex digit.
const QuadCase kQuadCases[] = {
    {"TWFu", 3, "Man"},
    {"TWE=", 2, "Ma\0"},
    {"TQ==", 1, "M\0\0"},
    // Only the third and fourth place count as padding.
    {"TQ=u", 1, "M\0\0"},
    {"=WFu", 3,
     "\x01"
     "an"},
};

TEST(Base64CodecTest, DecodeQuadYieldsByItsPadding) {
  for (const QuadCase& c : kQuadCases) {
    SCOPED_TRACE(c.group);
    // The filler has a low half of 0xA, so a byte beyond the yield that was left unwritten fails
    // the last check.
    uint8_t out[3] = {0xAA, 0xAA, 0xAA};
    EXPECT_EQ(c.yield, base64DecodeQuad(c.group, out));
    // The table strings contain zero bytes, so their length of three is given explicitly before
    // they are cut to the yield.
    EXPECT_EQ(std::string(c.bytes, 3).substr(0, c.yield),
              std::string(reinterpret_cast<const char*>(out), c.yield));
    for (int i = c.yield; i < 3; ++i) EXPECT_EQ(0, out[i] & 0x0F) << i;
  }
}

struct TailCase {
  const char* bytes;
  bool padded;
  const char* text;
};

const TailCase kTailCases[] = {
    {"M", true, "TQ=="},
    {"M", false, "TQ"},
    {"Ma", true, "TWE="},
    {"Ma", false, "TWE"},
};

TEST(Base64CodecTest, EncodeTailWritesTheLastGroup) {
  for (const TailCase& c : kTailCases) {
    SCOPED_TRACE(c.text);
    // The fifth place stays free even after a full group of four, so the character at the returned
    // end can be checked for an overrun.
    char out[5] = {'#', '#', '#', '#', '#'};
    const int rest = static_cast<int>(std::string(c.bytes).size());
    char* end = base64EncodeTail(asBytes(c.bytes), rest, out, c.padded);
    EXPECT_EQ(c.text, std::string(out, end - out));
    EXPECT_EQ('#', *end);
  }
}

// A second initialisation must leave references to the alphabet valid, so the address is compared
// and not the text.
TEST(Base64CodecTest, AlphabetIsMadeOnce) {
  initBase64Alphabet();
  const Base64Alphabet* first = &getBase64Alphabet();
  initBase64Alphabet();
  EXPECT_EQ(first, &getBase64Alphabet());
}

TEST(Base64CodecTest, AlphabetIsTheStandardOne) {
  EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
            getBase64Alphabet().getText());
  // Padding is no member of the alphabet. The slash is its last character and has the highest
  // value, 63.
  EXPECT_EQ(Base64Alphabet::kInvalidValue, getBase64Alphabet().valueOf('='));
  EXPECT_EQ(63, getBase64Alphabet().valueOf('/'));
}

// The stream form: standard padded text, nothing after it.

namespace {

// Looks at the target's block directly, so the stream's own position is neither used nor moved.
std::string contentsOf(const P<CMemoryIOStream>& stream) { return bytesOf(stream->getBlock()); }

P<CMemoryIOStream> streamOver(const std::string& bytes) {
  P<CMemoryBlock> block = make<CMemoryBlock>(static_cast<int>(bytes.size()), bytes.data());
  return make<CMemoryIOStream>(block.get());
}

// Without the flush the target could still lack text, as the stream holds bytes back. The content
// is taken while the encoder is alive, so it shows the work of flush and not of the destructor.
std::string encodeThroughStream(const std::string& bytes) {
  P<CMemoryIOStream> target = make<CMemoryIOStream>();
  P<CBase64OutStream> out = make<CBase64OutStream>(target.get());
  out->write(bytes.data(), static_cast<int>(bytes.size()));
  out->flush();
  return contentsOf(target);
}

// Reads until nothing more comes. A small chunk makes the decoder stop and resume inside a group.
std::string decodeThroughStream(const std::string& text, int chunk = 1000) {
  P<CMemoryIOStream> source = streamOver(text);
  P<CBase64InStream> in = make<CBase64InStream>(source.get());
  std::string bytes;
  std::vector<char> buffer(chunk);
  while (int n = in->read(buffer.data(), chunk)) bytes.append(buffer.data(), n);
  EXPECT_TRUE(in->isEOF());
  return bytes;
}

// Blocks that cannot grow beyond the size they were made with.
class CFixedBlock : public CMemoryBlock {
 public:
  // A virtual call made while the base constructor runs reaches the base version, so the override
  // below cannot see m_limit before it is set.
  explicit CFixedBlock(int size) : CMemoryBlock(size), m_limit(size) {}
  void setCapacity(int capacity) override {
    if (capacity > m_limit) throw std::bad_alloc();
    CMemoryBlock::setCapacity(capacity);
  }

 private:
  int m_limit;
};

// Hands out a fixed block first (the decode buffer of a Base64 input stream), then
// ordinary ones.
class CFixedFirstBlockManager : public CObject, public IMemoryManager {
 public:
  P<IMemoryBlock> allocate(int size) override {
    // The counter is raised after the comparison, so the first request alone gets the fixed block.
    if (m_allocations++ == 0) return make<CFixedBlock>(size);
    return make<CMemoryBlock>(size);
  }
  void purge() override {}
  uint32_t getCachedSize() const override { return 0; }

 private:
  int m_allocations = 0;
};

struct StreamVector {
  const char* what;
  std::string bytes;
  std::string text;
};

// The last row makes the bits easy to follow: FB EF BE splits into four times 111110, which is 62
// or +. The remaining FF gives 111111 and 110000, which are / and w, and then two padding
// characters.
const StreamVector kStreamVectors[] = {
    {"nothing written: no text", "", ""},
    {"one full group", "Man", "TWFu"},
    {"a rest of two bytes gives three characters and one =", "Ma", "TWE="},
    {"a rest of one byte gives two characters and two =", "M", "TQ=="},
    {"RFC 4648 foobar", "foobar", "Zm9vYmFy"},
    {"RFC 4648 fooba", "fooba", "Zm9vYmE="},
    {"RFC 4648 foob", "foob", "Zm9vYg=="},
    {"the last characters of the alphabet", "\xfb\xef\xbe\xff", "++++/w=="},
};

// The text the stream wrote before: unpadded, ended by a zero byte. It is still read.
const StreamVector kUnpaddedVectors[] = {
    {"the zero byte alone", "", std::string("", 1)},
    {"one full group", "Man", std::string("TWFu", 5)},
    {"a rest of two bytes as three characters", "Ma", std::string("TWE", 4)},
    {"a rest of one byte as two characters", "M", std::string("TQ", 3)},
    {"RFC 4648 fooba without padding", "fooba", std::string("Zm9vYmE", 8)},
};

}  // namespace

TEST(Base64StreamsTest, FlushWritesStandardPaddedText) {
  for (const StreamVector& row : kStreamVectors) {
    EXPECT_EQ(row.text, encodeThroughStream(row.bytes)) << row.what;
    // Also checks the table itself against the text codec, so both encoders are tied to the same
    // expected text.
    EXPECT_EQ(charsOf(base64Encode(asBytes(row.bytes), static_cast<int>(row.bytes.size()))),
              row.text)
        << row.what << ": the text codec's form";
  }
}

TEST(Base64StreamsTest, InputStreamReadsPaddedAndUnpaddedText) {
  for (const StreamVector& row : kStreamVectors) {
    EXPECT_EQ(row.bytes, decodeThroughStream(row.text)) << row.what;
    // The explicit length of 8 is needed because the string begins with a zero byte. Everything
    // from that byte on has to be ignored.
    EXPECT_EQ(row.bytes, decodeThroughStream(row.text + std::string("\0ignored", 8))) << row.what;
  }
  for (const StreamVector& row : kUnpaddedVectors) {
    // These rows already end in a zero byte, since their lengths count the terminator of the
    // literal: TWFu is given as 5.
    EXPECT_EQ(row.bytes, decodeThroughStream(row.text + "ignored")) << row.what;
  }
  EXPECT_EQ("Ma", decodeThroughStream("TWE")) << "unpadded, without a zero byte";
  EXPECT_EQ("M", decodeThroughStream("TQ=")) << "padding cut short";
}

TEST(Base64StreamsTest, RoundTripsEveryLengthUpTo64) {
  for (const std::string& bytes : roundTripInputs()) {
    const size_t length = bytes.size();
    std::string text = encodeThroughStream(bytes);
    EXPECT_EQ((length + 2) / 3 * 4, text.size()) << "length " << length;
    // Seven is no multiple of three, so reads end in the middle of decoded groups. The 64-byte
    // input needs nine full reads and one for the last byte.
    EXPECT_EQ(bytes, decodeThroughStream(text, 7)) << "length " << length;
  }
}

// The first flush closes its group with padding, so the later bytes start a new one. The result is
// TQ== and YW4=, not the TWFu of a single run.
TEST(Base64StreamsTest, SecondFlushWritesOnlyWhatIsNew) {
  P<CMemoryIOStream> target = make<CMemoryIOStream>();
  {
    P<CBase64OutStream> out = make<CBase64OutStream>(target.get());
    out->write("M", 1);
    out->flush();
    out->flush();
    EXPECT_EQ("TQ==", contentsOf(target));
    out->write("an", 2);
    out->flush();
    EXPECT_EQ("TQ==YW4=", contentsOf(target));
  }
  // The destructor's flush after an explicit one adds nothing either.
  EXPECT_EQ("TQ==YW4=", contentsOf(target));
  EXPECT_EQ("Man", decodeThroughStream(contentsOf(target))) << "the joined texts read as one";
}

TEST(Base64StreamsTest, DestructorFlushes) {
  P<CMemoryIOStream> target = make<CMemoryIOStream>();
  // The temporary stream dies at the end of this statement, so its destructor has flushed before
  // the target is examined.
  make<CBase64OutStream>(target.get())->write("Man", 3);
  EXPECT_EQ("TWFu", contentsOf(target));
}

TEST(Base64StreamsTest, ClosingBeforeFlushLeavesTheTargetEmpty) {
  P<CMemoryIOStream> target = make<CMemoryIOStream>();
  P<CBase64OutStream> out = make<CBase64OutStream>(target.get());
  out->write("Man", 3);
  // Closing reaches the target and does not flush, so the three bytes are lost. The destructor
  // must then cope with a closed target without throwing.
  out->close();
  EXPECT_TRUE(target->isClosed());
  EXPECT_NO_THROW(out.reset());
  EXPECT_EQ("", contentsOf(target));
}

TEST(Base64StreamsTest, OutputStatusIsTheTargets) {
  P<CMemoryIOStream> target = make<CMemoryIOStream>();
  P<CBase64OutStream> out = make<CBase64OutStream>(target.get());
  out->write("Man", 3);
  // Size and position count the text that has reached the target and not the bytes accepted so
  // far.
  EXPECT_EQ(0, out->getSize());
  out->flush();
  EXPECT_EQ(4, out->getSize());
  EXPECT_EQ(4, out->getPosition());
  EXPECT_FALSE(out->isClosed());
}

TEST(Base64StreamsTest, InputReportsNoSizeAndCountsDelivered) {
  P<CMemoryIOStream> source = streamOver(std::string("TWFuTWFu", 9));
  P<CBase64InStream> in = make<CBase64InStream>(source.get());
  // The decoded size is reported as -1, for unknown, before and after reading.
  EXPECT_EQ(-1, in->getSize());
  EXPECT_EQ(0, in->getPosition());
  char bytes[2];
  EXPECT_EQ(2, in->read(bytes, 2));
  EXPECT_EQ(2, in->getPosition());
  // The text decodes to six bytes. Two read and three skipped leave one, so the end is not reached
  // yet.
  EXPECT_EQ(3, in->skip(3));
  EXPECT_EQ(5, in->getPosition());
  EXPECT_EQ(-1, in->getSize());
  EXPECT_FALSE(in->isEOF());
}

TEST(Base64StreamsTest, FullyFormsReportNoShortfall) {
  P<CMemoryIOStream> source = streamOver(std::string("TWFu", 5));
  P<CBase64InStream> in = make<CBase64InStream>(source.get());
  // The zero fill ends the string after the three delivered bytes.
  char bytes[10] = {0};
  // Unlike CBufferedIOStream, asking for ten bytes when three exist raises nothing. A caller has
  // to learn the real count from the position.
  EXPECT_NO_THROW(in->readFully(bytes, 10));
  EXPECT_EQ("Man", std::string(bytes));
  EXPECT_EQ(3, in->getPosition());
  EXPECT_TRUE(in->isEOF());
  EXPECT_NO_THROW(in->skipFully(4));
  EXPECT_EQ(0, in->read(bytes, 10));
}

TEST(Base64StreamsTest, DecodeBufferThatCannotGrowRaisesTheError) {
  // Enough text to decode to more than the buffer's initial capacity.
  const int textLength = CBase64InStream::kInitialCapacity / 3 * 4 + 8;
  P<CMemoryIOStream> source = streamOver(std::string(textLength, 'A'));
  P<IMemoryManager> manager = make<CFixedFirstBlockManager>();
  P<CBase64InStream> in = make<CBase64InStream>(source.get(), manager.get());
  char byte;
  // Asking for a single byte is enough, and the allocation error must come through unchanged.
  EXPECT_THROW(in->read(&byte, 1), std::bad_alloc);
}

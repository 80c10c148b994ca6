/*
 * Checks the conversion of bytes to hexadecimal text and back. Decoding writes into a block the
 * caller owns, starting at an offset: it first sets the block's size from the number of whole
 * pairs, then fills it pair by pair. The tests therefore look at the block after a failure as well
 * as after a success.
 */
#include <gtest/gtest.h>

#include "../support/TestText.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CParseError.h"
#include "vemo/HexCodec.h"

using namespace vemo;
using testsupport::text;

TEST(HexCodec, EncodesLowerCasePairsHighDigitFirst) {
  const uint8_t bytes[] = {0x00, 0xAB, 0x7F, 0x10, 0xFF};
  EXPECT_EQ(text(encodeHex(bytes, 3)), "00ab7f");
  EXPECT_EQ(text(encodeHex(bytes, 5)), "00ab7f10ff");
  EXPECT_EQ(text(encodeHex(bytes, 0)), "");
  // A count of zero gives an empty string object and not a null one.
  EXPECT_FALSE(encodeHex(bytes, 0).isNull());
}

TEST(HexCodec, DecodesAtTheOffsetKeepingTheBytesBefore) {
  P<IMemoryBlock> block = make<CMemoryBlock>(2);
  block->getData()[0] = 0x11;
  block->getData()[1] = 0x22;
  // Three pairs at offset 2 grow the block from 2 to 5 bytes, and the two bytes before the offset
  // must survive the resizing.
  decodeHex(String("00AB7f"), block, 2);
  ASSERT_EQ(block->getSize(), 5);
  const uint8_t expected[] = {0x11, 0x22, 0x00, 0xAB, 0x7F};
  EXPECT_EQ(std::vector<uint8_t>(block->getData(), block->getData() + 5),
            std::vector<uint8_t>(expected, expected + 5));
}

// The new size is the offset plus half the length, rounded down: "abc" at offset 0 gives 1. The
// block starts with 8 bytes, so these cases also show that decoding shrinks it.
TEST(HexCodec, SizesTheBlockFromWholePairs) {
  struct Case {
    const char* what;
    const char* input;
    int offset;
    int size;
  } cases[] = {
      {"empty text still sets the size", "", 3, 3},
      {"odd last character ignored", "abc", 0, 1},
      {"one pair at offset 0", "ff", 0, 1},
      {"a block cut to the offset", "", 0, 0},
  };
  for (const Case& c : cases) {
    P<IMemoryBlock> block = make<CMemoryBlock>(8);
    decodeHex(String(c.input), block, c.offset);
    EXPECT_EQ(block->getSize(), c.size) << c.what;
  }
}

TEST(HexCodec, CountsCharactersNotUTF16Units) {
  // A character beyond the basic plane is two UTF-16 units but one character: as the odd
  // last character it is ignored; inside a pair it is no hexadecimal digit.
  P<IMemoryBlock> block = make<CMemoryBlock>(0);
  // Three characters make one whole pair. Counting UTF-16 units would give four, hence a second
  // pair and a refusal. The five characters refused below make two pairs, which is why that block
  // has size 2.
  decodeHex(String(L"7f😀"), block, 0);
  ASSERT_EQ(block->getSize(), 1);
  EXPECT_EQ(block->getData()[0], 0x7F);
  P<IMemoryBlock> refused = make<CMemoryBlock>(0);
  EXPECT_THROW(decodeHex(String(L"7f😀0a"), refused, 0), CParseError);
  EXPECT_EQ(refused->getSize(), 2);
}

TEST(HexCodec, RoundTripsEveryByte) {
  uint8_t bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  P<IMemoryBlock> block = make<CMemoryBlock>(0);
  decodeHex(encodeHex(bytes, 256), block, 0);
  ASSERT_EQ(block->getSize(), 256);
  EXPECT_EQ(std::vector<uint8_t>(block->getData(), block->getData() + 256),
            std::vector<uint8_t>(bytes, bytes + 256));
}

TEST(HexCodec, BadPairThrowsAfterSizingAndKeepsEarlierBytes) {
  struct Case {
    const char* what;
    const char* input;
    int written;  // pairs decoded before the bad one
  } cases[] = {
      {"bad low digit", "0g", 0},
      {"bad high digit after a good pair", "7fg0", 1},
      {"a blank", "ab c", 1},
      {"a sign", "-1", 0},
  };
  for (const Case& c : cases) {
    P<IMemoryBlock> block = make<CMemoryBlock>(0);
    try {
      // The offset of 1 separates the size set in advance from the bytes written: "ab c" sets the
      // size to 1 + 2 = 3, stores one byte and then throws at the blank.
      decodeHex(String(c.input), block, 1);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const CParseError& e) {
      EXPECT_EQ(text(e.getDescription()), "Error parsing hex data.") << c.what;
      EXPECT_EQ(text(e.getName()), "Parse error") << c.what;
    }
    EXPECT_EQ(block->getSize(), 1 + static_cast<int>(strlen(c.input)) / 2) << c.what;
    if (c.written > 0) {
      // The first decoded byte lies at index 1 because of the offset. The two cases with a good
      // first pair begin with "ab" and "7f".
      EXPECT_EQ(block->getData()[1], c.input[0] == 'a' ? 0xAB : 0x7F) << c.what;
    }
  }
}

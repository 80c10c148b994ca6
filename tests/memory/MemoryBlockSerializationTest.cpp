/*
 * Checks the stored form of a memory block in both directions: a 4-byte little-endian size, then
 * the bytes. Writing goes through a data stream over a memory stream into a second block, whose
 * content is compared. Reading starts from a hand-made byte list, so neither direction is tested
 * with the output of the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/plugin/TestDataInStream.h"
#include "vemo/CDataOutStream.h"
#include "vemo/CError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"

using namespace vemo;

namespace {
// The result is a copy, because the streams and the target block are released on return.
std::vector<uint8_t> serialized(IMemoryBlock* block) {
  P<CMemoryBlock> target = make<CMemoryBlock>();
  P<CMemoryIOStream> stream = make<CMemoryIOStream>(target.get());
  P<CDataOutStream> out = make<CDataOutStream>(stream.get());
  block->serialize(out);
  P<IMemoryBlock> written = stream->getBlock();
  return std::vector<uint8_t>(written->getData(), written->getData() + written->getSize());
}
}  // namespace

TEST(MemoryBlockSerialization, WritesTheSizeThenTheBytes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> content;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty block", {}, {0, 0, 0, 0}},
      {"abc", {'a', 'b', 'c'}, {3, 0, 0, 0, 'a', 'b', 'c'}},
  };
  for (const Case& c : cases) {
    P<CMemoryBlock> block =
        make<CMemoryBlock>(static_cast<int>(c.content.size()), c.content.data());
    EXPECT_EQ(c.bytes, serialized(block)) << c.what;
  }
}

TEST(MemoryBlockSerialization, ReadsBackWhatWasWritten) {
  // Starts at size 10 so that the 3 read from the stream has to replace the old size.
  P<CMemoryBlock> block = make<CMemoryBlock>(10);
  P<CTestDataInStream> reader =
      make<CTestDataInStream>(std::vector<uint8_t>{3, 0, 0, 0, 'a', 'b', 'c'});
  EXPECT_TRUE(block->deserialize(reader));
  ASSERT_EQ(3, block->getSize());
  EXPECT_EQ(0, std::memcmp(block->getData(), "abc", 3));
}

TEST(MemoryBlockSerialization, NegativeSizeIsRefusedBeforeAnyResize) {
  P<CMemoryBlock> block = make<CMemoryBlock>(2, "xy");
  // FE FF FF FF is -2 in little-endian two's complement.
  P<CTestDataInStream> reader =
      make<CTestDataInStream>(std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF});
  EXPECT_THROW(block->deserialize(reader), CError);
  EXPECT_EQ(2, block->getSize());
  EXPECT_EQ(0, std::memcmp(block->getData(), "xy", 2));
}

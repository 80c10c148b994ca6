/*
 * Checks a plain memory block, one that owns its buffer without a manager behind it. The tests
 * build a block from a byte list, change it and read it back as a vector, so a failure prints the
 * whole content. Size and capacity are checked apart, since shrinking the first leaves the second
 * alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vemo/CMemoryBlock.h"

using namespace vemo;

namespace {
P<CMemoryBlock> blockOf(const std::vector<uint8_t>& bytes) {
  return make<CMemoryBlock>(static_cast<int>(bytes.size()), bytes.data());
}

// An empty block has a null pointer and size 0, which gives an empty range and so an empty vector.
std::vector<uint8_t> bytesOf(const IMemoryBlock* block) {
  const uint8_t* data = block->getData();
  return std::vector<uint8_t>(data, data + block->getSize());
}
}  // namespace

TEST(MemoryBlock, EmptyBlockHasNoBuffer) {
  P<CMemoryBlock> block = make<CMemoryBlock>();
  EXPECT_EQ(nullptr, block->getData());
  EXPECT_EQ(0, block->getCapacity());
  EXPECT_EQ(0, block->getSize());
  P<CMemoryBlock> zero = make<CMemoryBlock>(0);
  EXPECT_EQ(nullptr, zero->getData());
}

TEST(MemoryBlock, ShrinkingTheSizeKeepsCapacityAndBytes) {
  P<CMemoryBlock> block = blockOf({1, 2, 3, 4, 5});
  const uint8_t* before = block->getData();
  block->setSize(3);
  EXPECT_EQ(5, block->getCapacity());
  EXPECT_EQ(before, block->getData()) << "no reallocation within the capacity";
  // Going back to 5 stays within the capacity, so the bytes 4 and 5 that the smaller size hid come
  // back unchanged.
  block->setSize(5);
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5}), bytesOf(block));
}

TEST(MemoryBlock, SetCapacityReallocatesToExactlyTheSizeAsked) {
  P<CMemoryBlock> block = blockOf({1, 2, 3, 4, 5});
  // A capacity below the size cuts the size as well, here from 5 to 2.
  block->setCapacity(2);
  EXPECT_EQ(2, block->getCapacity());
  EXPECT_EQ((std::vector<uint8_t>{1, 2}), bytesOf(block));
  block->setCapacity(0);
  EXPECT_EQ(nullptr, block->getData());
  EXPECT_EQ(0, block->getSize());
  // The buffer is gone at this point, so append has to allocate one from nothing.
  block->append("abc", 3);
  EXPECT_EQ(3, block->getCapacity()) << "a plain block allocates no spare room";
}

TEST(MemoryBlock, CompareAndStartsWith) {
  struct Case {
    const char* what;
    std::vector<uint8_t> left;
    std::vector<uint8_t> right;
    int compare;
    bool startsWith;
  };
  // When one block is the start of the other, the result is the size difference: 3 - 5 = -2. As
  // signed bytes 0x80 would be -128 and sort below 0x7F; the expected 1 needs them unsigned, 128
  // against 127.
  const Case cases[] = {
      {"shorter block: size difference", {1, 2, 3}, {1, 2, 3, 4, 5}, -2, false},
      {"bytes compare unsigned", {0x80}, {0x7F}, 1, false},
      {"smaller byte", {1, 2}, {1, 3}, -1, false},
      {"two empty blocks", {}, {}, 0, true},
      {"empty prefix", {1, 2}, {}, 2, true},
      {"proper prefix", {1, 2, 3}, {1, 2}, 1, true},
      {"equal blocks", {7, 8}, {7, 8}, 0, true},
  };
  for (const Case& c : cases) {
    P<CMemoryBlock> left = blockOf(c.left);
    P<CMemoryBlock> right = blockOf(c.right);
    EXPECT_EQ(c.compare, left->compare(right)) << c.what;
    EXPECT_EQ(c.startsWith, left->startsWith(right)) << c.what;
  }
}

TEST(MemoryBlock, RemoveMovesTheTailDown) {
  P<CMemoryBlock> block = blockOf({1, 2, 3, 4, 5});
  // Takes 2 bytes out at index 1, so 4 and 5 move from indexes 3 and 4 to 1 and 2.
  block->remove(1, 2);
  EXPECT_EQ((std::vector<uint8_t>{1, 4, 5}), bytesOf(block));
  EXPECT_EQ(5, block->getCapacity());
}

TEST(MemoryBlock, AppendAssignAndFill) {
  P<CMemoryBlock> block = blockOf({1, 2});
  // A null pointer is accepted when the length is 0.
  block->append(nullptr, 0);
  EXPECT_EQ((std::vector<uint8_t>{1, 2}), bytesOf(block)) << "append of 0 bytes changes nothing";
  P<CMemoryBlock> other = blockOf({3, 4});
  block->appendBlock(other);
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), bytesOf(block));
  // assign replaces the content, so the size falls from 4 to 2 and the fill below is checked over
  // those two bytes.
  block->assign("\x09\x08", 2);
  EXPECT_EQ((std::vector<uint8_t>{9, 8}), bytesOf(block));
  block->fill(0xAB);
  EXPECT_EQ((std::vector<uint8_t>{0xAB, 0xAB}), bytesOf(block));
}

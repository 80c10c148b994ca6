#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "vemo/CObject.h"
#include "vemo/CString.h"
#include "vemo/P.h"
#include "vemo/SmallBlocks.h"
#include "vemo/String.h"

using namespace vemo;

namespace {

const std::size_t kSizes[] = {0, 1, 7, 8, 9, 16, 23, 24, 100, 248, 255, 256, 257, 1000, 70000};

// Fills a block with a pattern of its own, so that a block handed out twice, or one that
// overlaps another, shows in the other's bytes.
void fill(void* block, std::size_t size, unsigned seed) {
  unsigned char* bytes = static_cast<unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed * 31 + i);
}

bool holds(const void* block, std::size_t size, unsigned seed) {
  const unsigned char* bytes = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != static_cast<unsigned char>(seed * 31 + i)) return false;
  }
  return true;
}

struct Block {
  void* data;
  std::size_t size;
  unsigned seed;
  bool sized;
};

// A block of the headed form, or of the sized form, which is given back with its size.
void* take(std::size_t size, bool sized) {
  return sized ? allocateSizedBlock(size) : allocateSmallBlock(size);
}

void giveBack(void* block, std::size_t size, bool sized) {
  if (sized) {
    freeSizedBlock(block, size);
  } else {
    freeSmallBlock(block);
  }
}

// Makes blocks of every size in both forms, frees every other one, makes them again and
// checks them all: each block is aligned, holds its whole size and shares no byte with
// another.
void churn(unsigned seed, int rounds) {
  std::vector<Block> blocks;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t size : kSizes) {
      for (bool sized : {false, true}) {
        blocks.push_back(Block{take(size, sized), size, seed++, sized});
        fill(blocks.back().data, size, blocks.back().seed);
      }
    }
    for (std::size_t i = round % 2; i < blocks.size(); i += 2) {
      giveBack(blocks[i].data, blocks[i].size, blocks[i].sized);
      blocks[i].data = take(blocks[i].size, blocks[i].sized);
      fill(blocks[i].data, blocks[i].size, blocks[i].seed);
    }
  }
  for (const Block& block : blocks) {
    ASSERT_EQ(0u, reinterpret_cast<std::uintptr_t>(block.data) % 8) << block.size;
    ASSERT_TRUE(holds(block.data, block.size, block.seed)) << block.size;
    giveBack(block.data, block.size, block.sized);
  }
}

class CSmallObject : public CObject {
 public:
  int m_values[5] = {1, 2, 3, 4, 5};
};

}  // namespace

TEST(SmallBlocks, BlocksOfEverySizeAreAlignedWholeAndApart) { churn(1, 50); }

TEST(SmallBlocks, ThreadsTakeAndGiveBackBlocksOfTheSameListsApart) {
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 8; ++t) threads.emplace_back([t] { churn(1000 * (t + 1), 200); });
  for (std::thread& thread : threads) thread.join();
}

// Blocks made on one thread and freed on another go back to the lists whole.
TEST(SmallBlocks, BlocksFreedOnAnotherThreadServeAgain) {
  std::vector<void*> made;
  for (int i = 0; i < 2000; ++i) made.push_back(allocateSmallBlock(40));
  std::thread freeing([&made] {
    for (void* block : made) freeSmallBlock(block);
  });
  freeing.join();
  std::vector<void*> again;
  for (int i = 0; i < 2000; ++i) {
    again.push_back(allocateSmallBlock(40));
    fill(again.back(), 40, i);
  }
  for (int i = 0; i < 2000; ++i) {
    EXPECT_TRUE(holds(again[i], 40, i));
    freeSmallBlock(again[i]);
  }
}

// A freed block is what the next request of its size class gets, in either form: a
// headed block of 16 bytes is a whole block of 24; a freed object too.
TEST(SmallBlocks, AFreedBlockServesTheNextRequestOfItsSize) {
  void* first = allocateSmallBlock(20);
  freeSmallBlock(first);
  void* second = allocateSmallBlock(24);
  EXPECT_EQ(first, second);
  freeSmallBlock(second);
  void* sized = allocateSizedBlock(24);
  freeSizedBlock(sized, 24);
  void* headed = allocateSmallBlock(16);
  EXPECT_EQ(static_cast<char*>(sized) + 8, headed);
  freeSmallBlock(headed);
  EXPECT_EQ(sized, allocateSizedBlock(23));
  freeSizedBlock(sized, 23);

  const CSmallObject* object = make<CSmallObject>().get();
  // The pointer is only compared: the object is gone.
  P<CSmallObject> next = make<CSmallObject>();
  EXPECT_EQ(object, next.get());
  EXPECT_EQ(5, next->m_values[4]);
}

// The lists keep a bounded number of freed blocks: the rest goes back to the heap, so a
// large tree dropped once does not stay with the lists.
TEST(SmallBlocks, TheListsKeepOnlyABoundedShareOfWhatIsFreed) {
  std::vector<void*> blocks;
  for (int i = 0; i < 100000; ++i) blocks.push_back(allocateSmallBlock(16));
  for (void* block : blocks) freeSmallBlock(block);
  // Blocks of 16 bytes and their header: 64 KB of them at most.
  EXPECT_LE(keptSmallBlocks(16), 64u * 1024 / 24);
  EXPECT_GT(keptSmallBlocks(16), 1000u);
  EXPECT_EQ(0u, keptSmallBlocks(257));
}

// A request that the header would carry past the largest size fails as any other
// allocation that cannot be met does, rather than wrapping round to a small block.
TEST(SmallBlocks, ARequestTooLargeForItsHeaderRaises) {
  for (std::size_t size : {SIZE_MAX, SIZE_MAX - 4, SIZE_MAX - 7, SIZE_MAX - 8})
    EXPECT_THROW(allocateSmallBlock(size), std::bad_alloc) << size;
}

// Strings made in a block of their own and by new are freed alike.
TEST(SmallBlocks, StringsOfEveryFormGoAndComeBack) {
  for (int round = 0; round < 3; ++round) {
    std::vector<String> texts;
    for (int length = 0; length < 300; length += 7) {
      std::wstring units(length, L'x');
      texts.push_back(String::fromWChar(units.c_str(), length));
      texts.push_back(String::toUTF8(texts.back()));
      texts.push_back(String(std::string(length, 'y').c_str()));
    }
    for (std::size_t i = 0; i < texts.size(); i += 3) {
      EXPECT_EQ(static_cast<int>(i / 3 * 7), texts[i].getLength());
      EXPECT_EQ(texts[i].getLength(), texts[i + 1].getLength());
      EXPECT_EQ(texts[i].getLength(), texts[i + 2].getLength());
    }
  }
}

// A wide string too long for the bytes of a block to be counted is refused before its
// units are written: the count would wrap round to a small block.
TEST(SmallBlocks, AStringTooLongToCountIsRefusedBeforeItIsWritten) {
  bool written = false;
  EXPECT_THROW(String::buildWChar(INT_MAX, [&written](wchar_t*) { written = true; }),
               std::bad_alloc);
  EXPECT_FALSE(written);
}

// A string made in its own block gives that block back whole when it goes: the next
// request of the block's size gets it again.
TEST(SmallBlocks, AStringInItsOwnBlockGivesTheBlockBack) {
  const int length = 3;
  String text = String::buildWChar(length, [](wchar_t* units) {
    for (int i = 0; i < length; ++i) units[i] = L'a';
  });
  const unsigned char* units = static_cast<const unsigned char*>(text.getData());
  void* block = CString::blockOfBytes(const_cast<unsigned char*>(units));
  const std::size_t header = units - static_cast<unsigned char*>(block);
  text = String();
  void* again = allocateSmallBlock(header + 2 * (length + 1));
  EXPECT_EQ(block, again);
  freeSmallBlock(again);
}

// A program of its own: it replaces the allocation functions, to make allocations fail
// on purpose and to count the arrays that are still held.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "vemo/CJsonPrinter.h"
#include "vemo/CString.h"
#include "vemo/CUTF8CharEncoding.h"
#include "vemo/CVariantArray.h"
#include "vemo/CVariantInt64.h"

namespace {

// While set, every allocation of a single object fails.
std::atomic<bool> g_objectsFail{false};
// The arrays made by new[] and not yet given back.
std::atomic<long> g_liveArrays{0};

void* allocate(std::size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  return block;
}

// Out of line, so that the compiler does not pair free with the new above.
__attribute__((noinline)) void giveBack(void* block) noexcept { std::free(block); }

}  // namespace

void* operator new(std::size_t size) {
  if (g_objectsFail.load()) throw std::bad_alloc();
  return allocate(size);
}
void operator delete(void* block) noexcept { giveBack(block); }
void operator delete(void* block, std::size_t) noexcept { giveBack(block); }
void* operator new[](std::size_t size) {
  void* block = allocate(size);
  ++g_liveArrays;
  return block;
}
void operator delete[](void* block) noexcept {
  if (block) --g_liveArrays;
  giveBack(block);
}
void operator delete[](void* block, std::size_t) noexcept { operator delete[](block); }

using namespace vemo;

namespace {

// The string objects made while allocations work use up the blocks kept for reuse, so
// that the next string object is a fresh allocation.
std::vector<P<IString>> takeKeptStringBlocks() {
  static const unsigned char kNoBytes[1] = {0};
  std::vector<P<IString>> strings;
  for (int i = 0; i < 5000; ++i) {
    strings.push_back(make<CString>(kNoBytes, 0, 0, true, getUTF8CharEncoding(), CString::kBorrow));
  }
  return strings;
}

// A print whose string object cannot be made gives back the buffer that string was to
// adopt, and the printer prints again. The text fills most of its buffer, which the
// string then takes rather than a copy.
TEST(JsonPrinterAllocationTest, APrintWhoseStringCannotBeMadeLeavesNoBufferBehind) {
  P<CVariantArray> numbers = make<CVariantArray>();
  for (int i = 0; i < 1000; ++i) numbers->add(make<CVariantInt64>(i));
  P<CJsonPrinter> printer = make<CJsonPrinter>(false);
  const std::vector<P<IString>> held = takeKeptStringBlocks();
  const long arraysBefore = g_liveArrays.load();
  g_objectsFail = true;
  bool failed = false;
  try {
    printer->print(numbers);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  g_objectsFail = false;
  ASSERT_TRUE(failed);
  EXPECT_EQ(arraysBefore, g_liveArrays.load());
  EXPECT_EQ(3891, String(printer->print(numbers)).getLength());
}

}  // namespace

#include "vemo/UnicodeCharTables.h"

#include <cstdlib>
#include <utility>

namespace vemo {

namespace {

// Code points U+0000 to U+10FFFF at most; block numbers are stored in one byte.
constexpr int kMaxCount = 0x110000;
constexpr int kMaxBlocks = 256;

struct RunHeader {
  int run;
  int size;  // header bytes consumed
};

// Reads the run header at bytes[i]; size -1 when the header is cut off.
RunHeader readRunHeader(const unsigned char* bytes, int length, int i) {
  const unsigned char b = bytes[i];
  if (b < 0x80) return {1, 0};  // a single value, b is its first byte
  if (b >= 0xC0) return {(b & 0x3F) + 1, 1};
  if (i + 1 >= length) return {0, -1};
  return {(((b & 0x3F) << 8) | bytes[i + 1]) + 65, 2};
}

template <typename Unit>
std::unique_ptr<Unit[]> rleDecode(const unsigned char* bytes, int length, int unitWidth,
                                  int unitCount) {
  if (unitWidth < 1 || unitWidth > static_cast<int>(sizeof(Unit)) || unitCount < 0 || length < 0 ||
      (length > 0 && bytes == nullptr))
    return nullptr;
  std::unique_ptr<Unit[]> units(new Unit[unitCount + 1]());
  int out = 0;
  int i = 0;
  while (i < length) {
    if (out >= unitCount) return nullptr;
    const RunHeader header = readRunHeader(bytes, length, i);
    if (header.size < 0) return nullptr;
    i += header.size;
    if (length - i < unitWidth || header.run > unitCount - out) return nullptr;
    Unit value = 0;
    for (int k = 0; k < unitWidth; ++k) value = static_cast<Unit>((value << 8) | bytes[i + k]);
    i += unitWidth;
    for (int k = 0; k < header.run; ++k) units[out++] = value;
  }
  if (out != unitCount) return nullptr;
  return units;
}

// The differences are stored as 15-bit two's-complement values.
short signExtend15(unsigned short value) {
  const int low = value & 0x7FFF;
  return static_cast<short>(low >= 0x4000 ? low - 0x8000 : low);
}

// Pointers into the blocks for the block numbers of one table; null when a number names no
// block.
template <typename Pointer, typename Unit>
std::unique_ptr<Pointer[]> makeBlockTable(const unsigned char* numbers, int entries, Unit* blocks,
                                          int blockSize, int blockCount) {
  std::unique_ptr<Pointer[]> table(new Pointer[entries]);
  for (int k = 0; k < entries; ++k) {
    if (numbers[k] >= blockCount) return nullptr;
    table[k] = reinterpret_cast<Pointer>(blocks + numbers[k] * blockSize);
  }
  return table;
}

int entriesFor(int count, int blockSize) { return (count + blockSize - 1) / blockSize; }

}  // namespace

std::unique_ptr<unsigned char[]> rleDecode8(const unsigned char* bytes, int length, int unitWidth,
                                            int unitCount) {
  return rleDecode<unsigned char>(bytes, length, unitWidth, unitCount);
}

std::unique_ptr<unsigned short[]> rleDecode16(const unsigned char* bytes, int length, int unitWidth,
                                              int unitCount) {
  return rleDecode<unsigned short>(bytes, length, unitWidth, unitCount);
}

bool UnicodeCharTables::build(int count, RleStream categoryTable, RleStream categoryBlocks,
                              RleStream lowerCaseTable, RleStream upperCaseTable,
                              RleStream titleCaseTable, RleStream deltaBlocks,
                              int categoryBlockCount, int deltaBlockCount) {
  clear();
  if (count < 0 || count > kMaxCount || categoryBlockCount < 0 || categoryBlockCount > kMaxBlocks ||
      deltaBlockCount < 0 || deltaBlockCount > kMaxBlocks)
    return false;
  const int categoryEntries = entriesFor(count, kCategoryBlockSize);
  const int caseEntries = entriesFor(count, kDeltaBlockSize);

  // The decoded arrays free themselves on every early return.
  const auto numbers = [](RleStream stream, int entries) {
    return rleDecode8(stream.bytes, stream.length, 1, entries);
  };
  auto categories = numbers(categoryBlocks, kCategoryBlockSize * categoryBlockCount);
  auto deltas =
      rleDecode16(deltaBlocks.bytes, deltaBlocks.length, 2, kDeltaBlockSize * deltaBlockCount);
  const auto categoryNumbers = numbers(categoryTable, categoryEntries);
  const auto lowerNumbers = numbers(lowerCaseTable, caseEntries);
  const auto upperNumbers = numbers(upperCaseTable, caseEntries);
  const auto titleNumbers = numbers(titleCaseTable, caseEntries);
  if (!categories || !deltas || !categoryNumbers || !lowerNumbers || !upperNumbers || !titleNumbers)
    return false;

  const int deltaUnits = kDeltaBlockSize * deltaBlockCount;
  for (int k = 0; k < deltaUnits; ++k)
    deltas[k] = static_cast<unsigned short>(signExtend15(deltas[k]));

  // A signed short may be read through its unsigned counterpart's storage.
  const auto caseTable = [&](const std::unique_ptr<unsigned char[]>& blockNumbers) {
    return makeBlockTable<const short*>(blockNumbers.get(), caseEntries, deltas.get(),
                                        kDeltaBlockSize, deltaBlockCount);
  };
  auto categoryPointers =
      makeBlockTable<const unsigned char*>(categoryNumbers.get(), categoryEntries, categories.get(),
                                           kCategoryBlockSize, categoryBlockCount);
  auto lowerPointers = caseTable(lowerNumbers);
  auto upperPointers = caseTable(upperNumbers);
  auto titlePointers = caseTable(titleNumbers);
  if (!categoryPointers || !lowerPointers || !upperPointers || !titlePointers) return false;

  m_categoryBlocks = std::move(categories);
  m_categoryTable = std::move(categoryPointers);
  m_deltaBlocks = std::move(deltas);
  m_lowerCaseTable = std::move(lowerPointers);
  m_upperCaseTable = std::move(upperPointers);
  m_titleCaseTable = std::move(titlePointers);
  m_count = count;
  return true;
}

bool UnicodeCharTables::build(const UnicodeCharTablesData& data) {
  return build(data.count, data.categoryTable, data.categoryBlocks, data.lowerCaseTable,
               data.upperCaseTable, data.titleCaseTable, data.deltaBlocks, data.categoryBlockCount,
               data.deltaBlockCount);
}

void UnicodeCharTables::clear() noexcept {
  // The count goes first so that no lookup reaches a freed table.
  m_count = 0;
  m_lowerCaseTable.reset();
  m_upperCaseTable.reset();
  m_titleCaseTable.reset();
  m_categoryTable.reset();
  m_deltaBlocks.reset();
  m_categoryBlocks.reset();
}

namespace {

// Constant-initialised, so it is valid (and empty) before any static initialiser runs.
UnicodeCharTables theUnicodeCharTables;
bool unicodeCharTablesInitialised = false;

}  // namespace

const UnicodeCharTables& getUnicodeCharTables() noexcept { return theUnicodeCharTables; }

void initUnicodeCharTables() {
  if (unicodeCharTablesInitialised) return;
  // A stream that does not decode leaves the tables empty: case mappings become the identity.
  theUnicodeCharTables.build(unicodeCharTablesData);
  std::atexit(destroyUnicodeCharTables);
  unicodeCharTablesInitialised = true;
}

void destroyUnicodeCharTables() noexcept { theUnicodeCharTables.clear(); }

}  // namespace vemo

/*
 * Checks the tables for case mapping and categories, from the run-length decoder up to the tables
 * shared by the whole process. One group of tests builds from the stored data and compares single
 * code points and totals; another builds from small streams made by hand, where each broken
 * variant must be refused. A build decodes block numbers and blocks, and a lookup goes from the
 * code point through a block number to a difference that is added to it. Objects that are empty,
 * cleared or failed to build map each code point to itself and give category 0.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "vemo/UnicodeCharTables.h"

using namespace vemo;

namespace {

enum class Mapping { Lower, Upper, Title };

const char* mappingName(Mapping mapping) {
  switch (mapping) {
    case Mapping::Lower:
      return "lower";
    case Mapping::Upper:
      return "upper";
    case Mapping::Title:
      return "title";
  }
  return "?";
}

// Turns a mapping chosen in a table row into the matching method call, so that one loop can cover
// lower, upper and title case.
int mapWith(const UnicodeCharTables& tables, Mapping mapping, int c) {
  switch (mapping) {
    case Mapping::Lower:
      return tables.toLowerCase(c);
    case Mapping::Upper:
      return tables.toUpperCase(c);
    case Mapping::Title:
      return tables.toTitleCase(c);
  }
  return c;
}

// Gives the array of block pointers behind a mapping, one pointer for each 512 code points.
// Comparing these pointers shows which blocks are shared.
const short* const* tableOf(const UnicodeCharTables& tables, Mapping mapping) {
  switch (mapping) {
    case Mapping::Lower:
      return tables.lowerCaseTable();
    case Mapping::Upper:
      return tables.upperCaseTable();
    case Mapping::Title:
      return tables.titleCaseTable();
  }
  return nullptr;
}

const Mapping kMappings[] = {Mapping::Lower, Mapping::Upper, Mapping::Title};

// The tables built from the stored data, once for the whole program.
const UnicodeCharTables& builtTables() {
  static UnicodeCharTables tables;
  // The static initialiser runs the build on the first call only, but the check below runs on
  // every call, so a failed build is reported in each test that uses these tables.
  static const bool built = tables.build(unicodeCharTablesData);
  EXPECT_TRUE(built);
  return tables;
}

}  // namespace

TEST(UnicodeCharTables, StoredDataBuildsTheWholeRange) {
  const UnicodeCharTables& tables = builtTables();
  EXPECT_EQ(195102, tables.count());
  // The same number in hexadecimal: the count is one more than the last code point covered,
  // U+2FA1D.
  EXPECT_EQ(0x2FA1E, tables.count()) << "U+0000 to U+2FA1D";
  EXPECT_EQ(18, unicodeCharTablesData.deltaBlockCount);
}

TEST(UnicodeCharTables, CaseMappingsOfSingleCodePoints) {
  struct Case {
    const char* what;
    Mapping mapping;
    int from;
    int to;
  };
  // Rows marked as after 4.0 expect the code point unchanged, even where later Unicode gives it a
  // partner. They pin the data to that version, so newer data would fail here on purpose. The
  // mappings are one to one, which is why the sharp s, whose capital is two letters, stays itself.
  // The title-case rows show where title differs from upper: U+01C6 goes to U+01C5, not to U+01C4.
  const Case cases[] = {
      {"ASCII capital to small", Mapping::Lower, 'A', 'a'},
      {"small letter unchanged by lower", Mapping::Lower, 'a', 'a'},
      {"Latin-1 capital A grave", Mapping::Lower, 0x00C0, 0x00E0},
      {"capital I with dot above to plain i", Mapping::Lower, 0x0130, 0x0069},
      {"capital sigma", Mapping::Lower, 0x03A3, 0x03C3},
      {"final sigma is no case folding", Mapping::Lower, 0x03C2, 0x03C2},
      {"micro sign unchanged by lower", Mapping::Lower, 0x00B5, 0x00B5},
      {"long s unchanged by lower", Mapping::Lower, 0x017F, 0x017F},
      {"roman numeral one", Mapping::Lower, 0x2160, 0x2170},
      {"circled capital A", Mapping::Lower, 0x24B6, 0x24D0},
      {"fullwidth capital A", Mapping::Lower, 0xFF21, 0xFF41},
      {"Deseret capital long I", Mapping::Lower, 0x10400, 0x10428},
      {"Kelvin sign, the smallest difference", Mapping::Lower, 0x212A, 0x006B},
      {"ohm sign", Mapping::Lower, 0x2126, 0x03C9},
      {"angstrom sign", Mapping::Lower, 0x212B, 0x00E5},
      {"capital sharp s is after 4.0", Mapping::Lower, 0x1E9E, 0x1E9E},
      {"Glagolitic is after 4.0", Mapping::Lower, 0x2C00, 0x2C00},
      {"Georgian capital: its small form is after 4.0", Mapping::Lower, 0x10A0, 0x10A0},
      {"Georgian capital Hoe", Mapping::Lower, 0x10C5, 0x10C5},
      {"capital L with bar is after 4.0", Mapping::Lower, 0x023D, 0x023D},
      {"turned capital F: its small form is after 4.0", Mapping::Lower, 0x2132, 0x2132},
      {"ASCII small to capital", Mapping::Upper, 'z', 'Z'},
      {"y diaeresis", Mapping::Upper, 0x00FF, 0x0178},
      {"dotless i", Mapping::Upper, 0x0131, 0x0049},
      {"long s", Mapping::Upper, 0x017F, 0x0053},
      {"micro sign, the largest difference", Mapping::Upper, 0x00B5, 0x039C},
      {"final sigma", Mapping::Upper, 0x03C2, 0x03A3},
      {"title-case dz to capital", Mapping::Upper, 0x01C5, 0x01C4},
      {"Greek alpha with psili and ypogegrammeni", Mapping::Upper, 0x1F80, 0x1F88},
      {"sharp s has no simple capital", Mapping::Upper, 0x00DF, 0x00DF},
      {"Georgian small letter of 4.1", Mapping::Upper, 0x2D00, 0x2D00},
      {"small b with stroke: its capital is after 4.0", Mapping::Upper, 0x0180, 0x0180},
      {"turned a: its capital is after 4.0", Mapping::Upper, 0x0250, 0x0250},
      {"Georgian letter: its capital is after 4.0", Mapping::Upper, 0x10D0, 0x10D0},
      {"capital DZ with caron", Mapping::Title, 0x01C4, 0x01C5},
      {"title-case Dz with caron", Mapping::Title, 0x01C5, 0x01C5},
      {"small dz with caron", Mapping::Title, 0x01C6, 0x01C5},
      {"small a", Mapping::Title, 'a', 'A'},
      {"micro sign", Mapping::Title, 0x00B5, 0x039C},
  };
  const UnicodeCharTables& tables = builtTables();
  for (const Case& c : cases)
    EXPECT_EQ(c.to, mapWith(tables, c.mapping, c.from))
        << c.what << " (" << mappingName(c.mapping) << ", U+" << std::hex << c.from << ")";
}

TEST(UnicodeCharTables, CodePointsOutsideTheTablesMapToThemselves) {
  struct Case {
    const char* what;
    int c;
  };
  // The most negative int is written as a subtraction because 2147483648 itself does not fit an
  // int. The value 195102 equals the count and is thus the first code point without an entry.
  const Case cases[] = {
      {"negative", -1},
      {"most negative", -2147483647 - 1},
      {"first past the count", 195102},
      {"last code point", 0x10FFFF},
      {"past Unicode", 0x110000},
  };
  const UnicodeCharTables& tables = builtTables();
  for (const Case& c : cases) {
    for (Mapping mapping : kMappings)
      EXPECT_EQ(c.c, mapWith(tables, mapping, c.c)) << c.what << " " << mappingName(mapping);
    // Category 0 is also what unassigned code points inside the tables give, so the value alone
    // does not tell the two apart.
    EXPECT_EQ(0, tables.category(c.c)) << c.what;
  }
}

TEST(UnicodeCharTables, FiguresOfTheWholeTables) {
  struct Case {
    const char* what;
    Mapping mapping;
    int changed;
  };
  // The totals guard what the single rows cannot: a mapping lost or added anywhere in the range
  // changes one of these numbers.
  const Case cases[] = {
      {"code points changed by the lower-case table", Mapping::Lower, 754},
      {"code points changed by the upper-case table", Mapping::Upper, 763},
      {"code points changed by the title-case table", Mapping::Title, 763},
  };
  const UnicodeCharTables& tables = builtTables();
  int smallest = 0;
  int largest = 0;
  // A set of pointers keeps a block once, however many entries or tables refer to it.
  std::set<const short*> blocks;
  for (const Case& c : cases) {
    int changed = 0;
    for (int cp = 0; cp < tables.count(); ++cp) {
      const int delta = mapWith(tables, c.mapping, cp) - cp;
      changed += delta != 0;
      smallest = std::min(smallest, delta);
      largest = std::max(largest, delta);
    }
    EXPECT_EQ(c.changed, changed) << c.what;
    // Rounded up, since the last block is only partly used: 381 full blocks cover 195072 code
    // points, and the remaining 30 need entry 382.
    const int entries = (tables.count() + 511) / 512;
    for (int k = 0; k < entries; ++k) blocks.insert(tableOf(tables, c.mapping)[k]);
  }
  // U+212A is 8490 and k is 107, a difference of -8383. Together with 743 as the largest, this
  // shows that the differences fit the 15 bits in which they are stored.
  EXPECT_EQ(-8383, smallest) << "U+212A to U+006B";
  EXPECT_EQ(743, largest) << "U+00B5 to U+039C";
  // The same number as the stored block count, so no stored block is left without a reference.
  EXPECT_EQ(18u, blocks.size()) << "distinct delta blocks shared by the three tables";
}

TEST(UnicodeCharTables, CategoryBytes) {
  struct Case {
    const char* what;
    int c;
    unsigned char category;
  };
  // For the CJK ideographs, the surrogates and the private use area, the rows expect a category at
  // the first and last code point but 0 just inside. A caller must therefore not take 0 as proof
  // that a code point is unassigned. U+9FA6 gives 0 for another reason: it came after 4.0.
  const Case cases[] = {
      {"control", 0x0000, 0x71},
      {"space", ' ', 0x61},
      {"digit", '0', 0x31},
      {"capital", 'A', 0x11},
      {"small", 'a', 0x12},
      {"open parenthesis", '(', 0x43},
      {"close parenthesis", ')', 0x44},
      {"low line", '_', 0x41},
      {"hyphen-minus", '-', 0x42},
      {"plus", '+', 0x51},
      {"dollar", '$', 0x52},
      {"circumflex", '^', 0x53},
      {"left guillemet", 0x00AB, 0x45},
      {"right guillemet", 0x00BB, 0x46},
      {"superscript two", 0x00B2, 0x30},
      {"soft hyphen", 0x00AD, 0x72},
      {"title-case Dz", 0x01C5, 0x13},
      {"modifier letter small h", 0x02B0, 0x14},
      {"combining grave", 0x0300, 0x21},
      {"combining enclosing circle", 0x20DD, 0x23},
      {"Devanagari vowel sign aa", 0x093E, 0x22},
      {"unassigned Greek", 0x0378, 0x00},
      {"Hebrew alef", 0x05D0, 0x10},
      {"Georgian letter an as of 4.0", 0x10D0, 0x10},
      {"roman numeral one", 0x2160, 0x30},
      {"copyright sign", 0x00A9, 0x50},
      {"line separator", 0x2028, 0x62},
      {"paragraph separator", 0x2029, 0x63},
      {"first CJK ideograph", 0x4E00, 0x10},
      {"inside the CJK range", 0x4E01, 0x00},
      {"last CJK ideograph of 4.0", 0x9FA5, 0x10},
      {"CJK ideograph of 4.1", 0x9FA6, 0x00},
      {"first Hangul syllable", 0xAC00, 0x10},
      {"last Hangul syllable", 0xD7A3, 0x10},
      {"first surrogate", 0xD800, 0x73},
      {"last surrogate", 0xDFFF, 0x73},
      {"inside the surrogates", 0xD900, 0x00},
      {"first private use", 0xE000, 0x74},
      {"inside private use", 0xE001, 0x00},
      {"last private use", 0xF8FF, 0x74},
      {"last code point of the tables", 0x2FA1D, 0x10},
  };
  const UnicodeCharTables& tables = builtTables();
  for (const Case& c : cases)
    EXPECT_EQ(c.category, tables.category(c.c)) << c.what << " (U+" << std::hex << c.c << ")";
}

namespace {

std::vector<int> repeat(int count, int value) { return std::vector<int>(count, value); }

// Copies the decoded units; the unit past them must be zero. False when nothing decoded.
template <typename Unit>
bool decodeInto(const std::unique_ptr<Unit[]>& decoded, int count, std::vector<int>& units) {
  // A null pointer is the decoder's way to report a bad stream, and then the units stay empty.
  if (!decoded) return false;
  units.assign(decoded.get(), decoded.get() + count);
  // Reading one unit past the count is allowed here because the decoder provides an extra one.
  EXPECT_EQ(0, decoded[count]) << "the extra unit is zero";
  return true;
}

}  // namespace

TEST(UnicodeCharTables, RunLengthDecoding) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    // The decoder also fixes the size of the units in the resulting array, one or two bytes.
    bool wide;  // rleDecode16 rather than rleDecode8
    // Bytes that one unit takes in the stream; it must not exceed the size of the array's units.
    int width;
    // The stream has to yield exactly this many units, no fewer and no more.
    int count;
    bool decodes;
    std::vector<int> units;  // when it decodes
  };
  // The first byte decides. Below 0x80 it begins a single value. From 0xC0 it is a short header
  // whose low six bits plus 1 give the run, so 0xC2 means 3 and 0xFF means 64. From 0x80 to 0xBF
  // its low six bits and the next byte form a number to which 65 is added: 0x80 0x00 means 65, and
  // 0xBF 0xFF means 16383 + 65 = 16448. Adding 65 makes long runs begin where short ones end.
  const Case cases[] = {
      {"short header: 0xC2 is a run of three", {0xC2, 0x05}, false, 1, 3, true, {5, 5, 5}},
      {"value below 0x80 needs no header", {0x05, 0x7F}, false, 1, 2, true, {5, 0x7F}},
      {"header 0xC0 carries a single value of 0x80 or more",
       {0xC0, 0x80},
       false,
       1,
       1,
       true,
       {0x80}},
      {"short runs end at 64", {0xFF, 0x01}, false, 1, 64, true, repeat(64, 1)},
      {"long header 0x80 0x00 is a run of 65",
       {0x80, 0x00, 0x07},
       false,
       1,
       65,
       true,
       repeat(65, 7)},
      {"long runs end at 16448", {0xBF, 0xFF, 0x02}, false, 1, 16448, true, repeat(16448, 2)},
      {"two-byte units, most significant first",
       {0x12, 0x34, 0xC1, 0x7F, 0xFF},
       true,
       2,
       3,
       true,
       {0x1234, 0x7FFF, 0x7FFF}},
      {"empty stream for no units", {}, false, 1, 0, true, {}},
      {"runs one unit short", {0xC2, 0x05}, false, 1, 4, false, {}},
      {"runs one unit over", {0xC2, 0x05}, false, 1, 2, false, {}},
      {"input left after the last unit", {0x01, 0x02}, false, 1, 1, false, {}},
      {"empty stream for one unit", {}, false, 1, 1, false, {}},
      {"long header cut off", {0x80}, false, 1, 65, false, {}},
      {"value cut off after a header", {0xC1}, false, 1, 2, false, {}},
      {"two-byte value cut off", {0x12}, true, 2, 1, false, {}},
      {"unit wider than the array's units", {0x01, 0x02}, false, 2, 1, false, {}},
  };
  for (const Case& c : cases) {
    const int length = static_cast<int>(c.bytes.size());
    std::vector<int> units;
    // The two decoders return arrays of different unit types, so both are copied into plain ints
    // for one comparison.
    const bool decoded =
        c.wide ? decodeInto(rleDecode16(c.bytes.data(), length, c.width, c.count), c.count, units)
               : decodeInto(rleDecode8(c.bytes.data(), length, c.width, c.count), c.count, units);
    EXPECT_EQ(c.decodes, decoded) << c.what;
    // A refused stream has no units to compare, and that it was refused is already checked above.
    if (!decoded) continue;
    EXPECT_EQ(c.units, units) << c.what;
  }
}

namespace {

// Tables of 512 code points made by hand: one category block of zeros, one delta block in
// which 'A' goes up by 32 and 'B' down by 1.
const unsigned char kOneCategoryEntryPerBlock[] = {0xC3, 0x00};  // 4 x block 0
// Two runs of 64 zeros fill one category block of 128 code points. Four such entries cover the 512
// code points, while one delta block covers them alone.
const unsigned char kZeroCategoryBlock[] = {0xFF, 0x00, 0xFF, 0x00};
// A case table with a single entry that names block 0, the only delta block there is.
const unsigned char kBlockZero[] = {0x00};
// This decodes without fault but names a block behind the only one, so it reaches the check of
// block numbers and not that of the stream.
const unsigned char kBlockOne[] = {0x01};
// The runs add up to 65 + 1 + 1 + 445 = 512 units, and after 65 zeros the next unit belongs to
// 'A', code 65. The header 0x81 0x7C holds 380, plus 65 is 445. A value whose first byte is 0x80
// or more would be read as a header, so -1 is written as 0x7FFF and its sign is restored when the
// tables are built.
const unsigned char kDeltaBlock[] = {0x80, 0x00, 0x00, 0x00,   // 65 x 0
                                     0x00, 0x20,               // +32
                                     0x7F, 0xFF,               // -1 in 15 bits
                                     0x81, 0x7C, 0x00, 0x00};  // 445 x 0
const unsigned char kCutOff[] = {0xC2};                        // header without its value

// The streams point into the constant arrays above, so the returned copy stays valid. Their
// lengths are written out and must be changed together with the arrays.
UnicodeCharTablesData handMadeData() {
  return {512,
          {kOneCategoryEntryPerBlock, 2},
          {kZeroCategoryBlock, 4},
          {kBlockZero, 1},
          {kBlockZero, 1},
          {kBlockZero, 1},
          {kDeltaBlock, 12},
          1,
          1};
}

}  // namespace

TEST(UnicodeCharTables, HandMadeTablesSignExtendTheDifferences) {
  UnicodeCharTables tables;
  ASSERT_TRUE(tables.build(handMadeData()));
  EXPECT_EQ(512, tables.count());
  EXPECT_EQ('a', tables.toLowerCase('A'));
  // The stored 0x7FFF must come out as -1. Taken as 32767 it would send 'B', 66, to 32833 instead
  // of 65.
  EXPECT_EQ('A', tables.toUpperCase('B'));
  EXPECT_EQ('C', tables.toTitleCase('C'));
  EXPECT_EQ(512, tables.toLowerCase(512)) << "past the count";
}

TEST(UnicodeCharTables, FailedBuildLeavesTheTablesEmpty) {
  const RleStream cutOff = {kCutOff, 1};
  const RleStream blockOne = {kBlockOne, 1};
  struct Case {
    const char* what;
    // The streams come in as arguments because only a lambda without captures converts to a plain
    // function pointer.
    void (*change)(UnicodeCharTablesData&, RleStream cutOff, RleStream blockOne);
  };
  // Each change breaks one thing in data that otherwise builds. One more block, or 512 more code
  // points, asks for more units than the streams hold.
  const Case cases[] = {
      {"category table cut off",
       [](UnicodeCharTablesData& d, RleStream s, RleStream) { d.categoryTable = s; }},
      {"category blocks cut off",
       [](UnicodeCharTablesData& d, RleStream s, RleStream) { d.categoryBlocks = s; }},
      {"lower-case table cut off",
       [](UnicodeCharTablesData& d, RleStream s, RleStream) { d.lowerCaseTable = s; }},
      {"upper-case table cut off",
       [](UnicodeCharTablesData& d, RleStream s, RleStream) { d.upperCaseTable = s; }},
      {"title-case table cut off",
       [](UnicodeCharTablesData& d, RleStream s, RleStream) { d.titleCaseTable = s; }},
      {"delta blocks cut off",
       [](UnicodeCharTablesData& d, RleStream s, RleStream) { d.deltaBlocks = s; }},
      {"one delta block more than stored",
       [](UnicodeCharTablesData& d, RleStream, RleStream) { ++d.deltaBlockCount; }},
      {"one category block more than stored",
       [](UnicodeCharTablesData& d, RleStream, RleStream) { ++d.categoryBlockCount; }},
      {"count one block larger",
       [](UnicodeCharTablesData& d, RleStream, RleStream) { d.count += 512; }},
      {"negative count", [](UnicodeCharTablesData& d, RleStream, RleStream) { d.count = -1; }},
      {"case block number past the blocks",
       [](UnicodeCharTablesData& d, RleStream, RleStream one) { d.upperCaseTable = one; }},
      {"category block number past the blocks",
       [](UnicodeCharTablesData& d, RleStream, RleStream one) {
         // One entry covers 128 code points, so the count is lowered to match. The table then
         // decodes to exactly the right length, and only the block number 1 is wrong.
         d.categoryTable = one;
         d.count = 128;
       }},
  };
  for (const Case& c : cases) {
    UnicodeCharTablesData data = handMadeData();
    c.change(data, cutOff, blockOne);
    UnicodeCharTables tables;
    // The object is filled with good data first, so the checks below prove that a failed build
    // removes the old contents and does not merely leave a new object empty.
    ASSERT_TRUE(tables.build(unicodeCharTablesData)) << c.what;
    EXPECT_FALSE(tables.build(data)) << c.what;
    EXPECT_EQ(0, tables.count()) << c.what;
    // The stored data would give 'a' here and 'A' on the next line, so old contents would be
    // noticed.
    EXPECT_EQ('A', tables.toLowerCase('A')) << c.what << ": identity once empty";
    EXPECT_EQ('a', tables.toUpperCase('a')) << c.what << ": identity once empty";
    EXPECT_EQ(0, tables.category('A')) << c.what;
  }
}

TEST(UnicodeCharTables, ClearEmptiesAndBuildRefills) {
  UnicodeCharTables tables;
  EXPECT_EQ(0, tables.count()) << "a new object is empty";
  EXPECT_EQ('A', tables.toLowerCase('A'));
  ASSERT_TRUE(tables.build(unicodeCharTablesData));
  EXPECT_EQ('a', tables.toLowerCase('A'));
  tables.clear();
  EXPECT_EQ(0, tables.count());
  EXPECT_EQ('A', tables.toLowerCase('A'));
  // After clearing, the block pointer array is null as well, so code that reads the tables
  // directly must not use it before the next build.
  EXPECT_EQ(nullptr, tables.lowerCaseTable());
  // Clearing is not final: the same object can be built again.
  ASSERT_TRUE(tables.build(unicodeCharTablesData));
  EXPECT_EQ('A', tables.toUpperCase('a'));
}

TEST(UnicodeCharTables, ProcessWideTablesAfterTheStaticInitialiser) {
  // The test program also makes this call before the tests begin; repeating it here keeps the test
  // independent of that.
  initUnicodeCharTables();
  initUnicodeCharTables();  // a second call changes nothing
  const UnicodeCharTables& tables = getUnicodeCharTables();
  EXPECT_EQ(195102, tables.count());
  EXPECT_EQ(0x006B, tables.toLowerCase(0x212A));
  EXPECT_EQ(0x039C, tables.toUpperCase(0x00B5));
}

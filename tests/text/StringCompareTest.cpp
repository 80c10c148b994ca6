/*
 * Checks how strings are ordered, matched and hashed. The table of comparisons runs each row
 * through several overloads, so that narrow text, wide text and string objects must give one
 * answer for the same content. Comparison by code point and the hash do not depend on the encoding
 * that holds the text. Collation is checked apart, by the sign of its result.
 */
#include <gtest/gtest.h>

#include "vemo/CObject.h"
#include "vemo/String.h"

using namespace vemo;

TEST(StringCompareTest, CompareByCodePointWithStartAndCount) {
  struct Row {
    const char* what;
    const char* self;
    int index;
    const char* other;
    int count;
    int expected;
  };
  // Results are exactly -1, 0 or 1. With count 5, "ab" against "abc" runs out after two characters
  // and is smaller, whereas "abc" against "abc" ends on both sides and is equal. 0xE9 sorts after
  // 'a' because the characters compare as 233 and 97, not as signed bytes.
  const Row rows[] = {
      {"smaller last char", "abc", 0, "abd", -1, -1},
      {"longer than other", "abc", 0, "ab", -1, 1},
      {"shorter than other", "abc", 0, "abcd", -1, -1},
      {"equal", "abc", 0, "abc", -1, 0},
      {"count 0 compares nothing", "abc", 0, "xyz", 0, 0},
      {"count stops before difference", "abcdef", 0, "abcX", 3, 0},
      {"count beyond a shorter self", "ab", 0, "abc", 5, -1},
      {"both end within count", "abc", 0, "abc", 5, 0},
      {"start moves only self", "xxabc", 2, "abc", -1, 0},
      {"empty against empty", "", 0, "", -1, 0},
      {"empty against text", "", 0, "a", -1, -1},
      {"unsigned order", "\xE9", 0, "a", -1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    String self = String::fromLatin1(row.self);
    String wideOther = String::fromLatin1(row.other);
    // The const wchar_t* overloads get no length, so the text must be terminated. wideCopy has to
    // stay alive while wide is used, which points into its buffer.
    String wideCopy = String::toWCharZ(wideOther);
    const wchar_t* wide = static_cast<const wchar_t*>(wideCopy.getData());
    EXPECT_EQ(self->compare(row.other, row.index, row.count), row.expected);
    EXPECT_EQ(self->compare(wide, row.index, row.count), row.expected);
    EXPECT_EQ(self->compare(wideOther.get(), self->getPosition(row.index), row.count),
              row.expected);
    EXPECT_EQ(self->equals(row.other, row.index, row.count), row.expected == 0);
    EXPECT_EQ(self->equals(wide, row.index, row.count), row.expected == 0);
  }
}

TEST(StringCompareTest, NullStringComparesAsEmpty) {
  // The null string is still an object, so methods can be called through it.
  String nullString(null);
  EXPECT_EQ(nullString->compare("", 0, -1), 0);
  EXPECT_EQ(nullString->compare("a", 0, -1), -1);
  EXPECT_TRUE(nullString->equals(String().get(), 0, -1));
  EXPECT_EQ(nullString.hashCode(), 0);
}

// Folding is the simple lower-case mapping: final sigma, micro sign and long s keep
// their own identity.
TEST(StringCompareTest, IgnoreCaseUsesTheSimpleLowerCaseMapping) {
  struct Row {
    const char* what;
    unsigned int self;
    unsigned int other;
    bool equal;
  };
  // The mapping works on whole code points: 0x10400 lies above 0xFFFF and still folds to 0x10428.
  // 0x3C2 is already lower case, so it does not meet 0x3C3.
  const Row rows[] = {
      {"ASCII", 'A', 'a', true},
      {"Latin-1", 0xC0, 0xE0, true},
      {"sigma", 0x3A3, 0x3C3, true},
      {"final sigma stays", 0x3C2, 0x3C3, false},
      {"micro sign stays", 0xB5, 0x3BC, false},
      {"long s stays", 0x17F, 's', false},
      {"dotted capital I", 0x130, 'i', true},
      {"Kelvin sign", 0x212A, 'k', true},
      {"Deseret", 0x10400, 0x10428, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const unsigned int selfText[] = {row.self, 0};
    const unsigned int otherText[] = {row.other, 0};
    String self = String::fromUTF32(selfText);
    String other = String::fromUTF32(otherText);
    EXPECT_EQ(self->equalsIgnoreCase(other.get(), 0, -1), row.equal);
    EXPECT_EQ(self->compareIgnoreCase(other.get(), 0, -1) == 0, row.equal);
    EXPECT_FALSE(row.self != row.other && self->equals(other.get(), 0, -1));
  }
  EXPECT_EQ(String("ABC")->compareIgnoreCase("abc", 0, -1), 0);
  EXPECT_EQ(String("B")->compareIgnoreCase("a", 0, -1), 1);
}

TEST(StringCompareTest, HashIsTheSameInEveryEncoding) {
  EXPECT_EQ(String().hashCode(), 0);
  // Strings that compare equal across encodings must share a hash, or a hashed lookup would miss
  // them.
  EXPECT_EQ(String::fromLatin1("abc").hashCode(), 6959);
  EXPECT_EQ(String::fromUTF8Bytes("abc").hashCode(), 6959);
  EXPECT_EQ(String(L"abc").hashCode(), 6959);
  EXPECT_EQ(String::toUTF8Z(String(L"abc")).hashCode(), 6959);
  const String long1 = String::fromLatin1("the quick brown fox jumps over the lazy dog");
  EXPECT_GE(long1.hashCode(), 0);
  EXPECT_EQ(long1.hashCode(), String::toWCharZ(long1).hashCode());
}

TEST(StringCompareTest, CompareToOrdersStringsAndNonStrings) {
  String a = String::fromLatin1("a");
  String b = String::fromLatin1("b");
  EXPECT_EQ(a->compareTo(b.get()), -1);
  EXPECT_EQ(b->compareTo(a.get()), 1);
  EXPECT_EQ(a->compareTo(String(L"a").get()), 0);
  P<CObject> plain = make<CObject>();
  int forwards = a->compareTo(plain.get());
  // Against an object that is not a string only a non-zero result is required; its sign is left
  // open.
  EXPECT_NE(forwards, 0);
}

TEST(StringCompareTest, CollateOrdersWholeStrings) {
  String a = String::fromLatin1("apple");
  EXPECT_EQ(a->collate(L"apple"), 0);
  // Unlike compare, collate is held only to the sign of an unequal result.
  EXPECT_LT(a->collate(L"banana"), 0);
  EXPECT_GT(a->collate(String(L"aardvark").get()), 0);
  EXPECT_EQ(a->collateIgnoreCase(L"APPLE"), 0);
  EXPECT_EQ(a->collate("apple"), 0);
}

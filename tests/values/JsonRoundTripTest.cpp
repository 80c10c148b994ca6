/*
 * Draws random variant trees from fixed seeds, prints them as JSON, parses the text and checks
 * that the tree read back equals the one printed. TreeMaker builds the trees by mutual recursion:
 * container() makes a map or an array, whose entries come from value(), which returns either a
 * scalar or a smaller container. Comparison goes through sameTree(), which prints both trees in
 * compact form, so it relies on the very printer under test. The last test adds hand-picked values
 * at the edges of their types and checks them directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "ValuesTestSupport.h"
#include "vemo/CJsonParser.h"
#include "vemo/CJsonPrinter.h"
#include "vemo/CVariantArray.h"
#include "vemo/CVariantBoolean.h"
#include "vemo/CVariantDouble.h"
#include "vemo/CVariantInt64.h"
#include "vemo/CVariantMap.h"
#include "vemo/CVariantNull.h"
#include "vemo/CVariantString.h"
#include "vemo/Cast.h"

using namespace vemo;
using valuestest::fromWide;
using valuestest::wide;

namespace {

// Random trees of every kind, doubles of every finite kind among them.
class TreeMaker {
 public:
  explicit TreeMaker(unsigned seed) : m_random(seed) {}

  P<IVariant> container(int depth) {
    return pick(2) ? P<IVariant>(map(depth)) : P<IVariant>(array(depth));
  }

 private:
  // The distribution includes both ends, so count must be at least 1 and the result runs from 0 to
  // count - 1.
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

  std::wstring text() {
    // Escaped characters, control characters, non-ASCII and surrogate pairs.
    static const wchar_t* const kPieces[] = {
        L"a",  L"Z",    L"\"",     L"\\",     L"/",          L"\b", L"\f", L"\n", L"\r",
        L"\t", L"\x01", L"\u00e9", L"\u20ac", L"\U0001F600", L" ",  L"{",  L"]"};
    std::wstring result;
    const int length = pick(8);
    // The bound 17 is the number of entries in kPieces, and the two must change together. One
    // piece may add two wchar_t units, so the string can be longer than length.
    for (int i = 0; i < length; ++i) result += kPieces[pick(17)];
    return result;
  }

  P<IVariant> scalar() {
    switch (pick(6)) {
      case 0:
        return make<CVariantNull>();
      case 1:
        return make<CVariantBoolean>(pick(2) == 1);
      case 2: {
        // Two 32-bit draws fill all 64 bits. Half of the results are then cut to -999 to 999 by
        // the remainder, which takes the sign of the dividend, so short numbers turn up as well.
        const int64_t wide = (static_cast<int64_t>(m_random()) << 32) ^ m_random();
        return make<CVariantInt64>(pick(2) ? wide : wide % 1000);
      }
      case 3:
        return make<CVariantDouble>(real());
      // Covers the draws 3, 4 and 5, so about half of all scalars are strings.
      default:
        return make<CVariantString>(fromWide(text()));
    }
  }

  // Any finite bit pattern, a whole number, a zero of either sign, a subnormal or a
  // short decimal.
  double real() {
    switch (pick(5)) {
      case 0: {
        // Draws again when the exponent bits are all ones, which is NaN or an infinity, since JSON
        // has no number for those.
        for (;;) {
          const uint64_t bits = (static_cast<uint64_t>(m_random()) << 32) | m_random();
          double value = 0;
          std::memcpy(&value, &bits, sizeof(value));
          if (std::isfinite(value)) return value;
        }
      }
      case 1:
        // The difference lies between -2147483647 and 2147483648 and needs at most 32 bits of
        // mantissa, so scaling by up to 2^39 stays exact and the value stays whole.
        return static_cast<double>(static_cast<int64_t>(m_random()) - 0x7FFFFFFF) *
               std::pow(2.0, pick(40));
      case 2:
        return pick(2) ? 0.0 : -0.0;
      case 3:
        // Scales a 32-bit integer by the smallest subnormal, 2^-1074. The result stays below
        // 2^-1042, well under the smallest normal double, 2^-1022.
        return (pick(2) ? -1 : 1) * std::ldexp(static_cast<double>(m_random()), -1074);
      default:
        return (pick(2) ? -1 : 1) * (pick(100000) / 1000.0) * std::pow(10.0, pick(11) - 5);
    }
  }

  P<IVariant> value(int depth) {
    // Each container lowers depth by one and depth 0 gives only scalars, which ends the recursion.
    // Starting from container(4), at most five containers are nested.
    return depth > 0 && pick(3) == 0 ? container(depth - 1) : scalar();
  }

  P<CVariantMap> map(int depth) {
    P<CVariantMap> result = make<CVariantMap>();
    const int count = pick(6);
    // Keys may be empty or repeat. Both arguments draw from m_random and C++ leaves their order
    // open, so the tree a seed gives can differ between compilers.
    for (int i = 0; i < count; ++i) result->set(fromWide(text()), value(depth));
    return result;
  }

  P<CVariantArray> array(int depth) {
    P<CVariantArray> result = make<CVariantArray>();
    const int count = pick(6);
    for (int i = 0; i < count; ++i) result->add(value(depth));
    return result;
  }

  std::mt19937 m_random;
};

// Structural equality: the compact text tells every kind and every double apart.
::testing::AssertionResult sameTree(IVariant* expected, IVariant* actual) {
  const std::wstring a = wide(printJson(expected, false));
  const std::wstring b = wide(printJson(actual, false));
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "trees differ";
}

TEST(JsonRoundTripTest, RandomTreesReadBackAsPrinted) {
  TreeMaker maker(20261227);
  for (int round = 0; round < 300; ++round) {
    P<IVariant> tree = maker.container(4);
    for (bool pretty : {false, true}) {
      const String text = printJson(tree, pretty);
      P<CJsonParser> parser = make<CJsonParser>();
      P<IVariant> back = parser->parse(text);
      // Stops the test here on a null result, before sameTree() would have to print it.
      ASSERT_FALSE(back.isNull()) << "round " << round;
      EXPECT_TRUE(sameTree(tree, back)) << "round " << round << (pretty ? " pretty" : " compact");
      // Printing the read-back tree gives the same text again.
      EXPECT_EQ(wide(text), wide(printJson(back, pretty))) << "round " << round;
    }
  }
}

// One printer used for tree after tree gives each text with the characters of its own
// bytes, and the text reads back as the tree.
TEST(JsonRoundTripTest, AReusedPrinterCountsEachTextAfresh) {
  TreeMaker maker(20261228);
  for (bool pretty : {false, true}) {
    P<CJsonPrinter> printer = make<CJsonPrinter>(pretty);
    for (int round = 0; round < 100; ++round) {
      P<IVariant> tree = maker.container(3);
      // The same printer runs twice for each tree, first for bytes and then for text, so anything
      // left over from the previous call would show up as a wrong length or wrong characters.
      const std::string bytes = printer->printUTF8(tree);
      const String text = printer->print(tree);
      const String same = String::fromUTF8Bytes(bytes.data(), static_cast<int>(bytes.size()));
      ASSERT_EQ(same.getLength(), text.getLength()) << "round " << round;
      EXPECT_TRUE(text->equals(same.get(), 0, -1)) << "round " << round;
      P<CJsonParser> parser = make<CJsonParser>();
      EXPECT_TRUE(sameTree(tree, parser->parse(text))) << "round " << round;
    }
  }
}

TEST(JsonRoundTripTest, ScalarKindsSurviveExactly) {
  P<CVariantArray> array = make<CVariantArray>();
  array->add(make<CVariantInt64>(INT64_MIN));
  array->add(make<CVariantInt64>(INT64_MAX));
  // This is 2^53 + 1, which no double can hold: a parser going through double would return
  // 9007199254740992.
  array->add(make<CVariantInt64>(9007199254740993LL));
  array->add(make<CVariantDouble>(0.5));
  // The explicit length 7 keeps the NUL and what follows it; without it the string would end after
  // "nul".
  array->add(make<CVariantString>(fromWide(std::wstring(L"nul\0end", 7))));
  P<CJsonParser> parser = make<CJsonParser>();
  // The document is kept in a variable because back is a raw pointer into it.
  const P<IVariant> document = parser->parse(printJson(array, true));
  CVariantArray* back = castOrThrow<CVariantArray>(document);
  ASSERT_EQ(5, back->getCount());
  EXPECT_EQ(INT64_MIN, castOrThrow<CVariantInt64>(back->get(0))->get());
  EXPECT_EQ(INT64_MAX, castOrThrow<CVariantInt64>(back->get(1))->get());
  EXPECT_EQ(9007199254740993LL, castOrThrow<CVariantInt64>(back->get(2))->get());
  EXPECT_EQ(0.5, castOrThrow<CVariantDouble>(back->get(3))->get());
  EXPECT_EQ(std::wstring(L"nul\0end", 7), wide(castOrThrow<CVariantString>(back->get(4))->get()));
}

}  // namespace

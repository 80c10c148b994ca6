/*
 * Pins down how numbers are parsed from text, printed and converted between box types. Parsing
 * runs mostly through tables whose rows give a value or a failure, with parseErrorOf turning a
 * raised CParseError into text that can be compared. The real-number tests depend on the
 * process-wide C locale: the tables expect a decimal point, and ScopedLocale switches to a comma
 * for one block and back. The conversion tests use CBoxBundle, one object that offers several
 * boxes, to show which box each conversion prefers.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "vemo/CBool.h"
#include "vemo/CDouble.h"
#include "vemo/CFloat.h"
#include "vemo/CInt.h"
#include "vemo/CInt64.h"
#include "vemo/CObject.h"
#include "vemo/CParseError.h"
#include "vemo/CStringFormat.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/ValueConversions.h"

using namespace vemo;

namespace {

// The 32-bit and 64-bit parsers share this text, and an overflow raises it just as a stray
// character does.
const char kIntegerError[] = "Error parsing integer.";
const char kRealError[] = "Error parsing floating point value.";

// The Latin-1 buffer is a temporary that lives to the end of the statement, so the characters are
// copied into the std::string before it goes.
std::string narrow(const String& s) {
  return std::string(static_cast<const char*>(String::toLatin1Z(s).getData()));
}

// The description of the parse error the call raises, or "" when it raises none.
template <class F>
std::string parseErrorOf(F call) {
  // Only CParseError is caught; any other exception leaves the helper and fails the test.
  try {
    call();
  } catch (const CParseError& error) {
    EXPECT_EQ("Parse error", narrow(error.getName()));
    return narrow(error.getDescription());
  }
  return "";
}

// The expected value is 64 bits wide so that one row type serves both integer parsers;
// checkIntTable casts it to the parser's own type.
struct IntCase {
  const char* what;
  const wchar_t* text;
  int radix;
  int64_t expected;  // when no error
  bool fails;
};

// The digits are read as an unsigned 32-bit magnitude, and only a magnitude that needs a 33rd bit
// fails. The sign is applied afterwards, modulo 2^32. So 4294967295 gives -1, and -2147483649
// gives 4294967296 - 2147483649 = 2147483647, while -4294967296 fails before its sign matters. The
// limit concerns the value and not the number of digits, which is why leading zeros do no harm.
const IntCase kIntParseCases[] = {
    {"plain", L"123", 10, 123, false},
    {"plus sign", L"+7", 10, 7, false},
    {"minus zero", L"-0", 10, 0, false},
    {"negative", L"-2147483648", 10, INT32_MIN, false},
    {"wraps past the top", L"2147483648", 10, INT32_MIN, false},
    {"top of 32 bits is its pattern", L"4294967295", 10, -1, false},
    {"one bit more than 32", L"4294967296", 10, 0, true},
    {"far beyond 32 bits", L"99999999999999999999999", 10, 0, true},
    {"negated beyond 32 bits", L"-4294967296", 10, 0, true},
    {"eight hex digits", L"ffffffff", 16, -1, false},
    {"nine hex digits", L"100000000", 16, 0, true},
    {"leading zeros add no bits", L"000000000004294967295", 10, -1, false},
    {"lower hex", L"ff", 16, 255, false},
    {"upper hex", L"FF", 16, 255, false},
    {"radix 36", L"zz", 36, 35 * 36 + 35, false},
    {"radix above 36 acts as 36", L"z", 50, 35, false},
    {"binary", L"101", 2, 5, false},
    {"sign alone", L"+", 10, 0, true},
    {"empty", L"", 10, 0, true},
    {"minus alone", L"-", 10, 0, true},
    {"two signs", L"--1", 10, 0, true},
    {"sign after digits", L"1-", 10, 0, true},
    {"negation wraps as well", L"-2147483649", 10, INT32_MAX, false},
    {"letters beyond the radix", L"fg", 16, 0, true},
    {"negative radix reads no digit", L"1", -10, 0, true},
    {"non-ASCII digit", L"\u0661", 10, 0, true},

    {"trailing letter", L"12a", 10, 0, true},
    {"digit beyond the radix", L"19", 8, 0, true},
    {"radix 0 reads no digit", L"1", 0, 0, true},
    {"leading blank", L" 1", 10, 0, true},
    {"trailing blank", L"1 ", 10, 0, true},
};

// Runs a table through one parser: each row parses to its value or raises the
// integer parse error.
template <class T, size_t N, class Parse>
void checkIntTable(const IntCase (&rows)[N], Parse parse) {
  for (const IntCase& row : rows) {
    SCOPED_TRACE(row.what);
    T value = 0;
    // When the parser raises, the assignment never happens and value keeps its 0, so a failing row
    // compares the error alone.
    const std::string error = parseErrorOf([&] { value = parse(String(row.text), row.radix); });
    if (row.fails) {
      EXPECT_EQ(kIntegerError, error);
    } else {
      EXPECT_EQ("", error);
      EXPECT_EQ(static_cast<T>(row.expected), value);
    }
  }
}

TEST(NumberTextTest, IntParseTable) {
  checkIntTable<int>(kIntParseCases, [](const String& t, int r) { return CInt::parse(t, r); });
}

// The same rule with 64 bits: the magnitude ffffffffffffffff is 2^64 - 1, and negating it modulo
// 2^64 gives 1.
const IntCase kInt64ParseCases[] = {
    {"plain", L"1099511627776", 10, INT64_C(1099511627776), false},
    {"wraps to the smallest", L"9223372036854775808", 10, INT64_MIN, false},
    {"top of 64 bits is its pattern", L"18446744073709551615", 10, -1, false},
    {"one bit more than 64", L"18446744073709551616", 10, 0, true},
    {"sixteen hex digits", L"-ffffffffffffffff", 16, 1, false},
    {"seventeen hex digits", L"10000000000000000", 16, 0, true},
    {"negative", L"-9223372036854775807", 10, -INT64_MAX, false},
    {"hex", L"-ffffffffff", 16, -INT64_C(0xffffffffff), false},
    {"sign alone", L"-", 10, 0, true},
    {"trailing letter", L"12x", 10, 0, true},
};

TEST(NumberTextTest, Int64ParseTable) {
  checkIntTable<int64_t>(kInt64ParseCases,
                         [](const String& t, int r) { return CInt64::parse(t, r); });
}

TEST(NumberTextTest, PrefixAndDigitCounts) {
  // Starts at a value no count can have, so a call that leaves it untouched is noticed.
  int count = -1;
  EXPECT_EQ(12, CInt::parseDigits(String(L"12ab"), &count, 10));
  EXPECT_EQ(2, count);
  // The count covers the sign as well: "-12" is three characters. parseDigits takes no sign, as
  // the last check of this test shows.
  EXPECT_EQ(-12, CInt::parsePrefix(String(L"-12ab"), &count, 10));
  EXPECT_EQ(3, count);
  EXPECT_EQ(12, CInt::parseDigits(String(L"12"), nullptr, 10));
  EXPECT_EQ(INT64_C(-5), CInt64::parsePrefix(String(L"-5;"), &count, 10));
  EXPECT_EQ(2, count);
  EXPECT_EQ(kIntegerError, parseErrorOf([] { CInt::parseDigits(String(L"-1"), nullptr, 10); }));
}

TEST(NumberTextTest, UnsignedAndDefaultForms) {
  EXPECT_EQ(8080, CInt::parseUnsigned(String(L"8080")));
  EXPECT_EQ(kIntegerError, parseErrorOf([] { CInt::parseUnsigned(String(L"-5")); }));
  EXPECT_EQ(kIntegerError, parseErrorOf([] { CInt::parseUnsigned(String(L"+5")); }));
  EXPECT_EQ(INT64_C(123456789012), CInt64::parseUnsigned(String(L"123456789012")));
  EXPECT_EQ(kIntegerError, parseErrorOf([] { CInt64::parseUnsigned(String(L"1-")); }));
  // The default replaces the error for bad text, for empty text and for a number beyond 32 bits.
  EXPECT_EQ(-1, CInt::parseOrDefault(String(L"x"), -1));
  EXPECT_EQ(-1, CInt::parseOrDefault(String(L""), -1));
  EXPECT_EQ(42, CInt::parseOrDefault(String(L"42"), -1));
  EXPECT_EQ(-1, CInt::parseOrDefault(String(L"4294967296"), -1));
  // This is 2^32 + 80. A parser that kept only the low 32 bits would return a plausible 80 instead
  // of failing.
  EXPECT_EQ(kIntegerError, parseErrorOf([] { CInt::parseUnsigned(String(L"4294967376")); }));
  EXPECT_EQ(kIntegerError,
            parseErrorOf([] { CInt::parseDigits(String(L"4294967296;"), nullptr, 10); }));
}

TEST(NumberTextTest, IsNumeric) {
  const struct {
    const wchar_t* text;
    bool numeric;
  } rows[] = {{L"", false}, {L"0123", true}, {L"12 ", false}, {L"-1", false}, {L"7", true}};
  for (const auto& row : rows) {
    // The texts have lengths 0, 4, 3, 2 and 1, so the length alone identifies the row.
    SCOPED_TRACE(testing::Message() << "text of length " << wcslen(row.text));
    EXPECT_EQ(row.numeric, CInt::isNumeric(String(row.text)));
  }
  // A null string is a case apart from the empty one in the table, and is not numeric either.
  EXPECT_FALSE(CInt::isNumeric(String(null)));
}

TEST(NumberTextTest, IntegerPrinting) {
  // The smallest value has no positive counterpart in its type, so printing cannot simply negate
  // it and write the digits; the same holds for INT64_MIN below.
  EXPECT_EQ("-2147483648", narrow(CInt::toString(INT32_MIN)));
  EXPECT_EQ("2147483647", narrow(CInt::toString(INT32_MAX)));
  EXPECT_EQ("0", narrow(CInt::toString(0)));
  EXPECT_EQ("-9223372036854775808", narrow(CInt64::toString(INT64_MIN)));
  EXPECT_EQ("1099511627776", narrow(CInt64::toString(INT64_C(1099511627776))));
}

struct RealCase {
  const char* what;
  const wchar_t* text;
  double expected;
  bool fails;
};

// The C function strtod would skip leading blanks and accept inf, nan and 0x10, all of which must
// fail here. A mark e or d without digits after it, even with one sign, counts as no exponent, so
// "1e+" is 1. Two signs or a letter after the exponent make the whole text fail.
const RealCase kRealParseCases[] = {
    {"integer", L"42", 42, false},
    {"fraction", L"1.5", 1.5, false},
    {"negative", L"-0.25", -0.25, false},
    {"plus sign", L"+2", 2, false},
    {"leading point", L".5", 0.5, false},
    {"trailing point", L"5.", 5, false},
    {"exponent with sign", L"1e+5", 100000, false},
    {"negative exponent", L"25E-1", 2.5, false},
    {"d exponent mark", L"1d2", 100, false},
    {"bare exponent mark", L"1e", 1, false},
    {"point alone", L".", 0, true},
    {"minus alone", L"-", 0, true},
    {"empty", L"", 0, true},
    {"leading blank", L" 1", 0, true},
    {"leading tab", L"\t1", 0, true},
    {"trailing blank", L"1 ", 0, true},
    {"infinity", L"inf", 0, true},
    {"not a number", L"nan", 0, true},
    {"hexadecimal", L"0x10", 0, true},
    {"comma under a point locale", L"1,5", 0, true},
    {"exponent sign without digits", L"1e+", 1, false},
    {"upper D exponent mark", L"2D1", 20, false},
    {"plus before a point", L"+.5", 0.5, false},
    {"minus before a point", L"-.5", -0.5, false},
    {"exponent without mantissa", L"e5", 0, true},
    {"two points", L"1.2.3", 0, true},
    {"letter after the exponent", L"1e5x", 0, true},
    {"two exponent signs", L"1e+-5", 0, true},
};

TEST(NumberTextTest, RealParseTable) {
  for (const RealCase& row : kRealParseCases) {
    SCOPED_TRACE(row.what);
    double value = 0;
    const std::string error = parseErrorOf([&] { value = CDouble::parse(String(row.text)); });
    if (row.fails) {
      EXPECT_EQ(kRealError, error);
    } else {
      EXPECT_EQ("", error);
      EXPECT_DOUBLE_EQ(row.expected, value);
    }
  }
}

TEST(NumberTextTest, RealPrefixCount) {
  int count = -1;
  EXPECT_DOUBLE_EQ(-1.5, CDouble::parsePrefix(String(L"-1.5e0xyz"), &count));
  // Six characters belong to the number: the sign, 1, the point, 5, e and 0.
  EXPECT_EQ(6, count);
}

TEST(NumberTextTest, RealPrinting) {
  // The texts follow printf's %g: six significant digits without trailing zeros, and an exponent
  // once it is below -4 or at least 6. Hence 100000 stays plain while 123456789 is rounded to
  // 1.23457e+08.
  const struct {
    double value;
    const char* text;
  } rows[] = {{0.1, "0.1"},       {1e20, "1e+20"}, {-2.5, "-2.5"},
              {100000, "100000"}, {1e-5, "1e-05"}, {123456789, "1.23457e+08"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.text, narrow(CDouble::toString(row.value)));
  }
}

// Sets a locale for the test's scope and restores the previous one.
class ScopedLocale {
 public:
  // Passing a null name only queries the current locale. The answer is copied into a string before
  // the constructor's body switches, because a later setlocale call may overwrite the buffer it
  // points to.
  explicit ScopedLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr)) {
    // setlocale returns null and changes nothing when the system lacks the locale, so callers have
    // to check active().
    m_active = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
  bool active() const { return m_active; }

 private:
  std::string m_previous;
  bool m_active;
};

TEST(NumberTextTest, LocaleDecimalComma) {
  {
    // The inner block ends this object's life before the last two checks, which need the previous
    // locale back. The destructor also runs when an assertion leaves the test early.
    ScopedLocale german("German_Germany.1252");
    ASSERT_TRUE(german.active());
    ASSERT_EQ(',', *std::localeconv()->decimal_point);
    EXPECT_DOUBLE_EQ(1.5, CDouble::parse(String(L"1,5")));
    EXPECT_DOUBLE_EQ(1.5, CDouble::parse(String(L"1.5")));  // the point always works
    EXPECT_DOUBLE_EQ(-0.25, CDouble::parse(String(L"-,25")));
    EXPECT_EQ("1,5", narrow(CDouble::toString(1.5)));
    // The formatter's real fields follow the locale too.
    EXPECT_EQ("1,50", narrow(CStringFormat(String("%.2f")).doDouble(1.5).getResult()));
  }
  EXPECT_EQ('.', *std::localeconv()->decimal_point);
  EXPECT_EQ(kRealError, parseErrorOf([] { CDouble::parse(String(L"1,5")); }));
}

TEST(NumberTextTest, BoxesHoldAndChangeTheirValue) {
  P<CInt> box = make<CInt>(5);
  EXPECT_EQ(5, box->get());
  box->set(-7);
  EXPECT_EQ(-7, box->get());
  EXPECT_EQ(1, box->getRefCount());
  // The member toString names the class, not the number held; the static form that takes a value
  // prints the number.
  EXPECT_EQ("class vemo::CInt object", narrow(box->toString()));
}

// An object that offers the number boxes it bundles (each holding its own value) as
// cast candidates, so that one object answers to several box interfaces at once.
class CBoxBundle : public CObject {
 public:
  explicit CBoxBundle(std::vector<P<IBase>> boxes) : m_boxes(std::move(boxes)) {
    // The nodes get their final size before any is linked. Each one stores the address of the
    // next, and growing the vector during the loop could move them and leave those addresses
    // dangling.
    m_nodes.resize(m_boxes.size());
    for (size_t k = 0; k < m_boxes.size(); ++k) {
      m_nodes[k] = CastCandidate{m_boxes[k], k + 1 < m_boxes.size() ? &m_nodes[k + 1] : nullptr};
    }
  }
  // Answers true whatever type is asked for and leaves the second argument alone; the boxes are
  // reachable only through the candidate chain. The chain stays owned by the bundle, so it is
  // valid only while the bundle lives.
  bool supportsInterface(const std::type_info&, IBase**,
                         CastCandidate** candidates) const override {
    *candidates = m_nodes.empty() ? nullptr : const_cast<CastCandidate*>(&m_nodes[0]);
    return true;
  }

 private:
  std::vector<P<IBase>> m_boxes;
  std::vector<CastCandidate> m_nodes;
};

TEST(NumberTextTest, ConversionsAskTheBoxesInTheirOwnOrder) {
  // Each box holds a value that tells which one a conversion read.
  const P<IBase> i32 = make<CInt>(1), i64 = make<CInt64>(2), f = make<CFloat>(4.0f),
                 d = make<CDouble>(8.0);
  const struct {
    const char* what;
    std::vector<P<IBase>> boxes;  // the order of the candidates does not matter
    int asInt;
    int64_t asInt64;
    float asFloat;
    double asDouble;
  } rows[] = {
      {"all four", {f, d, i64, i32}, 1, 2, 4, 8},
      {"no int: int64 before the reals", {f, d, i64}, 2, 2, 4, 8},
      {"int and reals: double before int for int64", {i32, f, d}, 1, 8, 4, 8},
      {"int and float", {f, i32}, 1, 1, 4, 4},
      {"int and int64: int64 first for the reals", {i32, i64}, 1, 2, 2, 2},
      {"reals only: double before float for int", {f, d}, 8, 8, 4, 8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const P<CBoxBundle> bundle = make<CBoxBundle>(row.boxes);
    EXPECT_EQ(row.asInt, toInt(bundle, -1));
    EXPECT_EQ(row.asInt64, toInt64(bundle, -1));
    EXPECT_EQ(row.asFloat, toFloat(bundle, -1));
    EXPECT_EQ(row.asDouble, toDouble(bundle, -1));
    // No bundle holds a CBool, and number boxes do not count as truth values, so the default comes
    // back.
    EXPECT_FALSE(toBool(bundle, false));
  }
}

TEST(NumberTextTest, ConversionTable) {
  const P<IBase> int1 = make<CInt>(1);
  // This is 2^32 + 1, so its low 32 bits are 1. A float has 24 significant bits and rounds it to
  // 2^32.
  const P<IBase> int64Big = make<CInt64>(INT64_C(4294967297));
  const P<IBase> doubleNeg = make<CDouble>(-2.7);
  const P<IBase> floatBox = make<CFloat>(2.5f);
  const P<IBase> boolTrue = make<CBool>(true);
  const P<IBase> hugeDouble = make<CDouble>(1e300);
  const struct {
    const char* what;
    const IBase* object;
    // All expected numbers are kept as double, which is exact for the integers here except
    // INT64_MAX. 99 marks the default passed to each conversion.
    double asInt, asInt64, asFloat, asDouble;
    int asBool;  // -1: the default
  } rows[] = {
      {"null gives the defaults", nullptr, 99, 99, 99, 99, -1},
      {"int", int1, 1, 1, 1, 1, -1},
      {"int64 narrows to its low bits", int64Big, 1, 4294967297.0, 4294967296.0, 4294967297.0, -1},
      {"double truncates toward zero", doubleNeg, -2, -2, -2.7f, -2.7, -1},
      {"float", floatBox, 2, 2, 2.5, 2.5, -1},
      {"bool is no number", boolTrue, 99, 99, 99, 99, 1},
      {"huge double saturates", hugeDouble, INT32_MAX, static_cast<double>(INT64_MAX),
       static_cast<float>(1e300), 1e300, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(static_cast<int>(row.asInt), toInt(row.object, 99));
    // As a double, INT64_MAX rounds up to 2^63, which no int64_t can hold. Casting it back would
    // be undefined, so this row is compared with the constant itself.
    if (row.asInt64 == static_cast<double>(INT64_MAX)) {
      EXPECT_EQ(INT64_MAX, toInt64(row.object, 99));
    } else {
      EXPECT_EQ(static_cast<int64_t>(row.asInt64), toInt64(row.object, 99));
    }
    EXPECT_FLOAT_EQ(static_cast<float>(row.asFloat), toFloat(row.object, 99));
    EXPECT_DOUBLE_EQ(row.asDouble, toDouble(row.object, 99));
    EXPECT_EQ(row.asBool == -1 ? false : row.asBool == 1, toBool(row.object, false));
  }
}

}  // namespace

/*
 * Feeds JSON texts to CJsonParser and compares the results with fixed expectations. Document cases
 * pass through outcomeOf, which turns a parsed tree into its compact print and an exception into
 * its kind and message, so one table holds successes and failures alike. Numbers are instead taken
 * out of a one-element array and checked for class and exact value. The later tests cover UTF-8
 * input, the depth limit, use after failures, values shared between documents, key order and
 * stream input. Since trees are compared as printed text, a change to the printer's compact layout
 * can fail tests here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <map>
#include <string>

#include "ValuesTestSupport.h"
#include "tests/support/DoubleCases.h"
#include "vemo/CEndOfStreamError.h"
#include "vemo/CJsonParser.h"
#include "vemo/CJsonParserError.h"
#include "vemo/CJsonPrinter.h"
#include "vemo/CParseError.h"
#include "vemo/CStringInStream.h"
#include "vemo/CVariantDouble.h"
#include "vemo/CVariantInt64.h"
#include "vemo/Cast.h"

using namespace vemo;
using valuestest::fromWide;
using valuestest::narrow;
using valuestest::wide;

namespace {

// The parser reports trouble through different exception classes, and the tables pin which one
// applies. Code that catches only one of them would notice if a case moved to another.
enum Outcome {
  kValue,       // parses; the compact print of the result is given
  kNoValue,     // parses to nothing
  kParseError,  // CParseError (and not CJsonParserError) with the message
  kJsonError,   // CJsonParserError with the message
  kEndOfData,   // CEndOfStreamError
};

struct DocumentCase {
  const char* what;
  std::wstring document;
  Outcome outcome;
  // The compact print for kValue and the message for the two parse errors. It must be empty for
  // kNoValue and kEndOfData, because outcomeOf gives no text for those.
  std::wstring text;
};

// What parsing the document gives: the compact print of the value or the message.
std::pair<Outcome, std::wstring> outcomeOf(const std::wstring& document) {
  // A new parser for each document, so no case can depend on the one before it. Reuse has its own
  // tests further down.
  P<CJsonParser> parser = make<CJsonParser>();
  try {
    P<IVariant> value = parser->parse(fromWide(document));
    // A null result is an outcome of its own and not an error: the empty text gives it, while a
    // text of blanks only throws.
    if (!value) return {kNoValue, L""};
    // The compact form drops the blanks of the source, so [ { } , [ ] ] is compared as [{},[]].
    return {kValue, wide(printJson(value, false))};
  } catch (const CJsonParserError& error) {
    // This handler stands before the one for CParseError so that a CJsonParserError is reported as
    // its own kind even where the other handler would accept it too.
    return {kJsonError, wide(error.getDescription())};
  } catch (const CParseError& error) {
    return {kParseError, wide(error.getDescription())};
  } catch (const CEndOfStreamError&) {
    // Only the kind is kept here, so a change to this error's message goes unnoticed by the table.
    return {kEndOfData, L""};
  }
}

// Expected where the text ends between tokens, as after the 2 in [1,2 or straight after a lone
// opening bracket. A zero unit inside the document gives it too, since the text counts as ended
// there.
const wchar_t kEndSkipping[] = L"end of stream found while advancing ignored chars";
// Expected where no opening brace or bracket turns up at all, as for hello or 42, and where a
// string is still open when the text ends.
const wchar_t kEnd[] = L"unexpected end of stream";

// Positions in the messages are byte offsets in two-byte units, counted past the character that
// was found. In {"a" 1} the 1 is the sixth unit, so the message says 12; in [1} the brace is the
// third, so it says 6. Messages are compared whole, spelling included. Reading starts at the first
// brace or bracket and stops at its partner, which is why text around a document and a second
// document do no harm. Cases with a zero unit give the length explicitly, or the literal would be
// cut at that unit.
const DocumentCase kDocuments[] = {
    // Document boundaries.
    {"empty text", L"", kNoValue, L""},
    {"blanks only", L"   \t\n", kParseError, kEnd},
    {"bare word", L"hello", kParseError, kEnd},
    {"quoted string alone", L"\"text\"", kParseError, kEnd},
    {"number alone", L"42", kParseError, kEnd},
    {"text around the document", L"xyz{\"a\": 1} trailing", kValue, L"{\"a\":1}"},
    {"byte-order mark and comment before", L"\ufeff// settings\n[1]", kValue, L"[1]"},
    {"second document not read", L"[1][2", kValue, L"[1]"},
    {"empty object", L"{}", kValue, L"{}"},
    {"empty array", L"[]", kValue, L"[]"},
    {"empty containers with blanks", L"[ { \t\r\n } , [ ] ]", kValue, L"[{},[]]"},
    {"nested", L"{\"a\":[1,{\"b\":null}],\"c\":{}}", kValue, L"{\"a\":[1,{\"b\":null}],\"c\":{}}"},
    {"duplicate key keeps the last", L"{\"a\":1,\"a\":2}", kValue, L"{\"a\":2}"},
    {"duplicate keys apart keep the last", L"{\"b\":1,\"a\":2,\"b\":3,\"a\":4,\"b\":5}", kValue,
     L"{\"a\":4,\"b\":5}"},
    {"keys come back sorted", L"{\"b\":1,\"a\":2,\"B\":3}", kValue, L"{\"B\":3,\"a\":2,\"b\":1}"},
    // Unclosed and malformed structures.
    {"object without closing brace", L"{\"a\":1", kParseError, kEndSkipping},
    {"array without closing bracket", L"[1,2", kParseError, kEndSkipping},
    {"lone opening brace", L"{", kParseError, kEndSkipping},
    {"lone opening bracket", L"[", kParseError, kEndSkipping},
    {"unclosed string", L"[\"abc", kParseError, kEnd},
    {"string ends after backslash", L"[\"abc\\", kJsonError, L"unexspected end of stream"},
    {"missing colon", L"{\"a\" 1}", kParseError,
     L"Expected char ':' not found at postion 12 - found '1'"},
    {"leading zero", L"{\"a\":012}", kParseError,
     L"Expected char '}' not found at postion 14 - found '1'"},
    {"trailing comma in object", L"{\"a\":1,}", kParseError,
     L"Expected char '\"' not found at postion 16 - found '}'"},
    {"trailing comma in array", L"[1,]", kJsonError, L"unknown object for parse value"},
    {"unquoted key", L"{a:1}", kParseError,
     L"Expected char '\"' not found at postion 4 - found 'a'"},
    {"missing comma", L"[1 2]", kParseError,
     L"Expected char ']' not found at postion 8 - found '2'"},
    {"mismatched bracket", L"[1}", kParseError,
     L"Expected char ']' not found at postion 6 - found '}'"},
    {"unknown value", L"[@]", kJsonError, L"unknown object for parse value"},
    {"single quotes", L"['a']", kJsonError, L"unknown object for parse value"},
    // Literals.
    {"true and false", L"[true,false]", kValue, L"[true,false]"},
    {"capital True", L"[True]", kJsonError, L"could not parse boolean value"},
    {"falsy", L"[falsy]", kJsonError, L"could not parse boolean value"},
    {"short word at the end", L"[tru", kEndOfData, L""},
    {"null in any case", L"[NULL,Null,nUlL,null]", kValue, L"[null,null,null,null]"},
    {"broken null", L"[nul]", kJsonError, L"Expected char 'l' not found at postion 10 - found ']'"},
    {"null cut off", L"[nu", kJsonError, L"unexspected end of stream"},
    // Strings and escapes.
    {"all short escapes", L"[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", kValue,
     L"[\"\\\"\\\\/\\b\\f\\n\\r\\t\"]"},
    {"u escape, small u", L"[\"\\u00e9\"]", kValue, L"[\"\u00e9\"]"},
    {"u escape, capital U and digits", L"[\"\\U00E9\"]", kValue, L"[\"\u00e9\"]"},
    {"surrogate pair escape", L"[\"\\ud83d\\ude00\"]", kValue, L"[\"\U0001F600\"]"},
    {"raw characters beyond the plane", L"[\"\U0001F600\"]", kValue, L"[\"\U0001F600\"]"},
    {"escaped zero unit", L"[\"a\\u0000b\"]", kValue, L"[\"a\\u0000b\"]"},
    {"u escape not hexadecimal", L"[\"\\u00g9\"]", kJsonError,
     L"could not parse unicode escaped string"},
    {"u escape cut off", L"[\"\\u00", kJsonError, L"stream size to small for reading unicode char"},
    {"unknown escape", L"[\"\\q\"]", kJsonError, L"unknown char in excaped string: q"},
    {"raw line break kept", L"[\"a\nb\"]", kValue, L"[\"a\\nb\"]"},
    {"raw control character kept", L"[\"a\x01\"]", kValue, L"[\"a\x01\"]"},
    {"empty string", L"[\"\"]", kValue, L"[\"\"]"},
    {"empty key", L"{\"\":1}", kValue, L"{\"\":1}"},
    {"text cut at a zero unit", std::wstring(L"[1]\0garbage", 11), kValue, L"[1]"},
    {"zero unit inside the document", std::wstring(L"[1,\0 2]", 7), kParseError, kEndSkipping},
    // Numbers.
    {"minus sign alone", L"[-]", kValue, L"[0]"},
    {"exponent with minus then plus", L"[1e-+3]", kValue, L"[0.001]"},
    {"exponent with plus then minus", L"[1e+-3]", kParseError,
     L"Expected char ']' not found at postion 10 - found '-'"},
    {"plus sign in front", L"[+1]", kJsonError, L"unknown object for parse value"},
    {"huge exponent", L"[1e999999999999]", kJsonError, L"number out of range"},
    {"negative huge exponent", L"[1e-999999999999]", kValue, L"[0.0]"},
    {"huge mantissa", L"[1" + std::wstring(400, L'0') + L"]", kJsonError, L"number out of range"},
};

// Uses EXPECT rather than ASSERT, so one wrong case does not hide the cases after it.
TEST(JsonParserTest, DocumentTable) {
  for (const DocumentCase& c : kDocuments) {
    const std::pair<Outcome, std::wstring> result = outcomeOf(c.document);
    // The text that came back is added to the message, because a wrong outcome is easiest to
    // understand from the print or the error text.
    EXPECT_EQ(c.outcome, result.first) << c.what << ": " << narrow(fromWide(result.second));
    EXPECT_EQ(c.text, result.second) << c.what;
  }
}

// Exactly one of the two expected values counts, chosen by isInteger; the other is left at 0 and
// not looked at.
struct NumberCase {
  const char* what;
  std::wstring text;
  bool isInteger;
  int64_t integer;
  double real;
};

// An integer is expected only without a point or exponent and within int64. So 9223372036854775807
// stays an integer, while one more becomes the double 9223372036854775808.0. The case
// 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through double would show.
// In the last two cases the digits and the exponent must be combined before any limit is applied:
// 0. with a million zeros and a 5 is 5e-1000001, and times 1e1000002 that makes 50.
const NumberCase kNumbers[] = {
    {"small integer", L"5", true, 5, 0},
    {"negative zero", L"-0", true, 0, 0},
    // A point or an exponent makes a double, whole or not, so printed doubles read back
    // as doubles.
    {"point zero", L"5.0", false, 0, 5.0},
    {"negative zero with a point", L"-0.0", false, 0, -0.0},
    {"fraction below 0.00001", L"2.000001", false, 0, 2.000001},
    {"fraction at 0.00001", L"2.00001", false, 0, 2.00001},
    {"fraction", L"2.5", false, 0, 2.5},
    {"exponent 1", L"1e1", false, 0, 10.0},
    {"exponent 2", L"1E2", false, 0, 100},
    {"half", L"5e-1", false, 0, 0.5},
    {"twelve tenths", L"12e-1", false, 0, 1.2},
    {"exponent with both signs", L"1e-+3", false, 0, 0.001},
    {"no integer digits", L"-.5", false, 0, -0.5},
    {"largest int64", L"9223372036854775807", true, INT64_MAX, 0},
    {"smallest int64", L"-9223372036854775808", true, INT64_MIN, 0},
    {"above 2^53 exact", L"9007199254740993", true, 9007199254740993LL, 0},
    {"one above int64", L"9223372036854775808", false, 0, 9223372036854775808.0},
    {"below int64", L"-9223372036854775809", false, 0, -9223372036854775808.0},
    {"far beyond uint64", L"123456789012345678901234567890", false, 0, 1.2345678901234568e29},
    {"largest double", L"1.7976931348623157e308", false, 0, 1.7976931348623157e308},
    {"smallest normal", L"2.2250738585072014e-308", false, 0, 2.2250738585072014e-308},
    {"long fraction", L"0.1234567890123456789012345678901234567890", false, 0, 0.12345678901234568},
    // The most digits read without a block from the heap, and one more.
    {"ninety-six digits, signed, with a negative exponent",
     L"-1." + std::wstring(95, L'2') + L"e-5", false, 0, -1.2222222222222222e-05},
    {"ninety-seven digits", L"3" + std::wstring(96, L'4') + L"e-90", false, 0, 3444444.4444444445},
    // Each the nearest double, to the last bit.
    {"seventeen digits", L"0.30000000000000004", false, 0, 0.30000000000000004},
    {"pi to fifteen digits", L"3.14159265358979", false, 0, 3.14159265358979},
    {"shortest form of a third", L"0.3333333333333333", false, 0, 1.0 / 3.0},
    {"smallest subnormal", L"5e-324", false, 0, 5e-324},
    {"below the smallest subnormal", L"-1e-400", false, 0, -0.0},
    // Exponents beyond any double's, outweighed by the count of digits.
    {"more fraction zeros than any double's exponent",
     L"0." + std::wstring(1000000, L'0') + L"5e1000002", false, 0, 50.0},
    {"more integer digits than any double's exponent",
     L"5" + std::wstring(1000000, L'0') + L"e-1000000", false, 0, 5.0},
};

TEST(JsonParserTest, NumberTable) {
  for (const NumberCase& c : kNumbers) {
    P<CJsonParser> parser = make<CJsonParser>();
    // The number is wrapped in an array because a bare number is not a document: 42 alone is an
    // error in the table above.
    P<IVariant> document = parser->parse(fromWide(std::wstring(L"[") + c.text + L"]"));
    // The cast throws if the document is not an array, so a wrong tree ends the test here rather
    // than at a null pointer below.
    P<IVariant> value = castOrThrow<CVariantArray>(document)->get(0);
    if (c.isInteger) {
      // The class is checked before the value, since 5 and 5.0 must come back as different kinds.
      // A null pointer means the wrong class, and the ASSERT stops the test before it is used.
      const CVariantInt64* integer = cast<CVariantInt64>(value);
      ASSERT_NE(nullptr, integer) << c.what;
      EXPECT_EQ(c.integer, integer->get()) << c.what;
    } else {
      const CVariantDouble* real = cast<CVariantDouble>(value);
      ASSERT_NE(nullptr, real) << c.what;
      // Compares bits because == would not do: 0.0 == -0.0 holds, yet -0.0 and -1e-400 must keep
      // their sign. It also allows no rounding slack, not even in the last place.
      EXPECT_EQ(testsupport::bitsOf(c.real), testsupport::bitsOf(real->get()))
          << c.what << ": " << real->get();
    }
  }
}

// UTF-8 texts, valid and not: the parser reads each as the string classes decode it.
const char* const kUtf8Texts[] = {
    "plain",
    "\xc2\x80 \xdf\xbf",                  // two-byte edges
    "\xe0\xa0\x80 \xef\xbf\xbf",          // three-byte edges
    "\xf0\x90\x80\x80 \xf4\x8f\xbf\xbf",  // four-byte edges
    "\xc0\xaf",                           // overlong slash
    "\xe0\x80\xaf",                       // overlong, three bytes
    "\xed\xa0\x80",                       // an encoded surrogate
    "\xf4\x90\x80\x80",                   // above U+10FFFF
    "\xf5\x80\x80\x80",                   // lead byte above F4
    "\xff\xfe",                           // never valid
    "\xc3",                               // cut-off sequence
    "\x80\x80",                           // continuation bytes alone
};

TEST(JsonParserTest, Utf8TextsReadAsTheStringClassesDecodeThem) {
  for (const char* text : kUtf8Texts) {
    const std::string document = std::string("[\"") + text + "\"]";
    // The length is passed along, and the bytes go in unchecked by the test, so the malformed
    // sequences reach the string class as they are.
    const String utf8 = String::fromUTF8Bytes(document.data(), static_cast<int>(document.size()));
    P<CJsonParser> parser = make<CJsonParser>();
    // The expected side decodes the string to wide units first and parses those. The parser then
    // gets the UTF-8 string itself, so the two ways of decoding are held against each other
    // without spelling out the replacement for each bad sequence.
    const std::pair<Outcome, std::wstring> expected = outcomeOf(wide(utf8));
    P<IVariant> value = parser->parse(utf8);
    // Malformed bytes must not make the parse fail. This also makes sure that the text compared
    // next is a print and not an error message.
    ASSERT_EQ(kValue, expected.first) << text;
    EXPECT_EQ(expected.second, wide(printJson(value, false))) << text;
  }
}

// With 100000 levels, a parser that recursed without a limit would be likely to crash the test
// program instead of failing one test.
TEST(JsonParserTest, DeepNestingIsRefusedWithoutOverflowingTheStack) {
  for (const wchar_t* pair : {L"[]", L"{}"}) {
    std::wstring deep;
    const int levels = 100000;
    // An object needs a key before it can hold the next level, so its opening is {"k": while an
    // array's is just the bracket. One level of each would read {"k":1} and [1].
    for (int i = 0; i < levels; ++i) deep += pair[0] == L'[' ? L"[" : L"{\"k\":";
    deep += L"1";
    for (int i = 0; i < levels; ++i) deep += pair[1];
    const std::pair<Outcome, std::wstring> result = outcomeOf(deep);
    EXPECT_EQ(kJsonError, result.first);
    EXPECT_EQ(L"nesting of objects and arrays too deep", result.second);
  }
}

// Takes the limit from kMaxDepth, so the test follows if the constant changes. Exactly kMaxDepth
// arrays parse, the innermost being empty, and one more around them is refused.
TEST(JsonParserTest, NestingUpToTheLimitParses) {
  std::wstring deep(CJsonParser::kMaxDepth, L'[');
  deep += std::wstring(CJsonParser::kMaxDepth, L']');
  EXPECT_EQ(kValue, outcomeOf(deep).first);
  EXPECT_EQ(kJsonError, outcomeOf(L"[" + deep + L"]").first);
}

TEST(JsonParserTest, ParserIsReusableAfterAFailure) {
  P<CJsonParser> parser = make<CJsonParser>();
  // The first failure leaves off inside an open array, the second deep inside nested ones. If
  // either left its depth or its half-built values behind, the last parse would show it.
  EXPECT_THROW(parser->parse(String("[1,")), CParseError);
  // 600 has to stay above kMaxDepth. These brackets are never closed, so below the limit the text
  // would simply run out and give the CParseError that the table lists for a lone bracket.
  std::wstring deep(600, L'[');
  EXPECT_THROW(parser->parse(fromWide(deep)), CJsonParserError);
  EXPECT_EQ(L"[2]", wide(printJson(parser->parse(String("[2]")), false)));
}

// A parser reused for many documents, each with many equal short texts and numbers
// (more than its tables of shared values hold without growing), gives every document
// its own values, none left over from the document before.
TEST(JsonParserTest, ReusedParserGivesEachDocumentItsOwnSharedValues) {
  // Made outside the loop on purpose: the test is about what one parser carries from document to
  // document.
  P<CJsonParser> parser = make<CJsonParser>();
  for (int document = 0; document < 4; ++document) {
    const std::wstring word = L"w" + std::to_wstring(document);
    std::wstring text = L"{";
    for (int i = 0; i < 300; ++i) {
      // For document 2 a member reads "k7":["w2","w2",2.5], so the same two texts and the same
      // number come 300 times, under 300 different keys.
      const std::wstring member = L"\"k" + std::to_wstring(i) + L"\":[\"" + word + L"\",\"" + word +
                                  L"\"," + std::to_wstring(document) + L".5]";
      text += (i ? L"," : L"") + member;
    }
    text += L"}";
    const std::wstring printed = wide(printJson(parser->parse(fromWide(text)), false));
    // Looks at the last member, which is read after the repeated values have been met many times.
    EXPECT_NE(std::wstring::npos, printed.find(L"\"k299\":[\"" + word + L"\",\"" + word + L"\"," +
                                               std::to_wstring(document) + L".5]"));
    for (int other = 0; other < 4; ++other) {
      if (other == document) continue;
      // The closing quote is part of the search, so only a whole text equal to another document's
      // word counts as left over.
      EXPECT_EQ(std::wstring::npos, printed.find(L"\"w" + std::to_wstring(other) + L"\""));
    }
  }
}

// Objects of few and of many members, their keys given in falling order and some given
// again further on: each comes back in key order with the last value of every key.
TEST(JsonParserTest, ObjectsOfAnySizeComeBackInKeyOrderWithTheLastValueOfEachKey) {
  for (const int members : {2, 3, 15, 16, 17, 40}) {
    // About a third of the members repeat a key. With 3 members there are 2 keys, given as k01,
    // k00, k01 with the values 0, 1, 2, and the result must be {"k00":1,"k01":2}.
    const int keys = members * 2 / 3;
    std::map<std::wstring, int> last;
    std::wstring text = L"{";
    for (int i = 0; i < members; ++i) {
      wchar_t key[8];
      // Two digits keep the order of the texts the same as that of the numbers; without the
      // padding k10 would sort before k2. The buffer holds these three characters and the
      // terminator with room to spare.
      swprintf(key, 8, L"k%02d", keys - 1 - i % keys);
      // The map does by itself what the parser must do: a later value replaces an earlier one, and
      // walking it gives the keys in order.
      last[key] = i;
      text += (i ? L",\"" : L"\"") + std::wstring(key) + L"\":" + std::to_wstring(i);
    }
    text += L"}";
    std::wstring expected = L"{";
    for (const auto& entry : last) {
      // The size is still 1 only before the first member, when the text holds just the brace, so
      // that member alone gets no comma.
      expected += (expected.size() > 1 ? L",\"" : L"\"") + entry.first + L"\":" +
                  std::to_wstring(entry.second);
    }
    expected += L"}";
    P<CJsonParser> parser = make<CJsonParser>();
    EXPECT_EQ(expected, wide(printJson(parser->parse(fromWide(text)), false))) << members;
  }
}

TEST(JsonParserTest, ParsesAStreamOfUtf16Units) {
  P<CJsonParser> parser = make<CJsonParser>();
  // Text before the document is skipped and text after it does not matter, just as when parsing
  // from a string.
  P<IVariant> value = parser->parseDocument(make<CStringInStream>(L"junk {\"a\": [true]} tail"));
  EXPECT_EQ(L"{\"a\":[true]}", wide(printJson(value, false)));
  // Written out instead of using EXPECT_THROW because the message is checked too. It must match
  // the string case in the table, position 12 included, so both inputs count alike.
  try {
    parser->parseDocument(make<CStringInStream>(L"{\"a\" 1}"));
    FAIL() << "no error";
  } catch (const CParseError& error) {
    EXPECT_EQ(L"Expected char ':' not found at postion 12 - found '1'",
              wide(error.getDescription()));
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ValuesTestSupport.h"
#include "vemo/CJsonPrinter.h"
#include "vemo/CVariantArray.h"
#include "vemo/CVariantBoolean.h"
#include "vemo/CVariantDouble.h"
#include "vemo/CVariantInt64.h"
#include "vemo/CVariantMap.h"
#include "vemo/CVariantNull.h"
#include "vemo/CVariantString.h"

using namespace vemo;
using valuestest::fromWide;
using valuestest::wide;

namespace {

P<CVariantMap> sampleTree() {
  P<CVariantMap> inner = make<CVariantMap>();
  inner->setBool(String("c"), true);
  P<CVariantMap> outer = make<CVariantMap>();
  outer->set(String("d"), make<CVariantArray>());
  outer->setInt64(String("a"), 1);
  outer->set(String("b"), inner);
  return outer;
}

TEST(JsonPrinterTest, CompactAndPrettyLayouts) {
  EXPECT_EQ(L"{\"a\":1,\"b\":{\"c\":true},\"d\":[]}", wide(printJson(sampleTree(), false)));
  EXPECT_EQ(L"{\n\t\"a\": 1,\n\t\"b\": {\n\t\t\"c\": true\n\t},\n\t\"d\": [\n\n\t]\n}",
            wide(printJson(sampleTree(), true)));
}

TEST(JsonPrinterTest, EmptyContainers) {
  EXPECT_EQ(L"{}", wide(printJson(make<CVariantMap>(), false)));
  EXPECT_EQ(L"[]", wide(printJson(make<CVariantArray>(), false)));
  EXPECT_EQ(L"{\n\n}", wide(printJson(make<CVariantMap>(), true)));
  EXPECT_EQ(L"[\n\n]", wide(printJson(make<CVariantArray>(), true)));
}

TEST(JsonPrinterTest, ArrayLayoutAndScalars) {
  P<CVariantArray> array = make<CVariantArray>();
  array->add(make<CVariantNull>());
  array->add(make<CVariantBoolean>(false));
  array->add(make<CVariantInt64>(INT64_MIN));
  array->add(make<CVariantInt64>(INT64_MAX));
  array->add(make<CVariantDouble>(2.0));
  array->add(make<CVariantDouble>(0.1));
  array->add(make<CVariantDouble>(1e20));
  array->add(make<CVariantDouble>(3.14159265));
  array->add(make<CVariantDouble>(-1.5e-7));
  // Doubles in their shortest exact form, always with a point or an exponent.
  EXPECT_EQ(
      L"[null,false,-9223372036854775808,9223372036854775807,2.0,0.1,1e+20,3.14159265,-1.5e-07]",
      wide(printJson(array, false)));
  P<CVariantArray> pair = make<CVariantArray>();
  pair->add(make<CVariantInt64>(1));
  pair->add(make<CVariantString>(String("x")));
  EXPECT_EQ(L"[\n\t1,\n\t\"x\"\n]", wide(printJson(pair, true)));
}

struct EscapeCase {
  const char* what;
  std::wstring text;
  std::wstring printed;
};

const EscapeCase kEscapes[] = {
    {"plain", L"abc", L"\"abc\""},
    {"quote", L"a\"b", L"\"a\\\"b\""},
    {"backslash and n stay two characters", L"\\n", L"\"\\\\n\""},
    {"short escapes", L"\b\f\n\r\t", L"\"\\b\\f\\n\\r\\t\""},
    {"slash stays", L"a/b", L"\"a/b\""},
    {"other control characters stay", std::wstring(L"\x01\x1f"), std::wstring(L"\"\x01\x1f\"")},
    {"non-ASCII stays", L"\u00e9\u20ac\U0001F600", L"\"\u00e9\u20ac\U0001F600\""},
    {"zero unit as u escape", std::wstring(L"a\0b", 3), L"\"a\\u0000b\""},
};

TEST(JsonPrinterTest, StringEscapes) {
  for (const EscapeCase& c : kEscapes) {
    P<CVariantArray> array = make<CVariantArray>();
    array->add(make<CVariantString>(fromWide(c.text)));
    EXPECT_EQ(L"[" + c.printed + L"]", wide(printJson(array, false))) << c.what;
  }
}

TEST(JsonPrinterTest, LoneSurrogatesArePrintedAsTheyAre) {
  for (const wchar_t* text : {L"a\xD800",
                              L"\xDC00"
                              L"b",
                              L"\xDC00\xD800"}) {
    P<CVariantArray> array = make<CVariantArray>();
    array->add(make<CVariantString>(fromWide(text)));
    EXPECT_EQ(L"[\"" + std::wstring(text) + L"\"]", wide(printJson(array, false)));
  }
}

TEST(JsonPrinterTest, KeysAreEscapedLikeValues) {
  P<CVariantMap> map = make<CVariantMap>();
  map->setInt64(String("a\"b"), 1);
  EXPECT_EQ(L"{\"a\\\"b\":1}", wide(printJson(map, false)));
  EXPECT_EQ(L"a\\\"b\\\\", wide(CJsonPrinter::escapeString(String("a\"b\\"))));
}

TEST(JsonPrinterTest, NoValueAndUnknownKindsPrintNothing) {
  EXPECT_EQ(L"", wide(printJson(nullptr, true)));
  P<CJsonPrinter> printer = make<CJsonPrinter>(false);
  EXPECT_EQ(L"{}", wide(printer->print(make<CVariantMap>())));
  EXPECT_EQ(L"[]", wide(printer->print(make<CVariantArray>())));  // reusable
}

}  // namespace

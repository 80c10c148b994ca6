/*
 * Checks how CURI reads single parameters out of a query and how it lists their names. Values are
 * looked up by name and come back decoded, while names arrive through an enumeration that is
 * walked with hasNext and next. The names() helper collects that enumeration into a vector, so
 * order and repeated names can be compared directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UriTestSupport.h"
#include "vemo/CEndOfEnumError.h"
#include "vemo/CURI.h"
#include "vemo/IEnum.h"
#include "vemo/IString.h"

using namespace vemo;
using uritest::expected;
using uritest::text;

namespace {

std::vector<std::string> names(const CURI& uri) {
  std::vector<std::string> result;
  P<IEnum> e = uri.getQueryParameterNames();
  while (e->hasNext()) {
    P<IBase> element;
    e->next(element);
    // The enumeration hands out IBase elements, so each is cast to IString before its text can be
    // read.
    result.push_back(text(String(dynamic_cast<IString*>(element.get()))));
  }
  return result;
}

struct ParameterCase {
  const char* what;
  const char* uri;
  const char* name;
  const char* value;
};

// The raw query is split at "&" and "=" first, and the pieces are decoded afterwards.
// "a=1%262&b=3" thus splits into two parts and a has the value "1&2"; decoding first would cut it
// to "1". Decoding runs once, so "%2541" gives "%41" and not "A".
const ParameterCase kParameterCases[] = {
    {"first value, name ignoring case", "x:/p?A=1&b=2&a=3", "a", "1"},
    {"later parameter", "x:/p?A=1&b=2&a=3", "b", "2"},
    {"decoded exactly once", "x:/p?v=%2541", "v", "%41"},
    {"part without = never matches", "x:/p?flag&x=1", "flag", nullptr},
    {"prefix of a longer key does not match", "x:/p?ab=1", "a", nullptr},
    {"escaped & stays in the value", "x:/p?a=1%262&b=3", "a", "1&2"},
    {"escaped = stays in the name", "x:/p?a%3Db=1&a=2", "a", "2"},
    {"escaped name matches its decoded form", "x:/p?a%20b=1", "a b", "1"},
    {"empty value", "x:/p?a=&b=1", "a", ""},
    {"no query", "x:/p", "a", nullptr},
    {"value up to the next &", "x:/p?a=1=2&b", "a", "1=2"},
};

TEST(URIQueryTest, ParameterValues) {
  for (const ParameterCase& c : kParameterCases) {
    SCOPED_TRACE(c.what);
    CURI uri{String(c.uri)};
    EXPECT_EQ(text(uri.getQueryParameter(String(c.name))), expected(c.value));
  }
}

// Names keep their case and repetitions, and a part without "=" is listed although a value lookup
// does not find it. In "a&&b&" the gap between the two separators yields an empty name, but the
// end after the last one yields nothing.
TEST(URIQueryTest, ParameterNamesInQueryOrder) {
  EXPECT_EQ(names(CURI(String("x:/p?A=1&b=2&a=3"))), (std::vector<std::string>{"A", "b", "a"}));
  EXPECT_EQ(names(CURI(String("x:/p?v=%2541"))), (std::vector<std::string>{"v"}));
  EXPECT_EQ(names(CURI(String("x:/p?flag&x=1"))), (std::vector<std::string>{"flag", "x"}));
  EXPECT_EQ(names(CURI(String("x:/p?a&&b&"))), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(names(CURI(String("x:/p?a%26b=1"))), (std::vector<std::string>{"a&b"}));
  EXPECT_TRUE(names(CURI(String("x:/p"))).empty());
}

TEST(URIQueryTest, NamesEnumerationCountsAndEnds) {
  // The CURI is a temporary that is gone after this statement, so the enumeration must not depend
  // on it.
  P<IEnum> e = CURI(String("x:/p?a=1&b=2")).getQueryParameterNames();
  EXPECT_EQ(e->getCount(), 2);
  P<IBase> element;
  e->next(element);
  e->next(element);
  EXPECT_FALSE(e->hasNext());
  EXPECT_THROW(e->next(element), CEndOfEnumError);
  // Resetting also works after the end was reached and the error was raised.
  e->reset();
  EXPECT_TRUE(e->hasNext());
}

}  // namespace

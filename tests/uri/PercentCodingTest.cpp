/*
 * Runs the static text functions of CURI, which need no parsed URI, over tables of inputs and
 * expected results. Each table test passes a row through a single call and compares the outcome as
 * text. Decoding, encoding, the pure ASCII form, single code points and dot segments are covered
 * one by one, and no state passes between the tests.
 */
#include <gtest/gtest.h>

#include "UriTestSupport.h"
#include "vemo/CURI.h"

using namespace vemo;
using uritest::expected;
using uritest::text;

namespace {

struct DecodeCase {
  const char* what;
  const char* input;
  // With 0 every valid escape is decoded. With 128 an escaped ASCII character stays as written, so
  // "%20%C3%A9" keeps its "%20" while the last two escapes become one character.
  int limit;
  const char* output;  // UTF-8
};

// A byte that forms no complete UTF-8 sequence is read as the Latin-1 character of the same value.
// "%C3x" therefore gives U+00C3, which is C3 83 in UTF-8, followed by the plain x.
const DecodeCase kDecodeCases[] = {
    {"ASCII escape", "a%20b", 0, "a b"},
    {"decoded once only", "%2541", 0, "%41"},
    {"lower-case hex digits", "%7e%7E", 0, "~~"},
    {"two-byte UTF-8 sequence", "%C3%A9", 0, "\xC3\xA9"},
    {"three-byte UTF-8 sequence", "%E2%82%AC", 0, "\xE2\x82\xAC"},
    {"four-byte UTF-8 sequence", "%F0%9F%98%80", 0, "\xF0\x9F\x98\x80"},
    {"lone high byte is Latin-1", "%E9", 0, "\xC3\xA9"},
    {"lead byte with a missing continuation", "%C3x", 0, "\xC3\x83x"},
    {"continuation byte alone", "%A9", 0, "\xC2\xA9"},
    {"limit 128 leaves ASCII escapes", "%20%C3%A9", 128, "%20\xC3\xA9"},
    {"incomplete escapes stay", "%2 %G1 %", 0, "%2 %G1 %"},
    {"escape at the very end", "a%2", 0, "a%2"},
};

TEST(PercentCodingTest, Decoding) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text(CURI::percentDecode(String(c.input), c.limit)), c.output);
  }
  // Null means absent and must not turn into an empty string.
  EXPECT_TRUE(CURI::percentDecode(String(null), 0).isNull());
}

struct EncodeCase {
  const char* what;
  const char* input;  // UTF-8
  // Characters that stay unescaped besides the unreserved ones; null adds none.
  const wchar_t* allowed;
  const char* output;  // UTF-8
};

const EncodeCase kEncodeCases[] = {
    {"unreserved stay", "aZ09-_.!~*'()", nullptr, "aZ09-_.!~*'()"},
    {"reserved and specials escaped", " \"#$%&+,/:;<=>?@[\\]^`{|}", nullptr,
     "%20%22%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
    {"controls and DEL escaped", "\x01\x1F\x7F", nullptr, "%01%1F%7F"},
    {"path set", "a b/c:d@e", CURI::kPathAllowed, "a%20b/c:d@e"},
    {"query set keeps ? and &", "a=b&c?d#e", CURI::kQueryAllowed, "a=b&c?d%23e"},
    {"user info set escapes /", "u:p/w", CURI::kUserInfoAllowed, "u:p%2Fw"},
    {"non-ASCII stays", "\xC3\xA9", nullptr, "\xC3\xA9"},
};

TEST(PercentCodingTest, Encoding) {
  for (const EncodeCase& c : kEncodeCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text(CURI::percentEncode(String::fromUTF8(c.input), c.allowed)), c.output);
  }
}

// Unlike percentEncode, toASCIIText escapes non-ASCII characters as well. U+1F600 must come out as
// one four-byte sequence, not as two separately encoded surrogates.
TEST(PercentCodingTest, ASCIITextAndCodePoints) {
  EXPECT_EQ(text(CURI::toASCIIText(String::fromUTF8("a\xC3\xA9\xF0\x9F\x98\x80"))),
            "a%C3%A9%F0%9F%98%80");
  EXPECT_EQ(text(CURI::percentEncodeCodePoint(0x41)), "%41");
  EXPECT_EQ(text(CURI::percentEncodeCodePoint(0xE9)), "%C3%A9");
  EXPECT_EQ(text(CURI::percentEncodeCodePoint(0x20AC)), "%E2%82%AC");
  EXPECT_EQ(text(CURI::percentEncodeCodePoint(0x1F600)), "%F0%9F%98%80");
}

struct DotCase {
  const char* input;
  const char* output;
};

// A ".." removes the segment before it, and one with nothing left to remove stays. In
// "/a/b/../../../c" the first two remove b and a and the third remains, giving "/../c". A final
// "." or ".." that is removed leaves the slash before it, as in "a/b/.." to "a/".
TEST(PercentCodingTest, DotSegmentRemoval) {
  const DotCase cases[] = {
      {"a/b/../c", "a/c"},
      {"a/b/..", "a/"},
      {"x/y/../../z", "z"},
      {"../../a", "../../a"},
      {"/../a", "/../a"},
      {"a/.", "a/"},
      {"./a", "a"},
      {"/a/./b/", "/a/b/"},
      {"a/..b/c", "a/..b/c"},
      {"/a/b/../../../c", "/../c"},
      {".", ""},
      {"..", ".."},
  };
  for (const DotCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(text(CURI::removeDotSegments(String(c.input))), c.output);
  }
}

}  // namespace

/*
 * Checks splitting a string into tokens and counting the occurrences of a pattern. Splitting keeps
 * its state in a position owned by the caller: each call returns the text up to the next delimiter
 * and moves the position behind it, and once the rest has been handed out the position is the end
 * mark and the next call returns null. The tests follow that position, the reported delimiter
 * index and the tokens for texts, code points, lists and sets. Counting passes over each hit in
 * the same way, so hits do not overlap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "vemo/String.h"

using namespace vemo;

namespace {

// All tokens, with "<end>" for the empty pointer that follows the last one.
template <class Next>
std::vector<std::string> tokens(const String& s, Next next) {
  std::vector<std::string> out;
  StringPos pos = StringPos::begin();
  // Twenty rounds are more than the texts here need. If a position stopped moving, the loop would
  // still end, and the missing "<end>" would make the comparison fail.
  for (int guard = 0; guard < 20; ++guard) {
    P<IString> token = next(s, &pos);
    if (!token) {
      out.push_back("<end>");
      break;
    }
    out.push_back(texttest::utf8Of(String(token)));
  }
  return out;
}

}  // namespace

TEST(StringTokenTest, SplittingAtADelimiter) {
  struct Row {
    const char* what;
    const char* text;
    std::vector<std::string> expected;
  };
  // A text with n delimiters gives n + 1 tokens, empty ones included: the three commas in "a,,b,"
  // make "a", "", "b" and "".
  const Row rows[] = {
      {"trailing delimiter gives an empty last token", "a,,b,", {"a", "", "b", "", "<end>"}},
      {"leading delimiter", ",a", {"", "a", "<end>"}},
      {"no delimiter", "abc", {"abc", "<end>"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    String s = String::fromLatin1(row.text);
    EXPECT_EQ(tokens(s, [](const String& t, StringPos* p) { return t->nextToken(p, ","); }),
              row.expected);
    EXPECT_EQ(tokens(s, [](const String& t, StringPos* p) { return t->nextToken(p, ','); }),
              row.expected);
  }
  String s = String::fromLatin1("abc");
  StringPos pos = StringPos::begin();
  // Without a delimiter the whole text is the token, and the position goes to the end mark rather
  // than to {3, 3}.
  s->nextToken(&pos, ";");
  EXPECT_EQ(pos, StringPos::end());
}

TEST(StringTokenTest, TrailingDelimiterLeavesTheEndWithRealNumbers) {
  String s = String::fromLatin1("a,");
  StringPos pos = StringPos::begin();
  s->nextToken(&pos, ",");
  // The comma was the last character, so the position equals the length but is not the end mark.
  // The difference matters: {2, 2} still owes an empty last token, while the end mark makes the
  // next call return null.
  EXPECT_EQ(pos, (StringPos{2, 2}));
  P<IString> last = s->nextToken(&pos, ",");
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->isEmpty());
  EXPECT_EQ(pos, StringPos::end());
  EXPECT_FALSE(s->nextToken(&pos, ","));
}

TEST(StringTokenTest, ListsSetsAndIgnoreCase) {
  String s = String::fromLatin1("x;;y");
  // Both entries match at index 1. The first listed wins over the longer one, so only one
  // semicolon is taken and an empty token follows.
  const char* delimiters[] = {";", ";;", nullptr};
  Latin1TextList list(delimiters);
  StringPos pos = StringPos::begin();
  int which = -2;
  std::vector<std::pair<std::string, int>> got;
  while (P<IString> token = s->nextTokenOf(&pos, list, &which)) {
    got.emplace_back(texttest::utf8Of(String(token)), which);
  }
  // The number beside a token tells which delimiter ended it; "y" was ended by the end of the text
  // and gets -1.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"x", 0}, {"", 0}, {"y", -1}}));

  EXPECT_EQ(tokens(String::fromLatin1("aXbxc"),
                   [](const String& t, StringPos* p) { return t->nextTokenIgnoreCase(p, "x"); }),
            (std::vector<std::string>{"a", "b", "c", "<end>"}));
  EXPECT_EQ(tokens(String::fromLatin1("a b,c"),
                   [](const String& t, StringPos* p) {
                     // The caller may pass null when the index of the delimiter is of no interest.
                     return t->nextTokenOf(p, Latin1CharSet(" ,"), nullptr);
                   }),
            (std::vector<std::string>{"a", "b", "c", "<end>"}));
}

TEST(StringTokenTest, Counts) {
  struct Row {
    const char* what;
    const char* text;
    const char* pattern;
    int expected;
  };
  // After a hit the count goes on behind it: "aaaa" has "aa" at 0 and 2, and the one at 1 is not
  // counted. An empty pattern counts as 0.
  const Row rows[] = {
      {"no overlap, even", "aaaa", "aa", 2},         {"no overlap, odd", "aaa", "aa", 1},
      {"in the empty string", "", "x", 0},           {"empty text ends at once", "abc", "", 0},
      {"empty text in the empty string", "", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    String s = String::fromLatin1(row.text);
    EXPECT_EQ(s->count(row.pattern), row.expected);
    EXPECT_EQ(s->count(String::fromLatin1(row.pattern).get()), row.expected);
  }
  EXPECT_EQ(String::fromLatin1("abcab")->countOf(Latin1CharSet("ab")), 4);
  EXPECT_EQ(String::fromLatin1("abcab")->countOf(Latin1CharSet("")), 0);
  EXPECT_EQ(String::fromLatin1("aAa")->countIgnoreCase('A'), 3);
  EXPECT_EQ(String::fromLatin1("aAa")->count('A'), 1);
  // The empty entry adds nothing and does not hide the other one: "b" is still counted at 1 and 4.
  const char* withEmpty[] = {"", "b", nullptr};
  EXPECT_EQ(String::fromLatin1("abcab")->countOf(Latin1TextList(withEmpty)), 2);
}

// A found delimiter is passed over by its own characters, whatever their width.
TEST(StringTokenTest, PositionsAfterTheDelimiter) {
  String wide(L"a\U0001F600b");
  StringPos pos = StringPos::begin();
  P<IString> first = wide->nextToken(&pos, 0x1F600);
  EXPECT_EQ(texttest::utf8Of(String(first)), "a");
  // Two characters have been passed, and six bytes: two for 'a' and four for the surrogate pair.
  EXPECT_EQ(pos, (StringPos{2, 6}));

  String utf8 = String::fromUTF8Bytes("x\xC3\xA9\xC3\xA9y");
  pos = StringPos::begin();
  utf8->nextToken(&pos, L"\u00E9\u00E9");
  // The delimiter is given in wide characters, but the position moves by its size in the text: one
  // byte for 'x' and two for each U+00E9 make 5.
  EXPECT_EQ(pos, (StringPos{3, 5}));

  // The position must be set back for each new string, since its byte offset belongs to the string
  // it came from.
  String s = String::fromLatin1("a;b,c");
  pos = StringPos::begin();
  int which = -2;
  EXPECT_EQ(texttest::utf8Of(String(s->nextTokenOf(&pos, Latin1CharSet(",;"), &which))), "a");
  EXPECT_EQ(which, 1);
  EXPECT_EQ(pos, (StringPos{2, 2}));
  EXPECT_EQ(texttest::utf8Of(String(s->nextTokenOf(&pos, Latin1CharSet(",;"), &which))), "b");
  EXPECT_EQ(which, 0);
  EXPECT_EQ(texttest::utf8Of(String(s->nextTokenOf(&pos, Latin1CharSet(",;"), &which))), "c");
  EXPECT_EQ(which, -1);
  EXPECT_FALSE(s->nextTokenOf(&pos, Latin1CharSet(",;"), &which));
  // The call that returns null sets the index to -1 too, so it never keeps an older delimiter.
  EXPECT_EQ(which, -1);
}

TEST(StringTokenTest, CountsIgnoringCase) {
  String s = String::fromLatin1("AbAB");
  EXPECT_EQ(s->countIgnoreCase("ab"), 2);
  EXPECT_EQ(s->count("ab"), 0);
  const char* entries[] = {"a", "B", nullptr};
  // Ignoring case, each of the four letters matches an entry. With case, only the last 'B' does,
  // and the small 'a' is nowhere in the text.
  EXPECT_EQ(s->countOfIgnoreCase(Latin1TextList(entries)), 4);
  EXPECT_EQ(s->countOf(Latin1TextList(entries)), 1);
  EXPECT_EQ(s->countOfIgnoreCase(Latin1CharSet("b")), 2);
}

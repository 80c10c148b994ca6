#include <gtest/gtest.h>

#include "vemo/String.h"

using namespace vemo;

namespace {

struct FindRow {
  const char* what;
  const char* text;
  const char* pattern;
  int from;      // index; -1 the end
  int expected;  // character index; -1 not found
};

void expectIndex(StringPos found, int expected) {
  if (expected == -1) {
    EXPECT_EQ(found, StringPos::notFound());
  } else {
    EXPECT_EQ(found.charIndex, expected);
  }
}

}  // namespace

TEST(StringSearchTest, FindForwards) {
  const FindRow rows[] = {
      {"empty pattern at start", "abc", "", 0, 0},
      {"overlap from 0", "aaa", "aa", 0, 0},
      {"overlap from 1", "aaa", "aa", 1, 1},
      {"text runs out in a partial match", "abab", "abc", 0, -1},
      {"longer than text", "ab", "abc", 0, -1},
      {"later match", "xxabxab", "ab", 3, 5},
  };
  for (const FindRow& row : rows) {
    SCOPED_TRACE(row.what);
    String s = String::fromLatin1(row.text);
    expectIndex(s->find(row.pattern, row.from), row.expected);
    expectIndex(s->find(String::fromLatin1(row.pattern).get(), row.from), row.expected);
    expectIndex(String::toUTF8Z(s)->find(row.pattern, row.from), row.expected);
  }
  String s = String::fromLatin1("abc");
  EXPECT_EQ(s->find("", StringPos::end()), StringPos::end());
  EXPECT_EQ(s->find("", 0), StringPos::begin());
}

TEST(StringSearchTest, FindLastIncludingEmptyPatternFromTheEnd) {
  const FindRow rows[] = {
      {"overlapping from the end", "aaaa", "aa", -1, 2}, {"overlapping from 1", "aaaa", "aa", 1, 1},
      {"empty from the end", "abc", "", -1, 3},          {"empty from index", "abc", "", 1, 1},
      {"longer than the string", "ab", "abc", -1, -1},   {"not present", "abc", "x", -1, -1},
  };
  for (const FindRow& row : rows) {
    SCOPED_TRACE(row.what);
    String s = String::fromLatin1(row.text);
    expectIndex(s->findLast(row.pattern, row.from), row.expected);
    String wide = String::toWCharZ(String::fromLatin1(row.pattern));
    expectIndex(s->findLast(static_cast<const wchar_t*>(wide.getData()), row.from), row.expected);
  }
  String s = String::fromUTF8Bytes("a\xC3\xA9", -1);
  EXPECT_EQ(s->findLast("", -1), (StringPos{2, 3}));
}

TEST(StringSearchTest, CodePointSearchBothWaysAndInTheCodePage) {
  String utf8 = String::fromUTF8Bytes("axbxc", -1);
  String codePage = String::fromCodePage("axbxc");
  for (const String& s : {utf8, codePage}) {
    SCOPED_TRACE(s->getEncoding()->getName());
    EXPECT_EQ(s->find('x', 0).charIndex, 1);
    EXPECT_EQ(s->find('x', 2).charIndex, 3);
    EXPECT_EQ(s->findLast('x', -1).charIndex, 3);
    EXPECT_EQ(s->findLast('x', 2).charIndex, 1);
    EXPECT_EQ(s->findLast('a', 0).charIndex, 0);
    EXPECT_EQ(s->findLast('q', -1), StringPos::notFound());
    int which = -2;
    EXPECT_EQ(s->findLastOf(Latin1CharSet("xy"), -1, &which).charIndex, 3);
    EXPECT_EQ(which, 0);
    EXPECT_EQ(s->findLast("x", -1).charIndex, 3);
  }
  EXPECT_EQ(String::fromLatin1("abc")->findIgnoreCase("B", 0).charIndex, 1);
  EXPECT_EQ(String::fromLatin1("xa")->findIgnoreCase('A', 0).charIndex, 1);
}

TEST(StringSearchTest, FirstAndLastOfListsAndSets) {
  String s = String::fromLatin1("xab");
  int which = -2;
  const char* bThenAb[] = {"b", "ab", nullptr};
  EXPECT_EQ(s->findFirstOf(Latin1TextList(bThenAb), 0, &which).charIndex, 1);
  EXPECT_EQ(which, 1);
  const char* abThenA[] = {"ab", "a", nullptr};
  EXPECT_EQ(s->findFirstOf(Latin1TextList(abThenA), 0, &which).charIndex, 1);
  EXPECT_EQ(which, 0);
  const char* none[] = {nullptr};
  EXPECT_EQ(s->findFirstOf(Latin1TextList(none), 0, &which), StringPos::notFound());
  EXPECT_EQ(which, -1);

  String t = String::fromLatin1("axbyc");
  EXPECT_EQ(t->findLastOf(Latin1CharSet("xy"), -1, &which).charIndex, 3);
  EXPECT_EQ(which, 1);
  EXPECT_EQ(t->findLastOf(Latin1CharSet(""), -1, &which), StringPos::notFound());
  EXPECT_EQ(which, -1);
  EXPECT_EQ(t->findFirstOf(WideCharSet(L"yx"), 0, &which).charIndex, 1);
  EXPECT_EQ(which, 1);
  const wchar_t* wide[] = {L"c", L"by", nullptr};
  EXPECT_EQ(t->findLastOf(WideTextList(wide), -1, &which).charIndex, 4);
  EXPECT_EQ(which, 0);
  EXPECT_EQ(t->findFirstOfIgnoreCase(Latin1CharSet("Y"), 0, &which).charIndex, 3);
}

TEST(StringSearchTest, PrefixAndSuffix) {
  String s = String::fromLatin1("hello");
  EXPECT_TRUE(s->startsWith("he", 0));
  EXPECT_TRUE(s->startsWith("llo", 2));
  EXPECT_TRUE(s->startsWith("", StringPos::end()));
  EXPECT_TRUE(s->startsWith("", 5));
  EXPECT_FALSE(s->startsWith("hello!", 0));
  EXPECT_TRUE(s->startsWithIgnoreCase("HE", 0));
  EXPECT_TRUE(s->endsWith("llo"));
  EXPECT_TRUE(s->endsWith(L"llo"));
  EXPECT_FALSE(s->endsWith("oh hello"));
  EXPECT_TRUE(s->endsWithIgnoreCase("LO"));
}

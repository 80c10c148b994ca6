/*
 * Checks searching in strings, forwards and backwards, for texts, single code points, lists and
 * sets, with and without regard to case. Several tests walk a table of rows and repeat one search
 * over different storages of the text and different forms of the pattern, expecting one character
 * index from them all. Two others use no fixed answers for their main comparison: one sets the
 * code page against UTF-8, the other sets the case-blind search against a prefix test made at each
 * place. Positions carry a character index and a byte offset, and only the first is independent of
 * the encoding.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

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

// The text in every storage that can hold it: UTF-16, UTF-8 and, where it fits, Latin-1.
std::vector<std::pair<const char*, String>> storedForms(const String& wide) {
  // These two encodings can hold whatever the wide text contains, so they need no check.
  std::vector<std::pair<const char*, String>> forms = {{"UTF-16", wide},
                                                       {"UTF-8", String::toUTF8Z(wide)}};
  const String latin1 = String::toLatin1Z(wide);
  if (latin1->equals(wide.get(), 0, -1)) forms.push_back({"Latin-1", latin1});
  return forms;
}

// A miss is compared as a whole position, so both of its numbers must be those of notFound. For a
// hit only the character index counts, because the byte offset of the same match differs between
// encodings.
void expectIndex(StringPos found, int expected) {
  if (expected == -1) {
    EXPECT_EQ(found, StringPos::notFound());
  } else {
    EXPECT_EQ(found.charIndex, expected);
  }
}

}  // namespace

TEST(StringSearchTest, FindForwards) {
  // In the last row the first "ab" stands at 2, before the start at 3, so the answer is 5. In
  // "abab" the try at 2 matches two characters and then meets the end of the text, which must
  // count as a miss and not read on.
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
    // The same row is run with a narrow literal, with a string object as the pattern, and with the
    // text converted to UTF-8.
    expectIndex(s->find(row.pattern, row.from), row.expected);
    expectIndex(s->find(String::fromLatin1(row.pattern).get(), row.from), row.expected);
    expectIndex(String::toUTF8Z(s)->find(row.pattern, row.from), row.expected);
  }
  String s = String::fromLatin1("abc");
  // An empty pattern matches where the search starts. Starting from the end mark gives back the
  // mark itself, not the numbers {3, 3}.
  EXPECT_EQ(s->find("", StringPos::end()), StringPos::end());
  EXPECT_EQ(s->find("", 0), StringPos::begin());
}

TEST(StringSearchTest, FindLastIncludingEmptyPatternFromTheEnd) {
  // The start limits where a match may begin, not where it ends: from 1 in "aaaa" the answer is 1,
  // although that match reaches to index 2. From the end, "aa" is found at 2, the last place with
  // room for it. The empty pattern matches at the start itself, which for "abc" from the end is 3.
  const FindRow rows[] = {
      {"overlapping from the end", "aaaa", "aa", -1, 2}, {"overlapping from 1", "aaaa", "aa", 1, 1},
      {"empty from the end", "abc", "", -1, 3},          {"empty from index", "abc", "", 1, 1},
      {"longer than the string", "ab", "abc", -1, -1},   {"not present", "abc", "x", -1, -1},
  };
  for (const FindRow& row : rows) {
    SCOPED_TRACE(row.what);
    String s = String::fromLatin1(row.text);
    expectIndex(s->findLast(row.pattern, row.from), row.expected);
    // The converted string has to stay in a variable, since the pointer taken from it in the next
    // statement is used during the search.
    String wide = String::toWCharZ(String::fromLatin1(row.pattern));
    expectIndex(s->findLast(static_cast<const wchar_t*>(wide.getData()), row.from), row.expected);
  }
  String s = String::fromUTF8Bytes("a\xC3\xA9", -1);
  // Backwards from the end, the empty pattern yields real numbers and not the end mark: two
  // characters, and three bytes because U+00E9 takes two in UTF-8.
  EXPECT_EQ(s->findLast("", -1), (StringPos{2, 3}));
}

TEST(StringSearchTest, CodePointSearchBothWaysAndInTheCodePage) {
  String utf8 = String::fromUTF8Bytes("axbxc", -1);
  String codePage = String::fromCodePage("axbxc");
  // The text is plain ASCII, so both storages must give the same indices. The 'x' at 1 and the 'x'
  // at 3 let each direction be tried from the outside and from index 2 between them.
  for (const String& s : {utf8, codePage}) {
    SCOPED_TRACE(s->getEncoding()->getName());
    EXPECT_EQ(s->find('x', 0).charIndex, 1);
    EXPECT_EQ(s->find('x', 2).charIndex, 3);
    EXPECT_EQ(s->findLast('x', -1).charIndex, 3);
    EXPECT_EQ(s->findLast('x', 2).charIndex, 1);
    // The character at the start itself belongs to a backward search, even at index 0.
    EXPECT_EQ(s->findLast('a', 0).charIndex, 0);
    EXPECT_EQ(s->findLast('q', -1), StringPos::notFound());
    // The start value -2 is neither an index into the set nor the -1 that stands for no match, so
    // a search that leaves the variable untouched is noticed.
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
  // The place in the text decides before the order of the list: "ab" begins at 1 and "b" only at
  // 2, so the second entry wins and its index 1 is reported.
  EXPECT_EQ(s->findFirstOf(Latin1TextList(bThenAb), 0, &which).charIndex, 1);
  EXPECT_EQ(which, 1);
  const char* abThenA[] = {"ab", "a", nullptr};
  // Both entries begin at 1 here, and the tie goes to the one listed first.
  EXPECT_EQ(s->findFirstOf(Latin1TextList(abThenA), 0, &which).charIndex, 1);
  EXPECT_EQ(which, 0);
  // A list ends at its null pointer, so this one has no entries. Nothing is found, and the entry
  // index is set to -1 instead of keeping the 0 from the search before.
  const char* none[] = {nullptr};
  EXPECT_EQ(s->findFirstOf(Latin1TextList(none), 0, &which), StringPos::notFound());
  EXPECT_EQ(which, -1);

  String t = String::fromLatin1("axbyc");
  // Going backwards, 'y' at 3 is met before 'x' at 1. The reported 1 is the place of 'y' in the
  // set, not in the text.
  EXPECT_EQ(t->findLastOf(Latin1CharSet("xy"), -1, &which).charIndex, 3);
  EXPECT_EQ(which, 1);
  EXPECT_EQ(t->findLastOf(Latin1CharSet(""), -1, &which), StringPos::notFound());
  EXPECT_EQ(which, -1);
  // With the set written the other way round, 'x' has index 1, which shows that the index follows
  // the order in which the set was given.
  EXPECT_EQ(t->findFirstOf(WideCharSet(L"yx"), 0, &which).charIndex, 1);
  EXPECT_EQ(which, 1);
  const wchar_t* wide[] = {L"c", L"by", nullptr};
  // Backwards the later place wins as well: "c" at 4 comes before "by" at 2.
  EXPECT_EQ(t->findLastOf(WideTextList(wide), -1, &which).charIndex, 4);
  EXPECT_EQ(which, 0);
  EXPECT_EQ(t->findFirstOfIgnoreCase(Latin1CharSet("Y"), 0, &which).charIndex, 3);
}

TEST(StringSearchTest, PrefixAndSuffix) {
  String s = String::fromLatin1("hello");
  EXPECT_TRUE(s->startsWith("he", 0));
  EXPECT_TRUE(s->startsWith("llo", 2));
  // The empty prefix fits at the end mark and equally at index 5, the length of the text.
  EXPECT_TRUE(s->startsWith("", StringPos::end()));
  EXPECT_TRUE(s->startsWith("", 5));
  EXPECT_FALSE(s->startsWith("hello!", 0));
  EXPECT_TRUE(s->startsWithIgnoreCase("HE", 0));
  EXPECT_TRUE(s->endsWith("llo"));
  EXPECT_TRUE(s->endsWith(L"llo"));
  // A suffix longer than the text is a plain false; comparing must not begin before the first
  // character.
  EXPECT_FALSE(s->endsWith("oh hello"));
  EXPECT_TRUE(s->endsWithIgnoreCase("LO"));
}

// The code page cannot be read backwards; its one forward pass must agree with the
// backward reading of the same text in UTF-8 from every start.
TEST(StringSearchTest, BackwardSearchesAgreeBetweenCodePageAndUTF8) {
  String codePage = String::fromCodePage("abcabc");
  String utf8 = String::fromUTF8Bytes("abcabc");
  // "ca" occurs at 2 and "b" at 1 and 4, so moving the start changes both the place found and the
  // entry that is reported.
  const char* texts[] = {"ca", "b", nullptr};
  // The starts cover the end mark -1, each of the six characters, and 6, the index just behind the
  // last one. Low starts also cover misses: from 0 there is no "bc" to be found.
  for (int from = -1; from <= 6; ++from) {
    SCOPED_TRACE(testing::Message() << "from " << from);
    // Whole positions can be compared here because ASCII takes one byte per character in both
    // storages, so the byte offsets agree too.
    EXPECT_EQ(codePage->findLast("bc", from), utf8->findLast("bc", from));
    EXPECT_EQ(codePage->findLast('c', from), utf8->findLast('c', from));
    EXPECT_EQ(codePage->findLastIgnoreCase('A', from), utf8->findLastIgnoreCase('A', from));
    int whichCodePage = -2;
    int whichUTF8 = -2;
    EXPECT_EQ(codePage->findLastOf(Latin1CharSet("ab"), from, &whichCodePage),
              utf8->findLastOf(Latin1CharSet("ab"), from, &whichUTF8));
    EXPECT_EQ(whichCodePage, whichUTF8);
    EXPECT_EQ(codePage->findLastOf(Latin1TextList(texts), from, &whichCodePage),
              utf8->findLastOf(Latin1TextList(texts), from, &whichUTF8));
    EXPECT_EQ(whichCodePage, whichUTF8);
  }
  // Agreement alone would also hold if both storages were wrong in the same way, so two answers
  // are fixed: 'c' stands at 2 and 5, and a start at 4 must not reach the second one.
  EXPECT_EQ(codePage->findLast('c', 4).charIndex, 2);
  EXPECT_EQ(codePage->findLast('c', 5).charIndex, 5);
}

// Characters outside the basic plane are one character however they are encoded.
TEST(StringSearchTest, CharactersBeyondTheBasicPlane) {
  struct Row {
    const char* what;
    String s;
  };
  // The zero ends the array; the text is four characters long in each of the three encodings.
  const unsigned int utf32[] = {'a', 0x1F600, 'b', 0x1F600, 0};
  // The UTF-8 literal is split before the 'b' because b is a hexadecimal digit, and the escape
  // \x80 would otherwise take it in.
  const Row rows[] = {
      {"UTF-8", String::fromUTF8Bytes("a\xF0\x9F\x98\x80"
                                      "b\xF0\x9F\x98\x80")},
      {"UTF-16", String(L"a\U0001F600b\U0001F600")},
      {"UTF-32", String::fromUTF32(utf32)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    IString* self = row.s.get();
    EXPECT_EQ(self->find(L"\U0001F600b", 0).charIndex, 1);
    // Start and result count characters: index 2 is the 'b' and index 3 the second emoji. In
    // UTF-16 units they would be 3 and 4.
    EXPECT_EQ(self->find(0x1F600, 2).charIndex, 3);
    EXPECT_EQ(self->findLast(L"\U0001F600", -1).charIndex, 3);
    EXPECT_EQ(self->findLast(0x1F600, 2).charIndex, 1);
    int which = -2;
    EXPECT_EQ(self->findFirstOf(WideCharSet(L"b\U0001F600"), 0, &which).charIndex, 1);
    EXPECT_EQ(which, 1);
    // The index into the set counts characters as well. The emoji takes two units in UTF-16, yet
    // 'b' behind it is reported as 1, not 2.
    EXPECT_EQ(self->findLastOf(WideCharSet(L"\U0001F600b"), 2, &which).charIndex, 2);
    EXPECT_EQ(which, 1);
    EXPECT_TRUE(self->endsWith(L"b\U0001F600"));
    EXPECT_TRUE(self->startsWith(L"\U0001F600b", 1));
    EXPECT_EQ(self->count(0x1F600), 2);
  }
}

TEST(StringSearchTest, SearchingFromTheEnd) {
  String s = String::fromLatin1("abc");
  // Forwards from the end there is no character left, so only the empty pattern can match.
  EXPECT_EQ(s->find('a', StringPos::end()), StringPos::notFound());
  EXPECT_EQ(s->find("a", -1), StringPos::notFound());
  EXPECT_EQ(s->find(L"", -1), StringPos::end());
  EXPECT_FALSE(s->startsWith(L"x", StringPos::end()));
  EXPECT_TRUE(s->startsWith(L"", StringPos::end()));
  EXPECT_EQ(s->findLast("", 3), (StringPos{3, 3}));
  // A start beyond the text is brought back to its length, so 7 gives the same position as 3.
  EXPECT_EQ(s->findLast("", 7), (StringPos{3, 3}));
  // The match begins at the start 0 and runs on beyond it, whereas the 'c' at 2 lies wholly behind
  // the start 1 in the next check.
  EXPECT_EQ(s->findLast("abc", 0), StringPos::begin());
  EXPECT_EQ(s->findLast("c", 1), StringPos::notFound());
  EXPECT_EQ(s->findLast('c', StringPos::end()).charIndex, 2);
}

// Case-insensitive search where ASCII and other characters meet, in every storage the
// text may have: a character beyond ASCII in the text or the pattern may fold into
// ASCII (the Kelvin sign into k), or shift the byte offsets of what follows it.
TEST(StringSearchTest, IgnoringCaseWhereASCIIAndOtherCharactersMeet) {
  struct Row {
    const char* what;
    const wchar_t* text;
    const wchar_t* pattern;
    int from;
    int expected;  // character index; -1 not found
  };
  // Case is ignored by comparing lower-case forms. U+212A has k as its lower case and so matches
  // K, while U+017F is its own lower case and does not match S, although its upper case is S.
  // Indices count characters: in the row with the emoji first, the emoji is 0, the space 1 and the
  // 'x' 2.
  const Row rows[] = {
      {"ASCII only", L"Hello World", L"WORLD", 0, 6},
      {"ASCII only, from behind the match", L"Hello World", L"hello", 1, -1},
      {"ASCII only, overlapping starts", L"aaab", L"AAB", 0, 1},
      {"ASCII only, pattern longer than the rest", L"abc", L"BCD", 0, -1},
      {"ASCII only, digits and signs", L"x=1; X=2;", L"x=2", 0, 5},
      {"Kelvin sign in the text folds to k", L"\u212Aelvin", L"KELVIN", 0, 0},
      {"Kelvin sign in the pattern folds to k", L"kilo", L"\u212Ailo", 0, 0},
      {"long s stays itself", L"\u017Fun", L"SUN", 0, -1},
      {"accented letter before the match", L"caf\u00E9 NEEDLE", L"needle", 0, 5},
      {"accented letter in the pattern", L"un CAF\u00C9", L"caf\u00E9", 0, 3},
      {"accented letter only before the start", L"\u00E9 abc ABC", L"abc", 3, 6},
      {"character beyond the basic plane first", L"\U0001F600 x X", L"X", 0, 2},
      {"text of capitals beyond Latin-1", L"\u0391\u0392 ab", L"AB", 0, 3},
      {"Greek pattern against Greek text", L"xx \u03B1\u03B2", L"\u0391\u0392", 0, 3},
      {"Kelvin sign ends a partial match", L"xab\u212A", L"ABK", 0, 1},
      {"Kelvin sign inside a partial match", L"a\u212Ab", L"akb", 0, 0},
      {"accented letter breaks a partial match", L"ab\u00E9 ABK", L"abk", 0, 4},
      {"accented letter right after the match", L"abk\u00E9", L"ABK", 0, 0},
      {"accented letter among the last units, no room", L"xxab\u00E9", L"abk", 0, -1},
      {"matches on both sides of an accented letter", L"abk \u00E9 abk", L"ABK", 1, 6},
      {"character beyond the basic plane after a partial match", L"a\U0001F600 ab", L"AB", 0, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const auto& form : storedForms(String::fromWChar(row.text))) {
      SCOPED_TRACE(form.first);
      IString* text = form.second.get();
      const StringPos found = text->findIgnoreCase(row.pattern, row.from);
      expectIndex(found, row.expected);
      if (row.expected != -1) {
        EXPECT_EQ(text->getPosition(row.expected), found);
      }
      expectIndex(text->findIgnoreCase(String::fromWChar(row.pattern).get(), row.from),
                  row.expected);
      // Narrow patterns are Latin-1.
      const String widePattern = String::fromWChar(row.pattern);
      const String narrowPattern = String::toLatin1Z(widePattern);
      // A pattern that Latin-1 cannot hold, such as the one with the Kelvin sign, has no narrow
      // form and skips this part.
      if (narrowPattern->equals(widePattern.get(), 0, -1)) {
        SCOPED_TRACE("narrow pattern");
        expectIndex(
            text->findIgnoreCase(static_cast<const char*>(narrowPattern.getData()), row.from),
            row.expected);
      }
    }
  }
}

// Random texts where ASCII letters meet letters beyond ASCII that fold into them (or
// look as if they might), searched for ASCII patterns from every start: each answer is
// the first place where the text starts with the pattern, ignoring case, which the
// comparison decides character by character on its own.
TEST(StringSearchTest, IgnoringCaseAgreesWithComparingAtEachPlace) {
  // Signs one bit away from each other as a letter's two cases are (@ and `, [ and {).
  const wchar_t textLetters[] = L"abkiABKI @`[{\u212A\u0130\u00E9\u00C9\u017F\U0001F600";
  // The pattern letters are kept to ASCII so that the same pattern can also be passed as narrow
  // text without loss.
  const wchar_t patternLetters[] = L"abkiABKI @`[{";
  // A fixed seed makes the draw repeat from run to run with the same standard library, so the
  // round number in a failure message is enough to find the case again.
  std::mt19937 random(4117);
  const auto pick = [&random](const std::wstring& letters) {
    // A character beyond the basic plane is two units; pick whole characters.
    int at = std::uniform_int_distribution<int>(0, static_cast<int>(letters.size()) - 1)(random);
    // The draw may land on the second unit of a surrogate pair; one step back reaches the first,
    // and the next line then takes both units.
    if (at > 0 && letters[at] >= 0xDC00 && letters[at] <= 0xDFFF) --at;
    return letters.substr(at, letters[at] >= 0xD800 && letters[at] <= 0xDBFF ? 2 : 1);
  };
  int matches = 0;
  for (int round = 0; round < 600; ++round) {
    std::wstring text;
    // Length 0 is allowed for the text, but the pattern below has at least one character, so empty
    // patterns stay out of this test.
    const int length = std::uniform_int_distribution<int>(0, 14)(random);
    for (int i = 0; i < length; ++i) text += pick(textLetters);
    std::wstring pattern;
    const int patternLength = std::uniform_int_distribution<int>(1, 3)(random);
    for (int i = 0; i < patternLength; ++i) pattern += pick(patternLetters);
    const std::string narrowPattern(pattern.begin(), pattern.end());  // ASCII
    const String wide = String::fromWChar(text.c_str());
    const int chars = wide.getLength();
    for (const auto& form : storedForms(wide)) {
      IString* searched = form.second.get();
      // The last start equals the number of characters, the place behind the text where no pattern
      // can match any more.
      for (int from = 0; from <= chars; ++from) {
        int expected = -1;
        // The slow answer: the first place from the start on where the prefix test holds. The loop
        // stops there, and -1 remains if there is none.
        for (int at = from; at <= chars && expected == -1; ++at) {
          if (searched->startsWithIgnoreCase(pattern.c_str(), at)) expected = at;
        }
        matches += expected != -1;
        SCOPED_TRACE(::testing::Message() << form.first << " text of " << chars << " from " << from
                                          << ", round " << round);
        const StringPos found = searched->findIgnoreCase(pattern.c_str(), from);
        expectIndex(found, expected);
        if (expected != -1) {
          EXPECT_EQ(searched->getPosition(expected), found);
        }
        // Both calls search the same storage, so the whole positions must be equal, byte offset
        // included.
        EXPECT_EQ(found, searched->findIgnoreCase(narrowPattern.c_str(), from)) << "narrow";
      }
    }
  }
  // Without a lower bound the test could pass on misses alone, for instance after a change to the
  // letters or lengths drawn.
  EXPECT_GT(matches, 800);  // the draw finds enough to compare
}

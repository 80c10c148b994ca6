/*
 * Checks operations that derive one string from another: slicing, inserting, replacing, appending
 * and changing case. The tests build short source texts and read results back through utf8Of or
 * bytesOf, so expected values are plain byte strings. Comparisons of get() test object identity
 * instead, which tells a returned string from a fresh copy. They also pin the encoding of a result
 * and what becomes of characters it cannot hold.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextTestSupport.h"
#include "vemo/String.h"

using namespace vemo;
using texttest::bytesOf;
using texttest::utf8Of;

TEST(StringBuildTest, SubstringsAreSlices) {
  String s = String::fromLatin1("abc");
  String bc = s.substring(1, -1);
  EXPECT_EQ(utf8Of(bc), "bc");
  EXPECT_FALSE(bc->isZeroTerminated());
  // Latin-1 uses one byte per character, so the slice from index 1 points one byte into the
  // source's own buffer.
  EXPECT_EQ(bc.getData(), static_cast<const char*>(s.getData()) + 1);
  EXPECT_TRUE(s.substring(1, 1).isEmpty());
  EXPECT_EQ(utf8Of(s.substringByPosition(s->getPosition(0), s->getPosition(2))), "ab");
  // Zero-terminated forms copy a slice, and keep a built string.
  String z = bc.toZeroTerminated();
  EXPECT_NE(z.get(), bc.get());
  EXPECT_TRUE(z->isZeroTerminated());
  String built = s + "d";
  EXPECT_EQ(built.toZeroTerminated().get(), built.get());
}

TEST(StringBuildTest, InsertingAndOverwriting) {
  struct Row {
    const char* what;
    int index;
    int count;
    const char* text;
    const char* expected;
  };
  // A count of -1 reaches to the end of the text and an index of -1 stands for the end itself:
  // index 1, count -1 on "abc" keeps "a" and gives "aXY", while index -1, count 0 gives "abc!".
  const Row rows[] = {
      {"insert", 1, 0, "XY", "aXYbc"},    {"cut to the end and append", 1, -1, "XY", "aXY"},
      {"delete one", 1, 1, "", "ac"},     {"overwrite", 0, 2, "Z", "Zc"},
      {"at the end", -1, 0, "!", "abc!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The same rows run over four encodings, because the result must keep the encoding of the
    // string it came from.
    for (const String& s : {String::fromLatin1("abc"), String::fromUTF8Bytes("abc"),
                            String::fromWChar(L"abc"), String::toCodePageZ(String("abc"))}) {
      P<IString> result = s->replaceAt(row.index, row.count, row.text);
      EXPECT_EQ(utf8Of(String(result)), row.expected);
      EXPECT_EQ(result->getEncodingId(), s->getEncodingId());
      EXPECT_TRUE(result->isZeroTerminated());
    }
  }
  String s = String::fromLatin1("abc");
  String same = s.append("");
  EXPECT_NE(same.get(), s.get());
  EXPECT_TRUE(same == "abc");
  // The expected literal is split because a hex escape takes in every hex digit after it, and 'a',
  // 'b' and 'c' are hex digits.
  EXPECT_EQ(utf8Of(s.prepend(L"\u00E9")),
            "\xC3\xA9"
            "abc");
}

TEST(StringBuildTest, ReplacingEveryOccurrence) {
  String five = String::fromLatin1("aaaaa");
  // Matches are taken from the left and do not overlap: "aa" is found at 0 and 2, and the single
  // 'a' left at 4 stays.
  EXPECT_EQ(utf8Of(five.replace("aa", "b")), "bba");
  String s = String::fromLatin1("abc");
  EXPECT_EQ(s.replace("x", "\xE9").get(), s.get());
  EXPECT_EQ(s.replace(L"x", L"\u2603").get(), s.get());
  // An empty search text counts as no match, not as a match between characters.
  EXPECT_EQ(s.replace("", "zz").get(), s.get());
  EXPECT_EQ(utf8Of(String(String::fromLatin1("aAa")->replaceIgnoreCase("A", "x"))), "xxx");
  EXPECT_EQ(utf8Of(String(String::fromLatin1("abca")->replace('a', 'z'))), "zbcz");

  const char* abThenA[] = {"ab", "a", nullptr};
  // At index 0 only "a" fits; at index 1 "ab" is taken before "a". Taking "a" there would leave
  // the 'b' and give "--b".
  EXPECT_EQ(utf8Of(String(String::fromLatin1("aab")->replaceOf(Latin1TextList(abThenA), "-"))),
            "--");
  EXPECT_EQ(utf8Of(String(String::fromLatin1("abc")->replaceOf(Latin1CharSet("ab"), 'x'))), "xxc");
  const char* withEmpty[] = {"", "b", nullptr};
  EXPECT_EQ(utf8Of(String(String::fromLatin1("abc")->replaceOf(Latin1TextList(withEmpty), "-"))),
            "a-c");
}

TEST(StringBuildTest, CharactersTheEncodingCannotHold) {
  // Latin-1 writes them as '?'.
  String latin1 = String::fromLatin1("\xE9!");
  String euro = latin1 + L"\u20AC";
  EXPECT_EQ(euro->getEncodingId(), kLatin1EncodingId);
  EXPECT_EQ(bytesOf(euro), "\xE9!?");
  // UTF-16 cannot hold a lone surrogate: the operation moves to UTF-8.
  String wide = String::fromWChar(L"ab");
  const unsigned int surrogate[] = {0xD800, 0};
  String withSurrogate = wide.append(String::fromUTF32(surrogate));
  EXPECT_EQ(withSurrogate->getEncodingId(), kUTF8EncodingId);
  EXPECT_EQ(bytesOf(withSurrogate), "ab\xED\xA0\x80");
  EXPECT_EQ(withSurrogate.getLength(), 3);
  String replaced = String(wide->replaceAt(1, 0, String::fromUTF32(surrogate).get()));
  EXPECT_EQ(bytesOf(replaced),
            "a\xED\xA0\x80"
            "b");
  EXPECT_EQ(bytesOf(String(wide->replace('b', 0xDC00))), "a\xED\xB0\x80");
  // Without an occurrence the replacement is never looked at.
  EXPECT_EQ(wide->replace('x', 0xDC00).get(), wide.get());
  EXPECT_EQ(wide->replace(String("x").get(), String::fromUTF32(surrogate).get()).get(), wide.get());
  EXPECT_EQ(wide->replaceOf(Latin1CharSet("xyz"), 0xD800).get(), wide.get());
}

TEST(StringBuildTest, CodePointsAboveTheUnicodeRangeAreDropped) {
  const unsigned int beyond[] = {'x', 0x110000, 'y', 0};
  String utf32Text = String::fromUTF32(beyond);
  String wide = String::fromWChar(L"ab");
  String appended = wide.append(utf32Text);
  EXPECT_EQ(utf8Of(appended), "abxy");
  EXPECT_EQ(appended.getLength(), 4);
  // The replacement is dropped too, so replacing with such a value deletes the character.
  EXPECT_EQ(utf8Of(String(wide->replace('a', 0x110000))), "b");
  EXPECT_EQ(utf8Of(String(String::fromUTF8Bytes("ab")->replaceOf(Latin1CharSet("a"), 0x7FFFFFFF))),
            "b");
  // UTF-32 holds any value.
  String utf32 = String::fromUTF32(beyond);
  // Three characters twice: 0x110000 is kept here and counted.
  EXPECT_EQ(utf32.append(utf32).getLength(), 6);
}

TEST(StringBuildTest, MemberOperationsOfTheValue) {
  String s = String::fromLatin1("a.b.c");
  EXPECT_EQ(utf8Of(s.replace(".", "::")), "a::b::c");
  EXPECT_EQ(utf8Of(s.replace(L".", L"")), "abc");
  EXPECT_EQ(utf8Of(s.replace(String("."), String("/"))), "a/b/c");
  EXPECT_EQ(utf8Of(s.substring(2)), "b.c");
  EXPECT_EQ(utf8Of(s.substring(0, 1)), "a");
  EXPECT_EQ(utf8Of(String("..x..").trim('.')), "x");
  EXPECT_EQ(utf8Of(String::fromLatin1("AbC").toLowerCase()), "abc");
  EXPECT_EQ(utf8Of(String::fromLatin1("AbC").toUpperCase()), "ABC");
  const wchar_t* dots[] = {L".", nullptr};
  EXPECT_EQ(utf8Of(String(s->replaceOfIgnoreCase(WideTextList(dots), L"_"))), "a_b_c");
  EXPECT_EQ(utf8Of(String(String::fromLatin1("aBc")->replaceOfIgnoreCase(Latin1CharSet("b"), 'x'))),
            "axc");
}

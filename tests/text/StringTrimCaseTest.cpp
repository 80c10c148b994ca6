/*
 * Checks trimming at the ends and case conversion, looking at the resulting text and also at which
 * object, data and encoding come back. Trimming that removes nothing gives a new object over the
 * same data, while a case conversion that changes nothing gives back the very same object.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "vemo/String.h"

using namespace vemo;
using texttest::bytesOf;
using texttest::utf8Of;

TEST(StringTrimCaseTest, TrimEnds) {
  struct Row {
    const char* what;
    // A member pointer lets one loop run the three trimming methods over the same table.
    P<IString> (IString::*trim)(int);
    const char* text;
    const char* expected;
  };
  const Row rows[] = {
      {"both", &IString::trim, "  ab  ", "ab"},
      {"left", &IString::trimLeft, "  ab  ", "ab  "},
      {"right", &IString::trimRight, "  ab  ", "  ab"},
      {"all spaces", &IString::trim, "    ", ""},
      {"empty", &IString::trim, "", ""},
      {"nothing to remove", &IString::trim, "abc", "abc"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const String& s : {String::fromLatin1(row.text), String::fromUTF8Bytes(row.text),
                            String::fromCodePage(row.text)}) {
      P<IString> trimmed = (s.get()->*row.trim)(' ');
      EXPECT_EQ(utf8Of(String(trimmed)), row.expected);
      // A result without characters is in Latin-1, whichever of the three storages the source had.
      if (trimmed->isEmpty()) {
        EXPECT_EQ(trimmed->getEncodingId(), kLatin1EncodingId);
      }
    }
  }
  String abc = String::fromLatin1("abc");
  String same = abc.trim('x');
  EXPECT_NE(same.get(), abc.get());
  // The equal data pointers show that the characters were shared and not copied.
  EXPECT_EQ(same.getData(), abc.getData());
}

TEST(StringTrimCaseTest, TrimSets) {
  EXPECT_EQ(utf8Of(String(String::fromLatin1("AbcBA")->trimOfIgnoreCase(Latin1CharSet("ab")))),
            "c");
  // The order of the set plays no part: "yx" removes both letters of the final "xy", and the 'a'
  // stops it.
  EXPECT_EQ(utf8Of(String(String::fromLatin1("xyaxy")->trimRightOf(WideCharSet(L"yx")))), "xya");
  EXPECT_EQ(utf8Of(String(String::fromLatin1("xyaxy")->trimLeftOf(Latin1CharSet("yx")))), "axy");
  EXPECT_EQ(utf8Of(String(String::fromLatin1("xa")->trimOf(Latin1CharSet("")))), "xa");
}

TEST(StringTrimCaseTest, CaseConversion) {
  String lower = String::fromLatin1("abc");
  // No character changes, so no new string is made.
  EXPECT_EQ(lower.toLowerCase().get(), lower.get());
  String upper = String::fromUTF8Bytes("ABC");
  String converted = upper.toLowerCase();
  EXPECT_NE(converted.get(), upper.get());
  EXPECT_EQ(utf8Of(converted), "abc");
  EXPECT_EQ(converted->getEncodingId(), kUTF8EncodingId);

  // Both code points lie behind the last one in the case tables, U+2FA1D, and therefore map to
  // themselves. The zero ends the array.
  const unsigned int beyondTables[] = {0x30000, 0x10FFFF, 0};
  String beyond = String::fromUTF32(beyondTables);
  EXPECT_EQ(beyond.toUpperCase().get(), beyond.get());

  // U+00FF has its upper case at U+0178, which Latin-1 writes as '?'.
  String y = String::fromLatin1("a\xFF");
  String yUpper = y.toUpperCase();
  EXPECT_EQ(bytesOf(yUpper), "A?");
  EXPECT_EQ(yUpper.getLength(), 2);

  String sigma = String(L"\u03A3\u03C2");
  // Each character is mapped by itself, without regard to its place in a word: the capital sigma
  // becomes U+03C3 even where a final form could stand, and U+03C2 stays as it is.
  EXPECT_EQ(texttest::codePointsOf(sigma.toLowerCase()), (std::vector<int>{0x3C3, 0x3C2}));
  String empty;
  EXPECT_EQ(empty.toLowerCase().get(), empty.get());
}

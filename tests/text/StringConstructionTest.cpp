/*
 * Checks how strings come into being and who owns their characters. The tests tell borrowing,
 * copying and sharing apart by comparing getData() for buffers and get() for string objects.
 * Conversions are expected to hand back their argument when it already fits, and otherwise to give
 * another string. Lengths need care throughout: getByteLength counts bytes, while getLength counts
 * a surrogate pair once, except in wide text borrowed with a given unit count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

#include "TextTestSupport.h"
#include "vemo/CString.h"
#include "vemo/CStringSlice.h"
#include "vemo/CWCharString.h"
#include "vemo/String.h"

using namespace vemo;
using texttest::bytesOf;
using texttest::utf8Of;

TEST(StringConstructionTest, DefaultIsTheSharedEmptyUTF8StringAndNotNull) {
  String a;
  String b;
  EXPECT_FALSE(a.isNull());
  EXPECT_TRUE(a.isEmpty());
  // Both default strings point to one shared object. It is not the null string: isNull() is false
  // although the text is empty.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->getEncodingId(), kUTF8EncodingId);
  EXPECT_TRUE(a->isZeroTerminated());
}

TEST(StringConstructionTest, NullArgumentsGiveTheNullStringOfTheirClass) {
  // The typed null pointers pick the constructor overload, and the overload decides the result: a
  // null const char* gives the UTF-8 null string, a null char* the code page one.
  const char* constNarrow = nullptr;
  char* narrow = nullptr;
  const wchar_t* constWide = nullptr;
  wchar_t* wide = nullptr;
  unsigned int* utf32 = nullptr;
  struct Row {
    const char* what;
    String s;
    IString* expected;
  };
  const Row rows[] = {
      {"null marker", String(null), getNullUTF8String()},
      {"const char*", String(constNarrow), getNullUTF8String()},
      {"IString*", String(static_cast<IString*>(nullptr)), getNullUTF8String()},
      {"char*", String(narrow), getNullCPString()},
      {"const wchar_t*", String(constWide), getNullWCharString()},
      {"wchar_t*", String(wide), getNullWCharString()},
      {"unsigned int*", String(utf32), getNullUTF32String()},
      {"fromCodePage", String::fromCodePage(nullptr), getNullCPString()},
      {"fromLatin1", String::fromLatin1(nullptr), getNullLatin1String()},
      {"fromWChar", String::fromWChar(nullptr), getNullWCharString()},
      {"fromUTF16Bytes", String::fromUTF16Bytes(nullptr), getNullUTF16String()},
      {"fromUTF8Bytes", String::fromUTF8Bytes(nullptr), getNullUTF8String()},
      {"fromUTF32", String::fromUTF32(nullptr), getNullUTF32String()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The comparison is by address, so an equal but separate null object would fail.
    EXPECT_EQ(row.s.get(), row.expected);
    EXPECT_TRUE(row.s.isNull());
    EXPECT_TRUE(row.s.isEmpty());
    EXPECT_EQ(row.s.getByteLength(), 0);
    EXPECT_TRUE(row.s->isZeroTerminated());
  }
  // The UTF-8 and UTF-16 decoders give an empty wide string, not a null one.
  for (const String& s : {String::fromUTF8(nullptr), String::fromUTF16(nullptr)}) {
    EXPECT_FALSE(s.isNull());
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s->getEncodingId(), kUTF16EncodingId);
  }
}

TEST(StringConstructionTest, ConstantTextsAreBorrowedAndBuffersCopied) {
  static const char kNarrow[] = "abc";
  static const wchar_t kWide[] = L"abc";
  // Without const these arrays select the char* and wchar_t* constructors, which copy; that is why
  // changing the first character below leaves the strings as "xyz".
  char narrowBuffer[] = "xyz";
  wchar_t wideBuffer[] = L"xyz";
  String borrowedNarrow(kNarrow);
  String borrowedWide(kWide);
  String copiedNarrow(narrowBuffer);
  String copiedWide(wideBuffer);
  EXPECT_EQ(borrowedNarrow.getData(), static_cast<const void*>(kNarrow));
  EXPECT_EQ(borrowedWide.getData(), static_cast<const void*>(kWide));
  EXPECT_TRUE(borrowedWide->isZeroTerminated());
  narrowBuffer[0] = 'q';
  wideBuffer[0] = L'q';
  EXPECT_TRUE(copiedNarrow == "xyz");
  EXPECT_TRUE(copiedWide == "xyz");
  EXPECT_EQ(borrowedNarrow->getEncodingId(), kCodePageEncodingId);
  EXPECT_EQ(copiedWide->getEncodingId(), kUTF16EncodingId);
  // The wide form of a borrowed terminated wide text is that text itself.
  EXPECT_EQ(String::toWCharZ(borrowedWide).get(), borrowedWide.get());
}

TEST(StringConstructionTest, AdoptedBuffersBelongToTheString) {
  // The buffer comes from new[] and is not deleted here, because the string owns it once it is
  // adopted. A static or stack array must not be passed this way.
  wchar_t* wide = new wchar_t[3]{L'h', L'i', 0};
  String s = String::adoptWChar(wide);
  EXPECT_EQ(s.getData(), static_cast<const void*>(wide));
  EXPECT_TRUE(s == "hi");
  char* narrow = new char[3]{'o', 'k', 0};
  String n = String::adoptCodePage(narrow);
  EXPECT_EQ(n.getData(), static_cast<const void*>(narrow));
  EXPECT_EQ(n.getLength(), 2);
  // With its length given the buffer is taken as it is, terminator and all: its wide
  // terminated form is the string itself.
  wchar_t* counted = new wchar_t[4]{L'a', 0xD83D, 0xDE00, 0};
  // The 3 counts units without the terminator: 6 bytes, but two characters, as 0xD83D and 0xDE00
  // form one pair.
  String c = String::adoptWChar(counted, 3);
  EXPECT_EQ(c.getData(), static_cast<const void*>(counted));
  EXPECT_EQ(c.getByteLength(), 6);
  EXPECT_EQ(c.getLength(), 2);
  EXPECT_EQ(String::toWCharZ(c).get(), c.get());
  EXPECT_EQ(String::toWCharZ(s).get(), s.get());
}

// Wide texts built in place, and the copies made the same way: zero-terminated wide
// strings of the wide class, counted by characters.
TEST(StringConstructionTest, BuiltWideTextsAreTerminatedWideStrings) {
  const std::wstring pair = {L'a', 0xD83D, 0xDE00};
  struct Row {
    const char* what;
    std::wstring units;
    int chars;
  } rows[] = {{"empty", L"", 0}, {"plain", L"track 1.opus", 12}, {"surrogate pair", pair, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int length = static_cast<int>(row.units.size());
    // The callback writes just the given number of units; the zero checked at index length comes
    // from buildWChar itself.
    String built = String::buildWChar(
        length, [&](wchar_t* units) { std::copy(row.units.begin(), row.units.end(), units); });
    String copied = String::fromWChar(row.units.c_str(), length);
    for (const String& s : {built, copied}) {
      EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(s.getData()), length), row.units);
      EXPECT_EQ(static_cast<const wchar_t*>(s.getData())[length], 0);
      EXPECT_EQ(s.getByteLength(), 2 * length);
      EXPECT_EQ(s.getLength(), row.chars);
      EXPECT_EQ(s->getEncodingId(), kUTF16EncodingId);
      EXPECT_TRUE(s->isZeroTerminated());
      EXPECT_EQ(String::toWCharZ(s).get(), s.get());
      EXPECT_EQ(typeid(*s.get()), typeid(CWCharString));
    }
  }
  EXPECT_THROW(String::buildWChar(3, [](wchar_t*) { throw std::runtime_error("fill"); }),
               std::runtime_error);
}

TEST(StringConstructionTest, LengthsOfCopiedTexts) {
  const wchar_t text[] = L"abcdef";
  String three = String::fromWChar(text, 3);
  EXPECT_EQ(three.getByteLength(), 6);
  EXPECT_EQ(three.getLength(), 3);
  EXPECT_TRUE(three->isZeroTerminated());
  // The source has 'd' at this place, so the zero can only have been written by the copy.
  EXPECT_EQ(static_cast<const wchar_t*>(three.getData())[3], 0);
  EXPECT_EQ(String::fromWChar(text, -1).getLength(), 6);

  // The 6 counts the bytes up to the last 'z'. fromUTF8 decodes 'a' and 0xE9 and ends at the zero
  // byte, leaving "zz" out; fromUTF8Bytes below is given 3 and so takes only the bytes before the
  // zero.
  const char utf8[] = "a\xC3\xA9\0zz";
  String wide = String::fromUTF8(utf8, 6);
  EXPECT_EQ(wide->getEncodingId(), kUTF16EncodingId);
  EXPECT_EQ(wide.getLength(), 2);  // stops at the encoded zero character
  String bytes = String::fromUTF8Bytes(utf8, 3);
  EXPECT_EQ(bytes->getEncodingId(), kUTF8EncodingId);
  EXPECT_EQ(bytes.getLength(), 2);

  const unsigned int utf32[] = {0x1F600, 'x', 0};
  EXPECT_EQ(String::fromUTF32(utf32).getLength(), 2);
  EXPECT_EQ(String::fromLatin1("\xE9t\xE9", -1).charAt(0), 0xE9);
}

TEST(StringConstructionTest, BorrowedUnitsKeepTheirUnitCount) {
  const wchar_t units[] = {L'a', 0xD83D, 0xDE00, L'b', L'!'};
  // The borrowed unit count is taken as the character count: four units give 4, although the
  // surrogate pair would make it 3. The terminated copy carries the 4 along, and only measuring
  // its text afresh, with -1, finds three characters.
  String s = String::borrowWChar(units, 4);
  EXPECT_EQ(s.getLength(), 4);
  EXPECT_FALSE(s->isZeroTerminated());
  EXPECT_EQ(s.getData(), static_cast<const void*>(units));
  String z = String::toWCharZ(s);
  EXPECT_NE(z.get(), s.get());
  EXPECT_EQ(z.getLength(), 4);
  EXPECT_EQ(String::fromWChar(static_cast<const wchar_t*>(z.getData()), -1).getLength(), 3);
}

TEST(StringConstructionTest, ConversionsReturnTheArgumentWhenItFits) {
  String utf8 = String::fromUTF8Bytes("abc", 3);
  String slice = utf8.substring(1);
  // A slice is good enough where no terminator is asked for; the Z form has to copy it, since the
  // slice is not marked as terminated.
  EXPECT_EQ(String::toUTF8(slice).get(), slice.get());
  String terminated = String::toUTF8Z(slice);
  EXPECT_NE(terminated.get(), slice.get());
  EXPECT_TRUE(terminated->isZeroTerminated());
  EXPECT_EQ(utf8Of(terminated), "bc");

  // A null string stays null across these conversions, but becomes the null object of the target
  // class.
  EXPECT_EQ(String::toCodePageZ(String(null)).get(), getNullCPString().get());
  EXPECT_EQ(String::toCodePageZ(getNullCPString()).get(), getNullCPString().get());
  EXPECT_EQ(String::toWCharZ(String(null)).get(), getNullWCharString().get());
  EXPECT_EQ(String::toUTF8Z(String(null)).get(), getNullUTF8String().get());

  // UTF-16 in a byte buffer passes the wide conversion unchanged.
  String utf16 = String::fromUTF16Bytes(L"hi", 4);
  EXPECT_EQ(String::toWCharZ(utf16).get(), utf16.get());

  String wide = String::toWCharZ(utf8);
  EXPECT_EQ(wide->getEncodingId(), kUTF16EncodingId);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(wide.getData())), L"abc");
  // A wide substring is never terminated: its Z form is a terminated copy.
  String wideText(L"hello");
  String wideSlice = wideText.substring(1, 3);
  EXPECT_EQ(String::toWChar(wideSlice).get(), wideSlice.get());
  String wideZ = String::toWCharZ(wideSlice);
  EXPECT_NE(wideZ.get(), wideSlice.get());
  EXPECT_TRUE(wideZ->isZeroTerminated());
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(wideZ.getData())), L"el");

  String latin1 = String::toLatin1Z(String(L"a\u2603b"));
  EXPECT_EQ(bytesOf(latin1), "a?b");
  EXPECT_EQ(latin1.getLength(), 3);
}

TEST(StringConstructionTest, CopyModeStorage) {
  const wchar_t text[] = L"abc";
  // The second argument is a length in bytes, 6 for three units. With a given length the text is
  // not taken as terminated, though a zero does follow it; with -1 the terminator is what ends the
  // text, so it is known to be there.
  P<IString> explicitLength = make<CWCharString>(text, 6, -1, CString::kBorrow);
  P<IString> terminated = make<CWCharString>(text, -1, -1, CString::kBorrow);
  EXPECT_FALSE(explicitLength->isZeroTerminated());
  EXPECT_TRUE(terminated->isZeroTerminated());

  String source = String::fromUTF8Bytes("xabcx", -1);
  P<IString> slice = source->substring(1, 4);
  // Copying a slice through CString& gives a plain CString with its own terminated buffer, while
  // the encoding object stays shared.
  P<IString> copy = make<CString>(*static_cast<CString*>(slice.get()));
  EXPECT_TRUE(copy->isZeroTerminated());
  EXPECT_EQ(copy->getLength(), 3);
  EXPECT_NE(copy->getData(), slice->getData());
  EXPECT_TRUE(copy->equals("abc"));
  EXPECT_TRUE(typeid(*copy.get()) == typeid(CString));
  EXPECT_EQ(copy->getEncoding().get(), slice->getEncoding().get());

  CString* nullString = static_cast<CString*>(getNullUTF8String().get());
  // Being null does not pass to a copy: the new object is merely empty.
  P<IString> nullCopy = make<CString>(*nullString);
  EXPECT_FALSE(nullCopy->isNull());
  EXPECT_TRUE(nullCopy->isEmpty());
  EXPECT_EQ(*static_cast<const unsigned char*>(nullString->getData()), 0);
}

TEST(StringConstructionTest, SliceKeepsItsSourceAlive) {
  P<IString> slice;
  {
    String source = String::fromLatin1("hello world");
    // The source string goes out of scope after this. The slice has to keep its buffer alive, or
    // reading "world" below would touch freed memory.
    slice = source->substring(6, -1);
  }
  EXPECT_TRUE(slice->equals("world"));
  EXPECT_FALSE(slice->isZeroTerminated());
}

TEST(StringConstructionTest, MovedFromStringsStayValid) {
  String a = String::fromLatin1("text");
  String b(std::move(a));
  EXPECT_TRUE(b == "text");
  // The moved-from string still holds a string object and can be given a new text.
  EXPECT_FALSE(a.get() == nullptr);
  a = String("reused");
  EXPECT_TRUE(a == "reused");
  String c;
  c = std::move(b);
  EXPECT_TRUE(c == "text");
  EXPECT_FALSE(b.get() == nullptr);
  b = String("again");
  EXPECT_TRUE(b == "again");
}

TEST(StringConstructionTest, OperatorsAndSelfAppend) {
  String s = String("ab") + L"c" + String::fromLatin1("d");
  EXPECT_TRUE(s == "abcd");
  EXPECT_TRUE(s == L"abcd");
  EXPECT_TRUE(("<" + s) == "<abcd");
  EXPECT_TRUE((L"[" + s) == "[abcd");
  s += "e";
  // Source and target are one object here, so the old text has to stay readable until the new one
  // is built: "abcde" becomes ten characters.
  s += s;
  EXPECT_TRUE(s.equals("abcdeabcde"));
  s = s;
  EXPECT_EQ(s.getLength(), 10);
  EXPECT_EQ(s.charAt(4), 'e');
  // Index 10 equals the length; charAt answers 0 there instead of failing.
  EXPECT_EQ(s.charAt(10), 0);
  EXPECT_TRUE(s != "x");
}

TEST(StringConstructionTest, SmartPointersToStringClassesConvert) {
  P<CWCharString> wide = make<CWCharString>(L"typed");
  String fromConst(wide);
  String fromTemporary(make<CWCharString>(L"moved"));
  EXPECT_EQ(fromConst.get(), static_cast<IString*>(wide.get()));
  EXPECT_TRUE(fromTemporary == "moved");
  P<IString> empty;
  EXPECT_TRUE(String(empty).isNull());
  P<IString> back(fromConst);
  EXPECT_EQ(back.get(), fromConst.get());
}

TEST(StringConstructionTest, TextListsAreCountedOnce) {
  String s = String::fromLatin1("a-b+c");
  const char* texts[] = {"+", "-", nullptr};
  Latin1TextList list(texts);
  // A count of -1 means the entries have not been counted yet. The first search stores 2, which
  // leaves out the closing nullptr.
  EXPECT_EQ(list.count, -1);
  EXPECT_EQ(s->countOf(list), 2);
  EXPECT_EQ(list.count, 2);
  // The array below holds raw pointers, so plus must live as long as the list is used.
  String plus(L"+");
  IString* strings[] = {plus.get(), nullptr};
  EXPECT_EQ(s->findFirstOf(StringTextList(strings), 0, nullptr).charIndex, 3);
}

// A surrogate code point decoded from UTF-8 has no UTF-16 form and is left out.
TEST(StringConstructionTest, ConversionLeavesOutSurrogateCodePoints) {
  String utf8 = String::fromUTF8Bytes(
      "a\xED\xA0\x80"
      "b");
  // The bytes ED A0 80 decode to 0xD800 and count as a character in UTF-8; only the step to UTF-16
  // drops it, which leaves two units, or 4 bytes.
  ASSERT_EQ(utf8.getLength(), 3);
  String wide = String::toWCharZ(utf8);
  EXPECT_EQ(wide.getLength(), 2);
  EXPECT_EQ(wide.getByteLength(), 4);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(wide.getData())), L"ab");
}

// A string object's description is the default one of objects, not its text.
TEST(StringConstructionTest, StringObjectsDescribeTheirTypeNotTheirText) {
  String s = String::fromLatin1("abc");
  std::string description = utf8Of(s->toString());
  EXPECT_NE(description, "abc");
  EXPECT_NE(description.find("CLatin1String"), std::string::npos);
  // Stops the test before size() - 7 can wrap below zero; 7 is the length of " object".
  ASSERT_GE(description.size(), 7u);
  EXPECT_EQ(description.substr(description.size() - 7), " object");
}

// UTF-16 bytes of an odd length: the last byte is no character, and the wide view of
// the copy, read unit by unit, meets a zero unit inside its buffer.
TEST(StringConstructionTest, OddUTF16ByteLengthsStayTerminatedAsWideText) {
  const unsigned char bytes[] = {'a', 0, 'b'};
  String odd = String::fromUTF16Bytes(bytes, 3);
  EXPECT_EQ(odd.getLength(), 1);
  EXPECT_EQ(odd.getByteLength(), 3);
  String wide = String::toWCharZ(odd);
  EXPECT_EQ(wide.get(), odd.get());
  // units[0] covers bytes 0 and 1, units[1] the odd 'b' and the byte after it, and units[2] bytes
  // 4 and 5, so the buffer must reach past a single padding byte.
  const wchar_t* units = static_cast<const wchar_t*>(wide.getData());
  EXPECT_EQ(units[0], L'a');
  EXPECT_EQ(units[2], 0);
  String built = odd + L"c";
  // Three bytes plus two for L"c" make 5. The unit read at index 3 covers bytes 6 and 7, so the
  // built text needs zeros there as well.
  EXPECT_EQ(built.getByteLength(), 5);
  EXPECT_EQ(static_cast<const wchar_t*>(built.getData())[3], 0);
  EXPECT_EQ(String::fromUTF16(bytes, 3).getLength(), 2);  // 'a' and the unit 'b', 0
}

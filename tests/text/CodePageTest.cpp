#include <gtest/gtest.h>
#include <windows.h>

#include <clocale>
#include <string>

#include "TextTestSupport.h"
#include "vemo/CCPCharEncoding.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CString.h"
#include "vemo/CodePage.h"
#include "vemo/String.h"

using namespace vemo;
using texttest::bytesOf;

namespace {

// Pins the C runtime's locale to the Western European code page for one test and
// restores the previous one afterwards. Decoding goes through the system's ANSI code
// page, which the test cannot choose: the tests that need it skip when it differs.
class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    m_previous = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, ".1252"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_ALL, m_previous.c_str()); }

  static bool ansiIsWestern() { return cpCharToWChar(0xE9) == 0xE9; }

 private:
  std::string m_previous;
};

}  // namespace

TEST_F(CodePageTest, EncodingFollowsTheCurrentLocale) {
  P<ICharEncoding> cp = getCPCharEncoding();
  EXPECT_EQ(cp->getId(), kCodePageEncodingId);
  EXPECT_STREQ(cp->getName(), "CodePage");
  EXPECT_EQ(cp->getEncodedSize(0), 1);
  EXPECT_EQ(cp->getEncodedSize(0xE9), 1);
  EXPECT_EQ(cp->getEncodedSize(0x20AC), 1);  // the euro sign is 0x80 in this code page
  EXPECT_EQ(cp->getEncodedSize(0x2603), 0);
  EXPECT_EQ(cp->getEncodedSize(0x1F600), 0);
  unsigned char buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(cp->encodeChar(0x20AC, buffer, 4, 1), 2);
  EXPECT_EQ(buffer[1], 0x80);
  EXPECT_EQ(cp->encodeChar(0x2603, buffer, 4, 2), 2);
  EXPECT_EQ(cp->encodeChar('a', buffer, 4, 4), 4);  // no room left
  EXPECT_EQ(buffer[2], 0xEE);
}

// Bytes are decoded without asking the system where the answer is known; every byte,
// also with bits above the low byte set, must still read as the system reads it.
TEST(CodePageBytesTest, EveryByteDecodesAsTheSystemDecodesIt) {
  for (int byte = 0; byte < 256; ++byte) {
    const char in = static_cast<char>(byte);
    wchar_t expected = 0;
    if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &in, 1, &expected, 1) != 1) expected = 0;
    EXPECT_EQ(cpCharToWChar(byte), expected) << "byte " << byte;
    EXPECT_EQ(cpCharToWChar(byte | 0x7F00), expected) << "byte " << byte << " with high bits";
  }
}

TEST_F(CodePageTest, ConversionLeavesOutWhatTheCodePageCannotHold) {
  String converted = String::toCodePageZ(String(L"a\u2603b"));
  EXPECT_EQ(bytesOf(converted), "ab");
  EXPECT_EQ(converted.getLength(), 2);
  EXPECT_TRUE(converted->isZeroTerminated());
}

TEST_F(CodePageTest, BuildingMovesToUTF8ForCharactersTheCodePageCannotHold) {
  if (!ansiIsWestern()) GTEST_SKIP() << "the system's ANSI code page is not 1252";
  String s = String::fromCodePage("\xE9!");
  EXPECT_EQ(s.charAt(0), 0xE9);
  String appended = s + L"\u2603";
  EXPECT_EQ(appended->getEncodingId(), kUTF8EncodingId);
  EXPECT_EQ(appended.getLength(), 3);
  EXPECT_EQ(bytesOf(appended), "\xC3\xA9!\xE2\x98\x83");
  String inserted = String(s->replaceAt(1, 0, L"\u2603"));
  EXPECT_EQ(bytesOf(inserted), "\xC3\xA9\xE2\x98\x83!");
  String replaced = String(s->replace('!', 0x2603));
  EXPECT_EQ(replaced->getEncodingId(), kUTF8EncodingId);
  String kept = s + L"\u00E8";
  EXPECT_EQ(kept->getEncodingId(), kCodePageEncodingId);
  EXPECT_EQ(bytesOf(kept), "\xE9!\xE8");
}

TEST_F(CodePageTest, BackwardOperationsAreNotOffered) {
  P<ICharEncoding> cp = getCPCharEncoding();
  EXPECT_FALSE(cp->canDecodeBackwards());
  int codePoint = 0;
  EXPECT_THROW(cp->decodePreviousChar(&codePoint, "ab", 2, 2), CMethodNotImplementedError);
  EXPECT_THROW(cp->decodeCharBefore(&codePoint, "ab", 2, 2), CMethodNotImplementedError);
  EXPECT_THROW(cp->findPreviousCharStart("ab", 2, 2), CMethodNotImplementedError);
  String s = String::fromCodePage("ab");
  EXPECT_FALSE(s->canMoveBackwards());
  StringPos end = s->getPosition(2);
  EXPECT_THROW(s->previousChar(&end), CMethodNotImplementedError);
  StringPos begin = StringPos::begin();
  EXPECT_EQ(s->previousChar(&begin), 0);
  // The searches that read backwards fall back to a forward pass.
  EXPECT_EQ(s->findLast('a', -1).charIndex, 0);
  EXPECT_EQ(String(s->trimRight('b')).getLength(), 1);
}

TEST_F(CodePageTest, EveryByteIsOneCharacter) {
  const char bytes[] = "\x81\x90z";
  String s = String::fromCodePage(bytes, 3);
  EXPECT_EQ(s.getLength(), 3);
  EXPECT_EQ(s.charAt(2), 'z');
  String withNul = String::fromCodePage("", 1);
  EXPECT_EQ(withNul.getLength(), 1);
  EXPECT_EQ(withNul.getByteLength(), 1);
}

// In the C runtime's start-up locale the code page encoder knows only the first 256
// code points, so a character the ANSI code page decodes above them cannot be written
// back: case conversion keeps its own byte instead of losing it.
TEST(CodePageCaseTest, CharactersTheLocaleCannotWriteKeepTheirBytes) {
  if (cpCharToWChar(0x80) != 0x20AC) GTEST_SKIP() << "the system's ANSI code page is not 1252";
  const char* locale = std::setlocale(LC_ALL, nullptr);
  if (!locale || std::string(locale) != "C") GTEST_SKIP() << "the C locale is not in use";
  ASSERT_EQ(getCPCharEncoding()->getEncodedSize(0x20AC), 0);
  String s = String::fromCodePage("A\x80z");
  String lower = s.toLowerCase();
  EXPECT_EQ(bytesOf(lower), "a\x80z");
  EXPECT_EQ(lower.getLength(), 3);
  EXPECT_EQ(lower->getEncodingId(), kCodePageEncodingId);
  EXPECT_EQ(lower.charAt(1), 0x20AC);
  EXPECT_EQ(bytesOf(s.toUpperCase()), "A\x80Z");
}

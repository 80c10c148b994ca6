/*
 * Checks the UTF-8, UTF-16, UTF-32 and Latin-1 encodings directly and through strings converted
 * between them. Offsets and sizes are in bytes whatever the encoding, while string lengths count
 * characters. A decoder returns the offset it reached, or -1 when it could read nothing; an
 * encoder that writes nothing returns its starting offset unchanged. decodeChar judges the bytes
 * at the given offset, whereas decodeNextChar skips invalid ones until it finds a character.
 * Several tests are tables whose labels appear in the failure messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "vemo/CLatin1CharEncoding.h"
#include "vemo/CString.h"
#include "vemo/CUTF16CharEncoding.h"
#include "vemo/CUTF32CharEncoding.h"
#include "vemo/CUTF8CharEncoding.h"

using namespace vemo;

namespace {

// The values index kEncNames and Row::expected, so the order here must match both; kEncCount sizes
// those arrays and ends the loops.
enum Enc { kUTF8, kUTF16, kUTF32, kLatin1, kEncCount };

P<ICharEncoding> encodingOf(int e) {
  switch (e) {
    case kUTF8:
      return getUTF8CharEncoding();
    case kUTF16:
      return getUTF16CharEncoding();
    case kUTF32:
      return getUTF32CharEncoding();
    default:
      return getLatin1CharEncoding();
  }
}

const char* const kEncNames[kEncCount] = {"UTF-8", "UTF-16", "UTF-32", "Latin-1"};
// Negative, so it cannot be mistaken for one of the code points in the table.
const int kDropped = -1;

// A one-character string in the given encoding; null when it cannot hold the code point.
P<IString> oneCharString(int e, int codePoint) {
  P<ICharEncoding> enc = encodingOf(e);
  // A size of 0 means the encoding would leave the character out, as UTF-16 does with 0xD800.
  if (enc->getEncodedSize(codePoint) == 0) return P<IString>();
  unsigned char buffer[8] = {0};
  int end = enc->encodeChar(codePoint, buffer, sizeof buffer, 0);
  if (e == kLatin1 && static_cast<unsigned>(codePoint) > 0xFF) return P<IString>();
  // The bytes must be copied, since buffer is gone once this function returns.
  return make<CString>(buffer, end, -1, false, enc, CString::kCopy);
}

}  // namespace

// Every class of code point through every pair of encodings, by the conversion
// constructor: the target's rule decides what arrives.
TEST(CharEncodingTest, RoundTripOfEveryCodePointClassThroughEveryPair) {
  struct Row {
    const char* what;
    int codePoint;
    int expected[kEncCount];  // per target; kDropped when the target leaves it out
  };
  // The columns follow Enc. A lone surrogate, for example, survives in UTF-8 and UTF-32,
  // disappears in UTF-16 and becomes '?' in Latin-1.
  const Row rows[] = {
      {"ASCII", 'A', {'A', 'A', 'A', 'A'}},
      {"Latin-1", 0xE9, {0xE9, 0xE9, 0xE9, 0xE9}},
      {"BMP", 0x20AC, {0x20AC, 0x20AC, 0x20AC, '?'}},
      {"astral", 0x1F600, {0x1F600, 0x1F600, 0x1F600, '?'}},
      {"lone surrogate", 0xD800, {0xD800, kDropped, 0xD800, '?'}},
      {"above U+10FFFF", 0x110000, {kDropped, kDropped, 0x110000, '?'}},
  };
  for (const Row& row : rows) {
    for (int source = 0; source < kEncCount; ++source) {
      P<IString> s = oneCharString(source, row.codePoint);
      // Some sources cannot hold the row's character. For 0x110000 this leaves UTF-32 as the one
      // source, and for 0x20AC it rules out Latin-1.
      if (!s) continue;
      for (int target = 0; target < kEncCount; ++target) {
        SCOPED_TRACE(std::string(row.what) + " " + kEncNames[source] + " -> " + kEncNames[target]);
        P<IString> converted = make<CString>(s.get(), encodingOf(target));
        EXPECT_TRUE(converted->isZeroTerminated());
        // A dropped character must leave a truly empty string: no character counted and no stray
        // bytes behind.
        if (row.expected[target] == kDropped) {
          EXPECT_EQ(converted->getLength(), 0);
          EXPECT_EQ(converted->getByteLength(), 0);
        } else {
          EXPECT_EQ(texttest::codePointsOf(converted), std::vector<int>{row.expected[target]});
          EXPECT_EQ(converted->getLength(), 1);
        }
      }
    }
  }
}

TEST(CharEncodingTest, UTF8DecodingRules) {
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
    int expectedEnd;  // decodeChar at 0; -1 when invalid
    int expectedCodePoint;
  };
  // The decoder is not strict about overlong forms: C1 81 gives (1 << 6) | 1 = 0x41, although C0
  // 80 is refused. ED A0 80 gives (0xD << 12) | (0x20 << 6) = 0xD800. F4 90 80 80 would be
  // 0x110000, one past the largest code point, and is refused.
  const Row rows[] = {
      {"C0 80 is rejected", {0xC0, 0x80}, -1, 0},
      {"C1 81 is accepted", {0xC1, 0x81}, 2, 0x41},
      {"overlong E0 80 80 gives 0", {0xE0, 0x80, 0x80}, 3, 0},
      {"surrogate ED A0 80", {0xED, 0xA0, 0x80}, 3, 0xD800},
      {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, -1, 0},
      {"largest code point", {0xF4, 0x8F, 0xBF, 0xBF}, 4, 0x10FFFF},
      {"F8 lead", {0xF8, 0x80, 0x80, 0x80, 0x80}, -1, 0},
      {"3-byte lead cut off", {0xE2, 0x82}, -1, 0},
      {"continuation lead", {0x80, 0x41}, -1, 0},
      {"bad continuation", {0xC3, 0x41}, -1, 0},
  };
  P<ICharEncoding> utf8 = getUTF8CharEncoding();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    int codePoint = 0;
    int size = static_cast<int>(row.bytes.size());
    int end = utf8->decodeChar(&codePoint, row.bytes.data(), size, 0);
    EXPECT_EQ(end, row.expectedEnd);
    // After a failure the code point has no agreed value, so it is not compared.
    if (end >= 0) {
      EXPECT_EQ(codePoint, row.expectedCodePoint);
    }
  }
}

TEST(CharEncodingTest, UTF8SkipsInvalidBytesForwardsAndBackwards) {
  P<ICharEncoding> utf8 = getUTF8CharEncoding();
  const unsigned char skip[] = {0x80, 0x41};
  int cp = 0;
  EXPECT_EQ(utf8->decodeNextChar(&cp, skip, 2, 0), 2);
  EXPECT_EQ(cp, 0x41);
  int cps[16];
  int starts[17];
  int count = -1;
  EXPECT_EQ(utf8->decodeChars(cps, 16, &count, skip, 2, 0, starts), 2);
  ASSERT_EQ(count, 1);
  // The start of 'A' is reported as 0, not 1: the skipped byte before a character counts as part
  // of its stretch.
  EXPECT_EQ(starts[0], 0);

  const unsigned char middle[] = {0x41, 0x80, 0x42};
  EXPECT_EQ(utf8->countChars(middle, 3, 0), 2);
  // The offset of character 2, one past the last, is the end of the bytes, so the skipped byte in
  // the middle is included.
  EXPECT_EQ(utf8->getCharOffset(middle, 3, 2), 3);

  const unsigned char ascii80[] = {0x41, 0x80};
  EXPECT_EQ(utf8->decodeCharBefore(&cp, ascii80, 2, 2), 0);
  EXPECT_EQ(cp, 0x41);
  const unsigned char trailing[] = {0xC3, 0xA9, 0x80};
  // A stray byte after a complete two-byte character makes decodeCharBefore give up, while
  // decodePreviousChar steps over it and finds 0xE9 at offset 0.
  EXPECT_EQ(utf8->decodeCharBefore(&cp, trailing, 3, 3), -1);
  EXPECT_EQ(utf8->decodePreviousChar(&cp, trailing, 3, 3), 0);
  EXPECT_EQ(cp, 0xE9);
}

TEST(CharEncodingTest, EncodersNeverWritePastTheBufferOrUnencodableCharacters) {
  struct Row {
    const char* what;
    P<ICharEncoding> encoding;
    int codePoint;
    int bufferSize;
    int expectedEnd;
  };
  const Row rows[] = {
      {"UTF-8 above U+10FFFF", getUTF8CharEncoding(), 0x110000, 8, 0},
      {"UTF-16 above U+10FFFF", getUTF16CharEncoding(), 0x110000, 8, 0},
      {"UTF-32 keeps any value", getUTF32CharEncoding(), 0x110000, 8, 4},
      {"UTF-16 lone surrogate", getUTF16CharEncoding(), 0xD800, 8, 0},
      {"UTF-8 surrogate", getUTF8CharEncoding(), 0xD800, 8, 3},
      {"UTF-8 3 bytes into 2", getUTF8CharEncoding(), 0x20AC, 2, 0},
      {"UTF-16 pair into 3", getUTF16CharEncoding(), 0x1F600, 3, 0},
      {"UTF-32 into 3", getUTF32CharEncoding(), 'a', 3, 0},
      {"Latin-1 euro", getLatin1CharEncoding(), 0x20AC, 1, 1},
      {"Latin-1 into 0", getLatin1CharEncoding(), 'a', 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // One byte longer than the largest bufferSize in the table, so there is a guard byte even when
    // the encoder is offered 8.
    unsigned char buffer[9];
    std::fill(buffer, buffer + 9, 0xEE);
    EXPECT_EQ(row.encoding->encodeChar(row.codePoint, buffer, row.bufferSize, 0), row.expectedEnd);
    // Checking starts at the expected end rather than at bufferSize, so a refused character must
    // not leave a partial result either: 0x20AC into 2 bytes has to keep all nine at 0xEE.
    for (int i = row.expectedEnd; i < 9; ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
  }
  unsigned char surrogate[3];
  getUTF8CharEncoding()->encodeChar(0xD800, surrogate, 3, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(surrogate), 3), "\xED\xA0\x80");
  unsigned char euro = 0;
  getLatin1CharEncoding()->encodeChar(0x20AC, &euro, 1, 0);
  EXPECT_EQ(euro, '?');
  // The reported sizes agree with the encoders: 1 for the replacement '?', 0 for a character that
  // UTF-16 refuses.
  EXPECT_EQ(getLatin1CharEncoding()->getEncodedSize(0x20AC), 1);
  EXPECT_EQ(getUTF16CharEncoding()->getEncodedSize(0xD800), 0);
}

TEST(CharEncodingTest, UTF16LoneSurrogates) {
  P<ICharEncoding> utf16 = getUTF16CharEncoding();
  // A wchar_t is two bytes on Windows, so the length is 4 and the second unit sits at offset 2.
  // Reading forwards refuses the unpaired high surrogate, but reading backwards returns it as it
  // stands.
  const wchar_t highLast[] = {L'a', 0xD800};
  int cp = 0;
  EXPECT_EQ(utf16->decodeChar(&cp, highLast, 4, 2), -1);
  EXPECT_EQ(utf16->decodeCharBefore(&cp, highLast, 4, 4), 2);
  EXPECT_EQ(cp, 0xD800);
  const wchar_t lowFirst[] = {0xDC00, L'b'};
  EXPECT_EQ(utf16->decodeNextChar(&cp, lowFirst, 4, 0), 4);
  EXPECT_EQ(cp, 'b');
  EXPECT_EQ(utf16->countChars(lowFirst, 4, 0), 1);
  // Before offset 2 there is just the unpaired low surrogate, which is not a character start.
  EXPECT_EQ(utf16->findPreviousCharStart(lowFirst, 4, 2), -1);
  // An odd last byte is never a character.
  const unsigned char odd[] = {'a', 0, 'b'};
  EXPECT_EQ(utf16->countChars(odd, 3, 0), 1);
  EXPECT_EQ(utf16->decodeNextChar(&cp, odd, 3, 2), -1);
}

// The UTF-16 count walks the units itself; it must count what the shared body, which
// asks for each character's size, counts.
TEST(CharEncodingTest, UTF16CountsAsTheSharedBody) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    int pos;
  };
  // Writes each unit low byte first, the order in which UTF-16 text lies in memory on Windows.
  auto units = [](std::initializer_list<unsigned> list) {
    std::vector<unsigned char> bytes;
    for (unsigned u : list) {
      bytes.push_back(static_cast<unsigned char>(u));
      bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    return bytes;
  };
  std::vector<unsigned char> oddTail = units({'a', 0xD83D, 0xDE00});
  oddTail.push_back('z');
  const Case cases[] = {
      {"plain text", units({'a', 'b', 0xE9, 0x4E2D}), 0},
      {"a pair", units({'a', 0xD83D, 0xDE00, 'b'}), 0},
      {"a lone high surrogate last", units({'a', 0xD800}), 0},
      {"a lone high surrogate before text", units({0xD800, 'a', 'b'}), 0},
      {"two high surrogates and a low one", units({0xD800, 0xD801, 0xDC00}), 0},
      {"two low surrogates", units({0xDC00, 0xDC01, 'c'}), 0},
      {"from inside a pair", units({0xD83D, 0xDE00, 'x'}), 2},
      {"from an odd offset", units({'a', 'b', 'c'}), 1},
      {"from before the start", units({'a', 'b'}), -2},
      {"an odd byte after a pair", oddTail, 0},
      {"nothing", {}, 0},
  };
  // The concrete class is needed here: the qualified call below bypasses virtual dispatch and runs
  // the shared body, while the plain call runs the UTF-16 version.
  CUTF16CharEncoding utf16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int length = static_cast<int>(c.bytes.size());
    EXPECT_EQ(utf16.CCharEncoding::countChars(c.bytes.data(), length, c.pos),
              utf16.countChars(c.bytes.data(), length, c.pos));
  }
}

TEST(CharEncodingTest, UTF16BackwardReadsStartAtTheLastWholeUnit) {
  P<ICharEncoding> utf16 = getUTF16CharEncoding();
  // Whole units start at 0 and 2, and byte 4 is half a unit. A read from 5 therefore begins at 4
  // and finds 'B' at 2; one from 3 begins at 2 and finds the character at 0.
  const unsigned char odd[] = {0x41, 0, 0x42, 0, 0x43};
  int cp = 0;
  EXPECT_EQ(utf16->decodePreviousChar(&cp, odd, 5, 5), 2);
  EXPECT_EQ(cp, 'B');
  cp = 0;
  EXPECT_EQ(utf16->decodeCharBefore(&cp, odd, 5, 5), 2);
  EXPECT_EQ(cp, 'B');
  EXPECT_EQ(utf16->findPreviousCharStart(odd, 5, 5), 2);
  EXPECT_EQ(utf16->findPreviousCharStart(odd, 5, 3), 0);
  int cps[4] = {0};
  int starts[4] = {0};
  int count = 0;
  // The results come in reading order, last character first, each with its own start; the return
  // value is the offset reached.
  EXPECT_EQ(utf16->decodeCharsBackwards(cps, 4, &count, odd, 5, 5, starts), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(cps[0], 'B');
  EXPECT_EQ(starts[0], 2);
  EXPECT_EQ(cps[1], 'A');
  // A pair right before the odd byte is read whole.
  const unsigned char pairThenOdd[] = {0x3D, 0xD8, 0x00, 0xDE, 0x7F};
  EXPECT_EQ(utf16->decodePreviousChar(&cp, pairThenOdd, 5, 5), 0);
  EXPECT_EQ(cp, 0x1F600);
  // Rounding 1 down to a whole unit leaves 0, so there is nothing before it to read.
  const unsigned char single[] = {0x43};
  EXPECT_EQ(utf16->decodePreviousChar(&cp, single, 1, 1), -1);
  EXPECT_EQ(utf16->decodeCharBefore(&cp, single, 1, 1), -1);
  EXPECT_EQ(utf16->findPreviousCharStart(single, 1, 1), -1);
}

TEST(CharEncodingTest, UTF32BackwardReadsStartAtTheLastWholeUnit) {
  P<ICharEncoding> utf32 = getUTF32CharEncoding();
  // Two whole units and three bytes of a third. Offset 11 rounds down to 8 and 6 to 4, so the
  // reads return 4 and 0; offset 3 rounds to 0 and finds nothing.
  const unsigned char cut[] = {0x41, 0, 0, 0, 0x42, 0, 0, 0, 0x43, 0, 0};
  int cp = 0;
  EXPECT_EQ(utf32->decodePreviousChar(&cp, cut, 11, 11), 4);
  EXPECT_EQ(cp, 'B');
  EXPECT_EQ(utf32->decodeCharBefore(&cp, cut, 11, 6), 0);
  EXPECT_EQ(cp, 'A');
  EXPECT_EQ(utf32->findPreviousCharStart(cut, 11, 11), 4);
  EXPECT_EQ(utf32->findPreviousCharStart(cut, 3, 3), -1);
}

TEST(CharEncodingTest, UTF16TextOfOddLengthSearchedFromTheEnd) {
  const unsigned char odd[] = {0x41, 0, 0x42, 0, 0x43};
  String s = String::fromUTF16Bytes(odd, 5);
  // Both fields at -1 stand for the end of the text, so the first step back must pass the odd byte
  // and yield 'B'.
  StringPos end = {-1, -1};
  EXPECT_EQ(s->previousChar(&end), 'B');
  EXPECT_EQ(s->findLast('B').charIndex, 1);
  EXPECT_EQ(s->findLast(L"AB").charIndex, 0);
  EXPECT_EQ(String(s->trimRight('B')).getLength(), 1);
  EXPECT_TRUE(String(s->trimRight('B')) == "A");
}

TEST(CharEncodingTest, BlockDecodingLimits) {
  P<ICharEncoding> latin1 = getLatin1CharEncoding();
  int cps[16];
  int count = -1;
  EXPECT_EQ(latin1->decodeChars(cps, 16, &count, "abc", 3, 0, nullptr), 3);
  EXPECT_EQ(count, 3);
  // With no room for results the call makes no progress: it returns the starting offset 1 and
  // still sets the count to 0.
  EXPECT_EQ(latin1->decodeChars(cps, 0, &count, "abc", 3, 1, nullptr), 1);
  EXPECT_EQ(count, 0);
  // The limit of 2 stops the backward read at offset 1, leaving 'a' unread.
  EXPECT_EQ(latin1->decodeCharsBackwards(cps, 2, &count, "abc", 3, 3, nullptr), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(cps[0], 'c');
  EXPECT_EQ(cps[1], 'b');
}

TEST(CharEncodingTest, IdTagsAndNames) {
  EXPECT_EQ(getUTF8CharEncoding()->getId(), 0x38465455);
  EXPECT_EQ(getUTF16CharEncoding()->getId(), 0x36314655);
  EXPECT_EQ(getUTF32CharEncoding()->getId(), 0x32334655);
  EXPECT_EQ(getLatin1CharEncoding()->getId(), 0x3154414C);
  EXPECT_STREQ(getUTF8CharEncoding()->getName(), "UTF-8");
  EXPECT_STREQ(getUTF16CharEncoding()->getName(), "UTF-16");
  EXPECT_STREQ(getUTF32CharEncoding()->getName(), "UTF-32");
  EXPECT_STREQ(getLatin1CharEncoding()->getName(), "Latin-1");
  // Compares addresses: repeated calls hand out the same object.
  EXPECT_EQ(getUTF8CharEncoding().get(), getUTF8CharEncoding().get());
}

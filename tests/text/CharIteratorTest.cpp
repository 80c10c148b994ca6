/*
 * Checks walking through text character by character, with CharIterator and with the position
 * methods of strings. A StringPos pairs a character index with a byte offset; both are compared,
 * since they drift apart once a character takes more than one byte. The iterator decodes in
 * blocks: next() steps to a character, current() and position() then describe it, and seek() moves
 * elsewhere, even after the end was reached. Where both ways of locating a character are used,
 * they must give equal positions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TextTestSupport.h"
#include "vemo/CString.h"
#include "vemo/CUTF8CharEncoding.h"
#include "vemo/CharIterator.h"
#include "vemo/String.h"

using namespace vemo;

namespace {

// Reads from the iterator's present place in its present direction and leaves it exhausted, so a
// caller must seek before reading again. Positions are appended in step with the characters.
std::vector<int> readAll(CharIterator& it, std::vector<StringPos>* positions = nullptr) {
  std::vector<int> out;
  while (it.next()) {
    out.push_back(it.current());
    if (positions) positions->push_back(it.position());
  }
  return out;
}

}  // namespace

TEST(CharIteratorTest, EmptyTextEndsAtOnce) {
  String empty;
  CharIterator it(empty.get());
  EXPECT_FALSE(it.next());
  EXPECT_EQ(it.position(), StringPos::end());
}

TEST(CharIteratorTest, ReadsInBlocksOfSixteen) {
  String forty = String::fromLatin1("0123456789012345678901234567890123456789");
  CharIterator it(forty.get());
  std::vector<int> blockStarts;
  while (it.refill()) blockStarts.push_back(it.position().charIndex);
  // After a refill the position is that of the block's first character. The third block holds the
  // remaining 8 of the 40.
  EXPECT_EQ(blockStarts, (std::vector<int>{0, 16, 32}));
  it.seek(StringPos::begin());
  EXPECT_EQ(readAll(it).size(), 40u);
}

TEST(CharIteratorTest, TotalLimitsTheCharactersRead) {
  String s = String::fromLatin1("abcdefgh");
  // The 5 is an index limit counted from the start of the text, not from the starting position:
  // reading begins at 2 and ends before 5, which gives three characters.
  CharIterator it(s.get(), 5, StringPos{2, 2});
  EXPECT_EQ(readAll(it), (std::vector<int>{'c', 'd', 'e'}));
}

TEST(CharIteratorTest, InvalidBytesReportTheCharacterAtTheirStart) {
  // The literal is split because a hex escape takes in as many hex digits as follow, and 'A' is
  // one.
  String s = String::fromUTF8Bytes(
      "\x80"
      "A",
      2);
  CharIterator it(s.get());
  std::vector<StringPos> positions;
  EXPECT_EQ(readAll(it, &positions), std::vector<int>{0x41});
  EXPECT_EQ(positions[0], (StringPos{0, 0}));
}

// Positions forwards and backwards from every place of a mixed-width text.
TEST(CharIteratorTest, PositionsForwardsAndBackwardsFromEveryPlace) {
  // The characters take 1, 2, 3, 4 and 1 bytes in UTF-8, so an offset worked out from a fixed
  // width would fail. The final 0 ends the text and is not counted.
  const unsigned int codePoints[] = {'a', 0xE9, 0x20AC, 0x1F600, 'z', 0};
  const String texts[] = {String::fromUTF32(codePoints),
                          String::toUTF8Z(String::fromUTF32(codePoints)),
                          String::toWCharZ(String::fromUTF32(codePoints))};
  for (const String& s : texts) {
    SCOPED_TRACE(s->getEncoding()->getName());
    const int n = s.getLength();
    ASSERT_EQ(n, 5);
    // Includes k == n, where reading ahead must give nothing and reading behind the whole text.
    for (int k = 0; k <= n; ++k) {
      StringPos at = s->getPosition(k);
      CharIterator forwards(s.get(), -1, at);
      std::vector<int> ahead = readAll(forwards);
      EXPECT_EQ(ahead, std::vector<int>(codePoints + k, codePoints + n)) << k;

      CharIterator backwards(s.get());
      backwards.setForward(false);
      // A position is a boundary between characters, so the first one read backwards is k - 1.
      // From k = 3 the indices are 2, 1, 0.
      backwards.seek(at);
      std::vector<StringPos> positions;
      std::vector<int> behind = readAll(backwards, &positions);
      std::vector<int> expected(codePoints, codePoints + k);
      std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(behind, expected) << k;
      for (size_t i = 0; i < positions.size(); ++i) {
        EXPECT_EQ(positions[i], s->getPosition(k - 1 - static_cast<int>(i)));
      }
    }
  }
}

TEST(CharIteratorTest, SeekingTheEndBackwardsCountsAWideText) {
  const wchar_t text[] = {L'x', 0xD83D, 0xDE00, L'y', 0};
  CharIterator it(text);
  // Built from a bare pointer, the iterator does not know the length yet. Seeking the end
  // backwards has to count, and finds 3 characters in 4 units.
  EXPECT_EQ(it.knownTotal(), -1);
  it.setForward(false);
  it.seek(StringPos::end());
  EXPECT_EQ(it.knownTotal(), 3);
  EXPECT_EQ(readAll(it), (std::vector<int>{'y', 0x1F600, 'x'}));
}

TEST(CharIteratorTest, SeekInsideTheBlockGivesTheSameCharactersAsAFreshSeek) {
  String s = String::fromLatin1("abcdefghij");
  CharIterator reused(s.get());
  reused.next();
  reused.next();
  // Ten characters fit in one block of sixteen, so position 5 is already decoded when the seek
  // happens. What was read before must not affect what follows.
  reused.seek(s->getPosition(5));
  CharIterator fresh(s.get(), -1, s->getPosition(5));
  EXPECT_EQ(readAll(reused), readAll(fresh));
}

TEST(CharIteratorTest, CharArraysAreCountedOnceAndDecoded) {
  WideCharSet set(L"/?#");
  CharIterator it(set);
  EXPECT_EQ(set.count, 3);
  EXPECT_EQ(readAll(it), (std::vector<int>{'/', '?', '#'}));
  EXPECT_EQ(set.count, 3);
  // Three units but two characters: a set given as wide characters is decoded, so the surrogate
  // pair must come out as one code point.
  const wchar_t pair[] = {L'a', 0xD83D, 0xDE00, 0};
  WideCharSet withPair(pair);
  CharIterator pairIt(withPair);
  EXPECT_EQ(readAll(pairIt), (std::vector<int>{'a', 0x1F600}));
  const unsigned int utf32[] = {0x10400, 'q', 0};
  UTF32CharSet wide32(utf32);
  CharIterator it32(wide32);
  EXPECT_EQ(readAll(it32), (std::vector<int>{0x10400, 'q'}));
}

TEST(StringPositionTest, GetAndMovePositions) {
  String s = String::fromUTF8Bytes("a\xC3\xA9z", -1);  // a é z
  // The second character takes bytes 1 and 2, so index 2 lies at byte 3. Index 3 equals the length
  // and gives the position after the last character.
  EXPECT_EQ(s->getPosition(2), (StringPos{2, 3}));
  EXPECT_EQ(s->getPosition(-1), StringPos::end());
  EXPECT_EQ(s->getPosition(3), (StringPos{3, 4}));
  StringPos two = s->getPosition(2);
  EXPECT_EQ(s->movePosition(two, -2), (StringPos{0, 0}));
  EXPECT_EQ(s->movePosition(two, 0), two);
  EXPECT_EQ(s->movePosition(StringPos{1, 1}, 1), two);
}

// Moving by characters in every encoding measures each character's own width.
TEST(StringPositionTest, MovingForwardsCountsEncodedWidths) {
  struct Row {
    const char* what;
    String s;
    int second;
    StringPos afterTwo;
    StringPos afterThree;
  };
  // The expected offsets add up the widths. After two characters UTF-8 is at 1 + 4 = 5, UTF-16 at
  // 2 + 4 = 6, UTF-32 at 4 + 4 = 8 and Latin-1 at 1 + 1 = 2.
  const Row rows[] = {
      {"UTF-8",
       String::fromUTF8Bytes("a\xF0\x9F\x98\x80"
                             "bc"),
       0x1F600,
       {2, 5},
       {3, 6}},
      {"UTF-16", String(L"a\U0001F600bc"), 0x1F600, {2, 6}, {3, 8}},
      {"UTF-32",
       String::fromUTF32(std::vector<unsigned int>{'a', 0x1F600, 'b', 'c', 0}.data()),
       0x1F600,
       {2, 8},
       {3, 12}},
      {"Latin-1",
       String::fromLatin1("a\xE9"
                          "bc"),
       0xE9,
       {2, 2},
       {3, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.s->getPosition(2), row.afterTwo);
    EXPECT_EQ(row.s->movePosition(StringPos::begin(), 3), row.afterThree);
    EXPECT_EQ(row.s->movePosition(row.afterTwo, 1), row.afterThree);
    EXPECT_EQ(row.s->movePosition(row.afterThree, -2), row.s->getPosition(1));
    EXPECT_EQ(row.s->charAt(1), row.second);
    EXPECT_EQ(row.s->charAt(row.s->getPosition(2)), 'b');
  }
}

// A position whose byte offset lies outside the buffer is read from the nearest end of
// the string, never from memory around it.
TEST(StringPositionTest, ByteOffsetsOutsideTheBufferStayInsideTheString) {
  String s = String::fromUTF8Bytes("abc");
  for (StringPos from : {StringPos{1, -8}, StringPos{1, 40}, StringPos{-3, 1}}) {
    SCOPED_TRACE(testing::Message() << from.charIndex << "," << from.byteOffset);
    StringPos moved = s->movePosition(from, 1);
    EXPECT_GE(moved.charIndex, 0);
    EXPECT_LE(moved.charIndex, s.getLength());
    EXPECT_GE(moved.byteOffset, 0);
    EXPECT_LE(moved.byteOffset, s.getByteLength());
  }
  // Offset -8 is taken as the start of the string, index included, so one step forward gives 1, 1
  // rather than index 2.
  EXPECT_EQ(s->movePosition(StringPos{1, -8}, 1), (StringPos{1, 1}));
}

TEST(StringPositionTest, PreviousCharWithNothingDecodableGoesToTheStart) {
  const unsigned char continuations[] = {0x80, 0x80};
  // The string borrows the array, which is declared first and so outlives it. The claimed length
  // of 1 character has no decodable byte behind it.
  P<IString> s = make<CString>(continuations, 2, 1, false, getUTF8CharEncoding(), CString::kBorrow);
  StringPos pos{1, 2};
  EXPECT_EQ(s->previousChar(&pos), 0);
  EXPECT_EQ(pos, StringPos::begin());
}

TEST(StringPositionTest, NextAndPreviousChar) {
  String s = String::fromUTF8Bytes("a\xC3\xA9", -1);
  StringPos pos = StringPos::begin();
  EXPECT_EQ(s->nextChar(&pos), 97);
  EXPECT_EQ(pos, (StringPos{1, 1}));
  EXPECT_EQ(s->nextChar(&pos), 233);
  EXPECT_EQ(pos, (StringPos{2, 3}));
  // At the end nextChar returns 0 and leaves the position alone, so the step back below still
  // finds the last character.
  EXPECT_EQ(s->nextChar(&pos), 0);
  EXPECT_EQ(pos, (StringPos{2, 3}));
  EXPECT_EQ(s->previousChar(&pos), 233);
  EXPECT_EQ(pos, (StringPos{1, 1}));
  EXPECT_EQ(s->previousChar(&pos), 97);
  EXPECT_EQ(s->previousChar(&pos), 0);
  EXPECT_EQ(pos, StringPos::begin());
}

TEST(StringPositionTest, CharAtOutsideTheStringIsZero) {
  String s = String::fromLatin1("abc");
  EXPECT_EQ(s.charAt(-1), 0);
  EXPECT_EQ(s.charAt(3), 0);
  EXPECT_EQ(s.charAt(5), 0);
  EXPECT_EQ(s->charAt(StringPos{5, 5}), 0);
  // The unchecked variant is given a valid index here; the out-of-range cases go through charAt.
  EXPECT_EQ(s->charAtUnchecked(2), 'c');
}

TEST(CharIteratorTest, SurrogatePairsAcrossABlockBoundary) {
  // The pair is character 15, the last of the first block, but occupies units 15 and 16. A block
  // cut after sixteen units would split it. It starts at byte 15 * 2 = 30, and the next character
  // at 30 + 4 = 34.
  std::wstring text(15, L'a');
  text += L"\U0001F600b";
  String s = String::fromWChar(text.c_str(), -1);
  ASSERT_EQ(s.getLength(), 17);
  CharIterator it(s.get());
  std::vector<StringPos> positions;
  std::vector<int> read = readAll(it, &positions);
  ASSERT_EQ(read.size(), 17u);
  EXPECT_EQ(read[15], 0x1F600);
  EXPECT_EQ(positions[15], (StringPos{15, 30}));
  EXPECT_EQ(positions[16], (StringPos{16, 34}));
  EXPECT_EQ(s->getPosition(16), positions[16]);
}

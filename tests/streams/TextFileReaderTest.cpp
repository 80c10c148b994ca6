/*
 * Tests a reader that decodes a whole stream or file to text and also hands it out line by line.
 * Byte strings are wrapped in a memory stream, read, and compared as wide strings, with tables
 * covering byte-order marks, encodings and ill-formed UTF-8. Reading lines moves a position that
 * reset rewinds, while getText and getLineCount cover the whole text wherever that position is.
 * The last tests deal with streams already partly read, real files and missing ones.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "vemo/CException.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CTextFileReader.h"
#include "vemo/CURI.h"

using namespace vemo;

namespace {

// Goes by the byte length and not by a terminator, so zero characters are compared too. The
// division by 2 relies on the two-byte wchar_t of Windows.
std::wstring wideOf(const String& text) {
  String wide = String::toWChar(text);
  // Returns early so that the data pointer of an empty text is not used.
  if (wide.getByteLength() == 0) return std::wstring();
  return std::wstring(static_cast<const wchar_t*>(wide.getData()), wide.getByteLength() / 2);
}

// Passes the size along with the bytes, so zeros within them arrive. The block and stream
// references end with this function, so the reader must work without the caller keeping them.
P<CTextFileReader> readerOver(const std::string& bytes, int encoding = 0) {
  P<CMemoryBlock> block = make<CMemoryBlock>(static_cast<int>(bytes.size()), bytes.data());
  P<CMemoryIOStream> stream = make<CMemoryIOStream>(block.get());
  // The reader can be built from a stream or from a URI; the cast picks the stream constructor.
  return make<CTextFileReader>(static_cast<IInStream*>(stream.get()), encoding);
}

// Leaves the reader behind its last line, so a second call returns nothing unless reset comes
// between.
std::vector<std::wstring> linesOf(ITextFileReader* reader) {
  std::vector<std::wstring> lines;
  while (reader->hasMoreLines()) lines.push_back(wideOf(reader->readLine()));
  return lines;
}

typedef std::vector<std::wstring> Lines;

// One input and its expected outcome. The bytes include any mark, which must not show up in text
// or lines. Bytes that contain zeros need an explicit length, or the std::string would end at the
// first one.
struct DecodingCase {
  const char* what;
  std::string bytes;
  int encoding;
  std::wstring text;
  Lines lines;
};

// The order in which marks are tested matters: the UTF-32 little-endian mark FF FE 00 00 starts
// with the UTF-16 one, FF FE. Tried in the wrong order, the row with only the longer mark would
// give a zero character instead of no text. The character above U+FFFF is 1F600: less 10000 that
// leaves F600, whose upper and lower ten bits make the surrogates D83D and DE00. Literals are
// split where a letter such as A would otherwise be read as part of the hex escape before it.
const DecodingCase kDecodingCases[] = {
    {"no mark, code page", "a\r\nb", 0, L"a\r\nb", {L"a", L"b"}},
    {"UTF-8 mark",
     "\xEF\xBB\xBF"
     "a\r\nb",
     0,
     L"a\r\nb",
     {L"a", L"b"}},
    {"UTF-8 mark, two-byte character", "\xEF\xBB\xBF\xC3\xA9", 0, L"\u00e9", {L"\u00e9"}},
    {"UTF-16 big-endian mark", std::string("\xFE\xFF\0A\0\n\0B", 8), 0, L"A\nB", {L"A", L"B"}},
    {"UTF-16 little-endian mark",
     std::string("\xFF\xFE"
                 "A\0\n\0B\0",
                 8),
     0,
     L"A\nB",
     {L"A", L"B"}},
    {"UTF-32 big-endian mark",
     std::string("\0\0\xFE\xFF\0\0\0A\0\0\0\n\0\0\0B", 16),
     0,
     L"A\nB",
     {L"A", L"B"}},
    {"UTF-32 little-endian mark",
     std::string("\xFF\xFE\0\0"
                 "A\0\0\0\n\0\0\0B\0\0\0",
                 16),
     0,
     L"A\nB",
     {L"A", L"B"}},
    {"UTF-32 little-endian mark, character above U+FFFF",
     std::string("\xFF\xFE\0\0\x00\xF6\x01\x00", 8),
     0,
     L"\xD83D\xDE00",
     {L"\xD83D\xDE00"}},
    {"UTF-7 mark, rest as UTF-8", "\x2B\x2Fxy", 0, L"xy", {L"xy"}},
    {"UTF-1 mark, rest as UTF-8", "\xF7\x64\x4Cxy", 0, L"xy", {L"xy"}},
    {"UTF-EBCDIC mark, rest as UTF-8", "\xDD\x73\x66\x73xy", 0, L"xy", {L"xy"}},
    {"SCSU mark, rest as UTF-8", "\x0E\xFE\xFFxy", 0, L"xy", {L"xy"}},
    {"BOCU-1 mark, rest as UTF-8", "\xFB\xEExy", 0, L"xy", {L"xy"}},
    {"GB-18030 mark, rest as UTF-8", "\x84\x31\x95\x33xy", 0, L"xy", {L"xy"}},
    {"only the UTF-32 little-endian mark", std::string("\xFF\xFE\0\0", 4), 0, L"", {}},
    {"only the UTF-16 little-endian mark", "\xFF\xFE", 0, L"", {}},
    {"UTF-16 little-endian mark and an odd byte", std::string("\xFF\xFE\0", 3), 0, L"", {}},
    {"a single byte without mark", "a", 0, L"a", {L"a"}},
    {"empty data", "", 0, L"", {}},
    {"UTF-8 decoding stops at a NUL",
     std::string("\xEF\xBB\xBF"
                 "a\0b",
                 6),
     0,
     L"a",
     {L"a"}},
    {"no mark, Latin-1", "\xC3\xA9", CTextFileReader::kLatin1, L"\u00c3\u00a9", {L"\u00c3\u00a9"}},
    {"no mark, UTF-8", "\xC3\xA9", CTextFileReader::kUTF8, L"\u00e9", {L"\u00e9"}},
    {"no mark, UTF-16 little-endian",
     std::string("h\0i\0", 4),
     CTextFileReader::kUTF16LE,
     L"hi",
     {L"hi"}},
    {"no mark, UTF-32 little-endian",
     std::string("h\0\0\0i\0\0\0", 8),
     CTextFileReader::kUTF32LE,
     L"hi",
     {L"hi"}},
    {"no mark, unknown encoding value means code page", "ok", 99, L"ok", {L"ok"}},
};

}  // namespace

TEST(TextFileReaderTest, DecodesByByteOrderMarkOrEncoding) {
  for (const DecodingCase& row : kDecodingCases) {
    P<CTextFileReader> reader = readerOver(row.bytes, row.encoding);
    EXPECT_EQ(row.text, wideOf(reader->getText())) << row.what;
    // Asked before any line is read, so the count cannot depend on lines already handed out.
    EXPECT_EQ(static_cast<int>(row.lines.size()), reader->getLineCount()) << row.what;
    EXPECT_EQ(row.lines, linesOf(reader.get())) << row.what;
  }
}

// UTF-8 data, with or without its mark, reads as the string classes decode it: the
// same characters and the same count of them, well-formed or not.
TEST(TextFileReaderTest, Utf8ReadsAsTheStringClassesDecodeIt) {
  // Only inputs are listed, without expected texts, because the outcome is whatever
  // String::fromUTF8 makes of the same bytes. Several rows put a sequence or a zero after a run of
  // ASCII, so that it falls at different places within a word.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"ASCII, longer than a word and not a whole number of words", "abcdefghijklm"},
      {"sequences of every length between ASCII runs",
       "ab\xC3\xA9"
       "cdefg\xE2\x82\xAC\xF0\x9F\x98\x80hij\xF4\x8F\xBF\xBF"},
      {"sequence at the very end", "abcd\xE2\x82\xAC"},
      {"zero byte inside a word", std::string("abcdefg\0hijkl", 13)},
      {"zero byte after a sequence", std::string("\xC3\xA9\0\xC3\xA9", 5)},
      {"overlong form", "abcd\xC0\xAFxyz"},
      {"encoded surrogate", "abcd\xED\xA0\x80xyz"},
      {"above the last code point", "\xF5\x80\x80\x80"},
      {"sequence cut short by the end", "abcdefg\xE2\x82"},
      {"continuation byte alone", "abcdefgh\x80"},
      {"ill-formed byte after a zero byte", std::string("ab\0\xFF", 4)},
      {"overlong zero, two bytes", "abcd\xC0\x80xyz"},
      {"overlong zero, three bytes", "abcd\xE0\x80\x80xyz"},
      {"overlong four-byte form", "abcd\xF0\x8F\xBF\xBFxyz"},
      {"five-byte form", "abcd\xF8\x88\x80\x80\x80xyz"},
      {"six-byte form", "abcd\xFC\x84\x80\x80\x80\x80xyz"},
      {"encoded surrogate pair", "ab\xED\xA0\xBD\xED\xB8\x80yz"},
      {"byte-order mark bytes cut short", "\xEF\xBBxyz"},
  };
  for (const auto& row : cases) {
    // Decoded from the row without the mark, so a mark left in the reader's text would show as a
    // difference.
    const String expected = String::fromUTF8(row.bytes.data(), static_cast<int>(row.bytes.size()));
    // Each row runs bare and with the mark in front. In the bare run, the row that starts with EF
    // BB must not be mistaken for marked data.
    for (const std::string& mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
      P<CTextFileReader> reader = readerOver(mark + row.bytes, CTextFileReader::kUTF8);
      const String text = reader->getText();
      EXPECT_EQ(wideOf(expected), wideOf(text)) << row.what;
      EXPECT_EQ(expected.getLength(), text.getLength()) << row.what;
      // Looks at the strings themselves, without the conversion in wideOf. The index needs at
      // least one character, so a row that decodes to an empty text does not fit this table.
      EXPECT_EQ(expected.charAt(expected.getLength() - 1), text.charAt(text.getLength() - 1))
          << row.what;
    }
  }
}

TEST(TextFileReaderTest, LinesDropEveryCarriageReturn) {
  P<CTextFileReader> reader = readerOver("a\rb\r\nc\r\n");
  // A carriage return on its own does not end a line, it just vanishes: a, b and the return
  // between them give the one line ab.
  EXPECT_EQ((Lines{L"ab", L"c"}), linesOf(reader.get()));
  // getText keeps the returns, and gives the whole text although all lines have been read.
  EXPECT_EQ(L"a\rb\r\nc\r\n", wideOf(reader->getText()));
}

TEST(TextFileReaderTest, EmptyLineInTheMiddleCounts) {
  P<CTextFileReader> reader = readerOver("a\n\nb");
  EXPECT_EQ(3, reader->getLineCount());
  EXPECT_EQ(L"a", wideOf(reader->readLine()));
  // The count is that of the whole text, not of the lines still to come, so it stays at 3 while
  // reading goes on.
  EXPECT_EQ(3, reader->getLineCount());
  EXPECT_EQ(L"", wideOf(reader->readLine()));
  EXPECT_EQ(L"b", wideOf(reader->readLine()));
  EXPECT_EQ(3, reader->getLineCount());
}

TEST(TextFileReaderTest, FinalLineFeedAddsNoLine) {
  P<CTextFileReader> reader = readerOver("a\nb\n");
  // A line feed ends a line and does not open another. Two feeds give two lines here, while the
  // two in "a\n\nb" give three because text follows them.
  EXPECT_EQ((Lines{L"a", L"b"}), linesOf(reader.get()));
}

TEST(TextFileReaderTest, ReadLinePastTheEndRaisesAndResetRewinds) {
  P<CTextFileReader> reader = readerOver("one\ntwo");
  // Called only to use up the lines; its result is not needed.
  linesOf(reader.get());
  EXPECT_FALSE(reader->hasMoreLines());
  try {
    reader->readLine();
    // FAIL leaves the test function at once, so the checks of reset are skipped if nothing was
    // raised.
    FAIL() << "readLine past the end raised nothing";
  } catch (const CException& error) {
    EXPECT_EQ(L"Error readline. No more lines to read", wideOf(error.getDescription()));
  }
  reader->reset();
  EXPECT_TRUE(reader->hasMoreLines());
  EXPECT_EQ(L"one", wideOf(reader->readLine()));
}

TEST(TextFileReaderTest, ReadToEndJoinsTheRemainingLines) {
  struct Case {
    const char* what;
    const char* text;
    int linesReadFirst;
    std::wstring expected;
  };
  // The results fit a join that adds a line feed only when some text has been collected. For "\nx"
  // nothing is there before x, so the feed is lost; for "a\n\nb" the a is there first and both
  // feeds stay.
  const Case cases[] = {
      {"after the first of three lines", "a\nb\nc", 1, L"b\nc"},
      {"an empty first line adds nothing", "\nx", 0, L"x"},
      {"an empty line in the middle stays", "a\n\nb", 0, L"a\n\nb"},
      {"nothing left", "a", 1, L""},
  };
  for (const Case& row : cases) {
    P<CTextFileReader> reader = readerOver(row.text);
    for (int i = 0; i < row.linesReadFirst; ++i) reader->readLine();
    EXPECT_EQ(row.expected, wideOf(reader->readToEnd())) << row.what;
    // readToEnd uses up the lines just as readLine does.
    EXPECT_FALSE(reader->hasMoreLines()) << row.what;
  }
}

TEST(TextFileReaderTest, ReadsTheStreamFromItsPosition) {
  const std::string bytes = "skip\nkeep";
  P<CMemoryBlock> block = make<CMemoryBlock>(static_cast<int>(bytes.size()), bytes.data());
  P<CMemoryIOStream> stream = make<CMemoryIOStream>(block.get());
  // Moves past "skip\n", leaving 4 of the 9 bytes. A reader that went by the stream's size alone
  // would expect more than there is.
  stream->skip(5);
  P<CTextFileReader> reader = make<CTextFileReader>(static_cast<IInStream*>(stream.get()), 0);
  EXPECT_EQ(L"keep", wideOf(reader->getText()));
  // The stream belongs to the caller, so the reader must leave it open.
  EXPECT_FALSE(stream->isClosed());
}

TEST(TextFileReaderTest, ReadsAFileByItsURI) {
  const char* const fileName = "TextFileReaderTest-fixture.txt";
  {
    // Binary mode keeps each "\r\n" as written; text mode on Windows would add another return. The
    // block closes the file, so all bytes are on disk before the reader opens it.
    std::ofstream file(fileName, std::ios::binary);
    file << "\xEF\xBB\xBF"
            "first\r\nsecond\r\n";
  }
  {
    // The inner block ends the reader before the file is removed, since Windows may refuse to
    // delete a file that is still open.
    P<CURI> uri = make<CURI>(String(fileName));
    P<CTextFileReader> reader = make<CTextFileReader>(static_cast<IURI*>(uri.get()), 0);
    EXPECT_EQ((Lines{L"first", L"second"}), linesOf(reader.get()));
  }
  std::remove(fileName);
}

TEST(TextFileReaderTest, MissingFileRaisesFileNotFound) {
  P<CURI> uri = make<CURI>(String("TextFileReaderTest-no-such-file.txt"));
  // The constructor itself opens the file, so the error comes there and not at the first attempt
  // to get text.
  EXPECT_THROW(make<CTextFileReader>(static_cast<IURI*>(uri.get()), 0), CFileNotFoundError);
}

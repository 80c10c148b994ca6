#pragma once
#include <cstddef>

#include "vemo/CObject.h"
#include "vemo/CharIterator.h"
#include "vemo/ICharEncoding.h"
#include "vemo/IString.h"
#include "vemo/P.h"

namespace vemo {

// The one implementation of IString: an immutable byte buffer in a character encoding.
// The concrete string classes differ only in the unit their constructors take and the
// encoding they hand to it.
class CString : public CObject, public IString {
 public:
  // Storage modes: copy into an own buffer (always zero-terminated), adopt a buffer
  // allocated with array new, borrow the caller's bytes, or keep them in the block.
  static constexpr int kCopy = 0;
  static constexpr int kAdopt = 1;
  static constexpr int kBorrow = 2;
  // Bytes in the string's own block (see allocateBlock): zero-terminated, freed with it.
  static constexpr int kInBlock = 3;

  // byteLength -1: up to the encoding's terminator; charCount -1: counted by decoding.
  CString(const void* data, int byteLength, int charCount, bool zeroTerminated,
          const P<ICharEncoding>& encoding, int mode);
  // A terminated, owning copy of the other's bytes with its encoding and length.
  CString(const CString& other);
  // Latin-1 text; length -1: zero-terminated.
  CString(const char* text, int length, int mode);
  // The source's characters re-encoded; characters the target cannot hold are left out.
  CString(IString* source, const P<ICharEncoding>& encoding);
  ~CString() override;

  // A string object and its bytes in one allocation: a block holds room for the object,
  // then the bytes. The caller writes the bytes (and the terminator) into blockBytes,
  // then makeInBlock makes the string over them, which frees the block when it goes. A
  // block no string was made in is given back with freeBlock.
  static void* allocateBlock(size_t byteCapacity);
  static unsigned char* blockBytes(void* block);
  static void* blockOfBytes(unsigned char* bytes);
  static void freeBlock(void* block);
  // charCount -1: counted by decoding. The block's room fits any string class that adds
  // no members to this one.
  static P<IString> makeInBlock(void* block, int byteLength, int charCount,
                                const P<ICharEncoding>& encoding);
  // A string of a WideStringGroup: its last release destroys it in place and lets the
  // group's block know.
  void setGroupBlock(void* block) { m_groupBlock = block; }
  void deleteThis() const override;

  int compareTo(IBase* other) override;

  // Positions and characters.
  StringPos getPosition(int index) override;
  StringPos movePosition(StringPos from, int n) override;
  bool canMoveBackwards() override;
  int nextChar(StringPos* pos) override;
  int previousChar(StringPos* pos) override;
  int charAtUnchecked(int index) override;
  int charAtUnchecked(StringPos pos) override;
  int charAt(int index) override;
  int charAt(StringPos pos) override;

  // Comparison, equality and hashing; count -1 compares to the end of both texts.
  int hashCode() override;
  int compare(const wchar_t* text, StringPos start, int count) override;
  int compare(const wchar_t* text, int index, int count) override;
  int compare(const char* text, StringPos start, int count) override;
  int compare(const char* text, int index, int count) override;
  int compare(IString* text, StringPos start, int count) override;
  int compare(IString* text, int index, int count) override;
  int compareIgnoreCase(const wchar_t* text, StringPos start, int count) override;
  int compareIgnoreCase(const wchar_t* text, int index, int count) override;
  int compareIgnoreCase(const char* text, StringPos start, int count) override;
  int compareIgnoreCase(const char* text, int index, int count) override;
  int compareIgnoreCase(IString* text, StringPos start, int count) override;
  int compareIgnoreCase(IString* text, int index, int count) override;
  int collate(const wchar_t* text) override;
  int collate(const char* codePageText) override;
  int collate(IString* text) override;
  int collateIgnoreCase(const wchar_t* text) override;
  int collateIgnoreCase(const char* codePageText) override;
  int collateIgnoreCase(IString* text) override;
  bool equals(const wchar_t* text, StringPos start, int count) override;
  bool equals(const wchar_t* text, int index, int count) override;
  bool equals(const char* text, StringPos start, int count) override;
  bool equals(const char* text, int index, int count) override;
  bool equals(IString* text, StringPos start, int count) override;
  bool equals(IString* text, int index, int count) override;
  bool equalsIgnoreCase(const wchar_t* text, StringPos start, int count) override;
  bool equalsIgnoreCase(const wchar_t* text, int index, int count) override;
  bool equalsIgnoreCase(const char* text, StringPos start, int count) override;
  bool equalsIgnoreCase(const char* text, int index, int count) override;
  bool equalsIgnoreCase(IString* text, StringPos start, int count) override;
  bool equalsIgnoreCase(IString* text, int index, int count) override;

  // Prefix and suffix tests.
  bool startsWith(const wchar_t* text, StringPos start) override;
  bool startsWith(const wchar_t* text, int index) override;
  bool startsWith(const char* text, StringPos start) override;
  bool startsWith(const char* text, int index) override;
  bool startsWith(IString* text, StringPos start) override;
  bool startsWith(IString* text, int index) override;
  bool startsWithIgnoreCase(const wchar_t* text, StringPos start) override;
  bool startsWithIgnoreCase(const wchar_t* text, int index) override;
  bool startsWithIgnoreCase(const char* text, StringPos start) override;
  bool startsWithIgnoreCase(const char* text, int index) override;
  bool startsWithIgnoreCase(IString* text, StringPos start) override;
  bool startsWithIgnoreCase(IString* text, int index) override;
  bool endsWith(const wchar_t* text) override;
  bool endsWith(const char* text) override;
  bool endsWith(IString* text) override;
  bool endsWithIgnoreCase(const wchar_t* text) override;
  bool endsWithIgnoreCase(const char* text) override;
  bool endsWithIgnoreCase(IString* text) override;

  // Forward search: the place of the first match at or after the start.
  StringPos find(int codePoint, StringPos start) override;
  StringPos find(int codePoint, int index) override;
  StringPos find(const wchar_t* text, StringPos start) override;
  StringPos find(const wchar_t* text, int index) override;
  StringPos find(const char* text, StringPos start) override;
  StringPos find(const char* text, int index) override;
  StringPos find(IString* text, StringPos start) override;
  StringPos find(IString* text, int index) override;
  StringPos findIgnoreCase(int codePoint, StringPos start) override;
  StringPos findIgnoreCase(int codePoint, int index) override;
  StringPos findIgnoreCase(const wchar_t* text, StringPos start) override;
  StringPos findIgnoreCase(const wchar_t* text, int index) override;
  StringPos findIgnoreCase(const char* text, StringPos start) override;
  StringPos findIgnoreCase(const char* text, int index) override;
  StringPos findIgnoreCase(IString* text, StringPos start) override;
  StringPos findIgnoreCase(IString* text, int index) override;
  // The earliest of several texts or characters; `which` (may be null) receives the
  // number of the entry or member found, or -1.
  StringPos findFirstOf(const WideTextList& texts, StringPos start, int* which) override;
  StringPos findFirstOf(const WideTextList& texts, int index, int* which) override;
  StringPos findFirstOf(const Latin1TextList& texts, StringPos start, int* which) override;
  StringPos findFirstOf(const Latin1TextList& texts, int index, int* which) override;
  StringPos findFirstOf(const StringTextList& texts, StringPos start, int* which) override;
  StringPos findFirstOf(const StringTextList& texts, int index, int* which) override;
  StringPos findFirstOf(const WideCharSet& chars, StringPos start, int* which) override;
  StringPos findFirstOf(const WideCharSet& chars, int index, int* which) override;
  StringPos findFirstOf(const Latin1CharSet& chars, StringPos start, int* which) override;
  StringPos findFirstOf(const Latin1CharSet& chars, int index, int* which) override;
  StringPos findFirstOf(const UTF32CharSet& chars, StringPos start, int* which) override;
  StringPos findFirstOf(const UTF32CharSet& chars, int index, int* which) override;
  StringPos findFirstOfIgnoreCase(const WideTextList& texts, StringPos start, int* which) override;
  StringPos findFirstOfIgnoreCase(const WideTextList& texts, int index, int* which) override;
  StringPos findFirstOfIgnoreCase(const Latin1TextList& texts, StringPos start,
                                  int* which) override;
  StringPos findFirstOfIgnoreCase(const Latin1TextList& texts, int index, int* which) override;
  StringPos findFirstOfIgnoreCase(const StringTextList& texts, StringPos start,
                                  int* which) override;
  StringPos findFirstOfIgnoreCase(const StringTextList& texts, int index, int* which) override;
  StringPos findFirstOfIgnoreCase(const WideCharSet& chars, StringPos start, int* which) override;
  StringPos findFirstOfIgnoreCase(const WideCharSet& chars, int index, int* which) override;
  StringPos findFirstOfIgnoreCase(const Latin1CharSet& chars, StringPos start, int* which) override;
  StringPos findFirstOfIgnoreCase(const Latin1CharSet& chars, int index, int* which) override;
  StringPos findFirstOfIgnoreCase(const UTF32CharSet& chars, StringPos start, int* which) override;
  StringPos findFirstOfIgnoreCase(const UTF32CharSet& chars, int index, int* which) override;

  // Backward search: the last match that begins at or before the start.
  StringPos findLast(const wchar_t* text, StringPos start) override;
  StringPos findLast(const wchar_t* text, int index) override;
  StringPos findLast(const char* text, StringPos start) override;
  StringPos findLast(const char* text, int index) override;
  StringPos findLast(IString* text, StringPos start) override;
  StringPos findLast(IString* text, int index) override;
  StringPos findLast(int codePoint, StringPos start) override;
  StringPos findLast(int codePoint, int index) override;
  StringPos findLastIgnoreCase(const wchar_t* text, StringPos start) override;
  StringPos findLastIgnoreCase(const wchar_t* text, int index) override;
  StringPos findLastIgnoreCase(const char* text, StringPos start) override;
  StringPos findLastIgnoreCase(const char* text, int index) override;
  StringPos findLastIgnoreCase(IString* text, StringPos start) override;
  StringPos findLastIgnoreCase(IString* text, int index) override;
  StringPos findLastIgnoreCase(int codePoint, StringPos start) override;
  StringPos findLastIgnoreCase(int codePoint, int index) override;
  StringPos findLastOf(const WideTextList& texts, StringPos start, int* which) override;
  StringPos findLastOf(const WideTextList& texts, int index, int* which) override;
  StringPos findLastOf(const Latin1TextList& texts, StringPos start, int* which) override;
  StringPos findLastOf(const Latin1TextList& texts, int index, int* which) override;
  StringPos findLastOf(const StringTextList& texts, StringPos start, int* which) override;
  StringPos findLastOf(const StringTextList& texts, int index, int* which) override;
  StringPos findLastOf(const WideCharSet& chars, StringPos start, int* which) override;
  StringPos findLastOf(const WideCharSet& chars, int index, int* which) override;
  StringPos findLastOf(const Latin1CharSet& chars, StringPos start, int* which) override;
  StringPos findLastOf(const Latin1CharSet& chars, int index, int* which) override;
  StringPos findLastOf(const UTF32CharSet& chars, StringPos start, int* which) override;
  StringPos findLastOf(const UTF32CharSet& chars, int index, int* which) override;
  StringPos findLastOfIgnoreCase(const WideTextList& texts, StringPos start, int* which) override;
  StringPos findLastOfIgnoreCase(const WideTextList& texts, int index, int* which) override;
  StringPos findLastOfIgnoreCase(const Latin1TextList& texts, StringPos start, int* which) override;
  StringPos findLastOfIgnoreCase(const Latin1TextList& texts, int index, int* which) override;
  StringPos findLastOfIgnoreCase(const StringTextList& texts, StringPos start, int* which) override;
  StringPos findLastOfIgnoreCase(const StringTextList& texts, int index, int* which) override;
  StringPos findLastOfIgnoreCase(const WideCharSet& chars, StringPos start, int* which) override;
  StringPos findLastOfIgnoreCase(const WideCharSet& chars, int index, int* which) override;
  StringPos findLastOfIgnoreCase(const Latin1CharSet& chars, StringPos start, int* which) override;
  StringPos findLastOfIgnoreCase(const Latin1CharSet& chars, int index, int* which) override;
  StringPos findLastOfIgnoreCase(const UTF32CharSet& chars, StringPos start, int* which) override;
  StringPos findLastOfIgnoreCase(const UTF32CharSet& chars, int index, int* which) override;

  // Building: a substring is a slice sharing this string's bytes; the other results
  // are new strings in this string's encoding (UTF-8 when a new character does not fit).
  P<IString> substring(StringPos from, StringPos to) override;
  P<IString> substring(int fromIndex, int toIndex) override;
  P<IString> append(const wchar_t* text) override;
  P<IString> append(const char* text) override;
  P<IString> append(IString* text) override;
  P<IString> prepend(const wchar_t* text) override;
  P<IString> prepend(const char* text) override;
  P<IString> prepend(IString* text) override;
  P<IString> replaceAt(StringPos at, int count, const wchar_t* text) override;
  P<IString> replaceAt(int index, int count, const wchar_t* text) override;
  P<IString> replaceAt(StringPos at, int count, const char* text) override;
  P<IString> replaceAt(int index, int count, const char* text) override;
  P<IString> replaceAt(StringPos at, int count, IString* text) override;
  P<IString> replaceAt(int index, int count, IString* text) override;

  // Tokens: each call returns the piece from *pos to the next delimiter and moves *pos
  // past it; {-1, -1} means no token is left (and gives an empty pointer).
  P<IString> nextToken(StringPos* pos, const wchar_t* delimiter) override;
  P<IString> nextToken(StringPos* pos, const char* delimiter) override;
  P<IString> nextToken(StringPos* pos, IString* delimiter) override;
  P<IString> nextToken(StringPos* pos, int delimiter) override;
  P<IString> nextTokenIgnoreCase(StringPos* pos, const wchar_t* delimiter) override;
  P<IString> nextTokenIgnoreCase(StringPos* pos, const char* delimiter) override;
  P<IString> nextTokenIgnoreCase(StringPos* pos, IString* delimiter) override;
  P<IString> nextTokenIgnoreCase(StringPos* pos, int delimiter) override;
  P<IString> nextTokenOf(StringPos* pos, const WideTextList& texts, int* which) override;
  P<IString> nextTokenOf(StringPos* pos, const Latin1TextList& texts, int* which) override;
  P<IString> nextTokenOf(StringPos* pos, const StringTextList& texts, int* which) override;
  P<IString> nextTokenOf(StringPos* pos, const WideCharSet& chars, int* which) override;
  P<IString> nextTokenOf(StringPos* pos, const Latin1CharSet& chars, int* which) override;
  P<IString> nextTokenOf(StringPos* pos, const UTF32CharSet& chars, int* which) override;
  P<IString> nextTokenOfIgnoreCase(StringPos* pos, const WideTextList& texts, int* which) override;
  P<IString> nextTokenOfIgnoreCase(StringPos* pos, const Latin1TextList& texts,
                                   int* which) override;
  P<IString> nextTokenOfIgnoreCase(StringPos* pos, const StringTextList& texts,
                                   int* which) override;
  P<IString> nextTokenOfIgnoreCase(StringPos* pos, const WideCharSet& chars, int* which) override;
  P<IString> nextTokenOfIgnoreCase(StringPos* pos, const Latin1CharSet& chars, int* which) override;
  P<IString> nextTokenOfIgnoreCase(StringPos* pos, const UTF32CharSet& chars, int* which) override;

  // Counts of occurrences, from the left without overlap.
  int count(const wchar_t* text) override;
  int count(const char* text) override;
  int count(IString* text) override;
  int count(int codePoint) override;
  int countIgnoreCase(const wchar_t* text) override;
  int countIgnoreCase(const char* text) override;
  int countIgnoreCase(IString* text) override;
  int countIgnoreCase(int codePoint) override;
  int countOf(const WideTextList& texts) override;
  int countOf(const Latin1TextList& texts) override;
  int countOf(const StringTextList& texts) override;
  int countOf(const WideCharSet& chars) override;
  int countOf(const Latin1CharSet& chars) override;
  int countOf(const UTF32CharSet& chars) override;
  int countOfIgnoreCase(const WideTextList& texts) override;
  int countOfIgnoreCase(const Latin1TextList& texts) override;
  int countOfIgnoreCase(const StringTextList& texts) override;
  int countOfIgnoreCase(const WideCharSet& chars) override;
  int countOfIgnoreCase(const Latin1CharSet& chars) override;
  int countOfIgnoreCase(const UTF32CharSet& chars) override;

  // Trimming: a slice without the matching characters at the chosen ends.
  P<IString> trim(int codePoint) override;
  P<IString> trimIgnoreCase(int codePoint) override;
  P<IString> trimLeft(int codePoint) override;
  P<IString> trimLeftIgnoreCase(int codePoint) override;
  P<IString> trimRight(int codePoint) override;
  P<IString> trimRightIgnoreCase(int codePoint) override;
  P<IString> trimOf(const WideCharSet& chars) override;
  P<IString> trimOf(const Latin1CharSet& chars) override;
  P<IString> trimOf(const UTF32CharSet& chars) override;
  P<IString> trimOfIgnoreCase(const WideCharSet& chars) override;
  P<IString> trimOfIgnoreCase(const Latin1CharSet& chars) override;
  P<IString> trimOfIgnoreCase(const UTF32CharSet& chars) override;
  P<IString> trimLeftOf(const WideCharSet& chars) override;
  P<IString> trimLeftOf(const Latin1CharSet& chars) override;
  P<IString> trimLeftOf(const UTF32CharSet& chars) override;
  P<IString> trimLeftOfIgnoreCase(const WideCharSet& chars) override;
  P<IString> trimLeftOfIgnoreCase(const Latin1CharSet& chars) override;
  P<IString> trimLeftOfIgnoreCase(const UTF32CharSet& chars) override;
  P<IString> trimRightOf(const WideCharSet& chars) override;
  P<IString> trimRightOf(const Latin1CharSet& chars) override;
  P<IString> trimRightOf(const UTF32CharSet& chars) override;
  P<IString> trimRightOfIgnoreCase(const WideCharSet& chars) override;
  P<IString> trimRightOfIgnoreCase(const Latin1CharSet& chars) override;
  P<IString> trimRightOfIgnoreCase(const UTF32CharSet& chars) override;

  // Replacement of every occurrence; this string itself when there is none.
  P<IString> replace(const wchar_t* from, const wchar_t* to) override;
  P<IString> replace(const char* from, const char* to) override;
  P<IString> replace(IString* from, IString* to) override;
  P<IString> replace(int fromCodePoint, int toCodePoint) override;
  P<IString> replaceIgnoreCase(const wchar_t* from, const wchar_t* to) override;
  P<IString> replaceIgnoreCase(const char* from, const char* to) override;
  P<IString> replaceIgnoreCase(IString* from, IString* to) override;
  P<IString> replaceIgnoreCase(int fromCodePoint, int toCodePoint) override;
  P<IString> replaceOf(const WideTextList& texts, const wchar_t* to) override;
  P<IString> replaceOf(const Latin1TextList& texts, const char* to) override;
  P<IString> replaceOf(const StringTextList& texts, IString* to) override;
  P<IString> replaceOf(const WideCharSet& chars, IString* to) override;
  P<IString> replaceOf(const Latin1CharSet& chars, IString* to) override;
  P<IString> replaceOf(const UTF32CharSet& chars, IString* to) override;
  P<IString> replaceOf(const WideCharSet& chars, int toCodePoint) override;
  P<IString> replaceOf(const Latin1CharSet& chars, int toCodePoint) override;
  P<IString> replaceOf(const UTF32CharSet& chars, int toCodePoint) override;
  P<IString> replaceOfIgnoreCase(const WideTextList& texts, const wchar_t* to) override;
  P<IString> replaceOfIgnoreCase(const Latin1TextList& texts, const char* to) override;
  P<IString> replaceOfIgnoreCase(const StringTextList& texts, IString* to) override;
  P<IString> replaceOfIgnoreCase(const WideCharSet& chars, IString* to) override;
  P<IString> replaceOfIgnoreCase(const Latin1CharSet& chars, IString* to) override;
  P<IString> replaceOfIgnoreCase(const UTF32CharSet& chars, IString* to) override;
  P<IString> replaceOfIgnoreCase(const WideCharSet& chars, int toCodePoint) override;
  P<IString> replaceOfIgnoreCase(const Latin1CharSet& chars, int toCodePoint) override;
  P<IString> replaceOfIgnoreCase(const UTF32CharSet& chars, int toCodePoint) override;

  // Case conversion through the Unicode tables; this string itself when nothing changes.
  P<IString> toLowerCase() override;
  P<IString> toUpperCase() override;

  // Accessors.
  bool isNull() override;
  int getEncodingId() override;
  bool isEncoding(int idTag) override;
  P<ICharEncoding> getEncoding() override;
  int getLength() override;
  bool isEmpty() override;
  bool isZeroTerminated() override;
  P<IString> toZeroTerminated() override;
  const void* getData() override;
  int getByteLength() override;

  // This string's characters re-encoded in UTF-8: the form on which a building
  // operation is done again when a new character does not fit this string's encoding.
  P<IString> toUTF8();

 protected:
  const unsigned char* bytes() const { return m_data; }
  ICharEncoding* encoding() const { return m_encoding.get(); }

 private:
  // findIgnoreCase of a text, by the ASCII road where it holds.
  StringPos findCharsIgnoreCase(CharIterator& pattern, StringPos start);

  void initStorage(const void* data, int byteLength, int charCount, bool zeroTerminated,
                   const P<ICharEncoding>& encoding, int mode);

  const unsigned char* m_data;
  int m_byteLength;
  bool m_zeroTerminated;
  bool m_owns;
  // Made in its own block (kInBlock), which it frees itself when it goes.
  bool m_inBlock = false;
  P<ICharEncoding> m_encoding;
  int m_charCount;
  void* m_groupBlock = nullptr;
};

}  // namespace vemo

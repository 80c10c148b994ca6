#pragma once
#include "vemo/ICharEncoding.h"
#include "vemo/StringPos.h"
#include "vemo/TCharArray.h"

namespace vemo {

class IString;

// Reads code points from a text in blocks of up to 16, one block decoder call each,
// remembering where every character starts. Lives on the stack of one algorithm; the
// text it reads must stay alive meanwhile.
//
// Stepping (written out by every caller, or through next()): index += 1; when index
// reaches size, refill (stop when it returns false), continue at index 0. The current
// character is codePoints[index], its place position().
class CharIterator {
 public:
  static const int kBlockSize = 16;

  // A string's own encoding; total -1: the string's length.
  CharIterator(IString* s, int total = -1, StringPos start = StringPos::begin());
  // A Latin-1 text; length -1: up to the zero byte.
  CharIterator(const char* text, int length = -1, StringPos start = StringPos::begin());
  // A UTF-16 text; length in units, -1: up to the zero unit. Its total is unknown.
  CharIterator(const wchar_t* text, int length = -1, StringPos start = StringPos::begin());
  explicit CharIterator(const TCharArray<char>& chars);
  explicit CharIterator(const TCharArray<unsigned int>& chars);
  explicit CharIterator(const TCharArray<wchar_t>& chars);
  // Any encoded buffer.
  CharIterator(const void* data, int byteLength, const ICharEncoding* encoding, int total,
               StringPos start = StringPos::begin());

  // The next step delivers the character at p (forwards) or the one before p
  // (backwards); {-1, -1} is the end.
  void seek(StringPos p);
  bool refill();
  StringPos position() const;
  int length();

  // Reading backwards: set before seeking.
  void setForward(bool forward);
  bool isForward() const { return m_forward; }

  // One step of the stepping rule; false at the end of the text.
  bool next() {
    if (++m_index >= m_size) {
      if (!refill()) return false;
      m_starts[m_size] = m_current.byteOffset;
    }
    return true;
  }
  int current() const { return m_codePoints[m_index]; }
  // The byte offset just after the current character (forwards).
  int currentEnd() const { return m_starts[m_index + 1]; }
  // The character count of the whole text when known in advance, else -1.
  int knownTotal() const { return m_total; }

  const void* data() const { return m_data; }
  int byteLength() const { return m_byteLength; }
  const ICharEncoding* encoding() const { return m_encoding; }

 private:
  void init(const void* data, int byteLength, const ICharEncoding* encoding, int total,
            StringPos start);

  const unsigned char* m_data;
  int m_byteLength;
  const ICharEncoding* m_encoding;
  StringPos m_start;
  int m_total;
  int m_remaining;
  bool m_forward;
  int m_index;
  int m_size;
  int m_codePoints[kBlockSize];
  int m_starts[kBlockSize + 1];
  StringPos m_current;
};

}  // namespace vemo

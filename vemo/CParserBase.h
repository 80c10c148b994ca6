#pragma once
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IInStream.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// A character-level reader for text formats: the current input is a run of UTF-16
// code units, read one unit at a time. Positions in messages are byte offsets in that
// UTF-16 text (two bytes per unit). Failures raise CParseError.
class CParserBase : public CObject {
 public:
  static const char kUnexpectedEnd[];
  static const char kUnexpectedEndMisspelt[];
  static const char kExpectedCharNotFound[];
  static const char kEndWhileSkipping[];
  static const char kNotANumber[];

  // The next unit, not consumed; "unexpected end of stream" at the end.
  wchar_t peekChar() const;
  void advance(int count);
  bool hasMore() const { return m_next < m_end; }
  // Reads one unit, which must be c.
  void expectChar(wchar_t c);
  // Expects the upper- or the lower-case form of c, whichever stands next.
  void expectCharIgnoreCase(wchar_t c);
  // Skips tabs, line breaks, carriage returns and blanks; the input must not end there.
  void skipWhitespace();
  // 0 to 9 for a decimal digit; otherwise -1, or with strict "not a number value".
  static int digitValue(wchar_t c, bool strict);
  bool isZero() const { return hasMore() && *m_next == L'0'; }
  bool isDigit() const { return hasMore() && *m_next >= L'0' && *m_next <= L'9'; }
  bool isDigit1to9() const { return hasMore() && *m_next >= L'1' && *m_next <= L'9'; }

 protected:
  // The text up to its first zero unit becomes the current input.
  void startText(const String& text);
  // The rest of the stream, read as UTF-16 units, becomes the current input.
  void startStream(IInStream* stream);
  // The byte offset just past the units consumed so far.
  int getPosition() const { return static_cast<int>(m_next - m_begin) * 2; }

  String m_text;                  // keeps a text input alive
  std::vector<wchar_t> m_buffer;  // holds a stream input
  const wchar_t* m_begin = nullptr;
  const wchar_t* m_next = nullptr;
  const wchar_t* m_end = nullptr;
};

}  // namespace vemo

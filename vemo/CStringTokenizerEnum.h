#pragma once
#include "vemo/CObject.h"
#include "vemo/String.h"
#include "vemo/TokenCursor.h"

namespace vemo {

// Splits a text at a separator character: 'a,,b' gives 'a', the null string, 'b'; a
// final separator gives no empty last piece. Past the end next returns the null
// string, not an error.
class CStringTokenizerEnum : public CObject {
 public:
  CStringTokenizerEnum(const String& text, wchar_t separator);

  bool hasNext() const { return m_cursor.hasNext(); }
  String next() { return m_cursor.next(m_separator); }

 private:
  wchar_t m_separator;
  String m_text;
  TokenCursor m_cursor;
};

}  // namespace vemo

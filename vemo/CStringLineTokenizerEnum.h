#pragma once
#include "vemo/CObject.h"
#include "vemo/String.h"
#include "vemo/TokenCursor.h"

namespace vemo {

// Splits a text into lines at line feeds, every carriage return dropped (also one
// inside a line). An empty line is the null string; a final line feed gives no empty
// last line.
class CStringLineTokenizerEnum : public CObject {
 public:
  explicit CStringLineTokenizerEnum(const String& text);

  bool hasNext() const { return m_cursor.hasNext(); }
  String next() { return m_cursor.next(L'\n'); }

 private:
  TokenCursor m_cursor;
};

}  // namespace vemo

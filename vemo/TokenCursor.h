#pragma once
#include <string>

#include "vemo/String.h"

namespace vemo {

// A forward cursor over a private UTF-16 copy of a text (up to its first NUL) that
// hands out the pieces between separators: the splitting of CStringTokenizerEnum and
// CStringLineTokenizerEnum.
class TokenCursor {
 public:
  explicit TokenCursor(const String& text);

  bool hasNext() const { return m_position < m_copy.size(); }
  // The characters up to the next separator, and the position moved past it; an
  // empty piece is the null string, and so is every call after the end.
  String next(wchar_t separator);

 private:
  std::wstring m_copy;
  size_t m_position;
};

}  // namespace vemo

/*
 * Splits a private UTF-16 copy by moving a position forward past one separator per call.
 */
#include "vemo/TokenCursor.h"

namespace vemo {

TokenCursor::TokenCursor(const String& text) : m_position(0) {
  const String wide = String::toWCharZ(text);
  m_copy = static_cast<const wchar_t*>(wide.getData());
}

String TokenCursor::next(wchar_t separator) {
  size_t end = m_copy.find(separator, m_position);
  if (end == std::wstring::npos) end = m_copy.size();
  const size_t count = end - m_position;
  String token = count == 0
                     ? String(null)
                     : String::fromWChar(m_copy.data() + m_position, static_cast<int>(count));
  // For "a," the position goes from 0 to 2, the size, so a trailing separator yields no last empty
  // piece.
  m_position = end < m_copy.size() ? end + 1 : end;
  return token;
}

}  // namespace vemo

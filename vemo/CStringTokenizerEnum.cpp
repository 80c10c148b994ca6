/*
 * Keeps the separator beside the cursor, which needs it at every next.
 */
#include "vemo/CStringTokenizerEnum.h"

namespace vemo {

CStringTokenizerEnum::CStringTokenizerEnum(const String& text, wchar_t separator)
    : m_separator(separator), m_text(text), m_cursor(text) {}

}  // namespace vemo

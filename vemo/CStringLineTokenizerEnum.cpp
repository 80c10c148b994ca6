/*
 * Drops carriage returns before splitting, so CR LF counts as one break.
 */
#include "vemo/CStringLineTokenizerEnum.h"

namespace vemo {

CStringLineTokenizerEnum::CStringLineTokenizerEnum(const String& text)
    : m_cursor(text.replace(L"\r", L"")) {}

}  // namespace vemo

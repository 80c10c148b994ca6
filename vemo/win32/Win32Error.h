#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/String.h"

namespace vemo {

// Raises the error that stands for a failed Windows call: CFileNotFoundError for the
// codes 2 and 3 (with the URI of the context object, when it offers one), otherwise
// CError. Every "%ERRORDESC%" in the description is replaced by the system's message;
// a null description gives the bare message.
[[noreturn]] void throwWin32Error(uint32_t code, const String& description = String(null),
                                  const IBase* context = nullptr);

// The system's message text for a Windows error code without the trailing line break;
// empty when the system knows no text.
String getSystemErrorMessage(uint32_t code);

}  // namespace vemo

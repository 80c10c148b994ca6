#pragma once
#include <typeinfo>

namespace vemo {

class String;

// Writes the text to the debugger output as it stands (no line break added).
void writeDebugOutput(const String& text);
// The same for a zero-terminated UTF-16 text.
void outputDebugString(const wchar_t* text);
// A failure that must go no further, such as one of a caller's code that Windows called
// back: the line goes to the debugger output and is logged as an error under the
// category. Best effort: never throws.
void reportFailure(const char* category, const String& line);
// Reports the exception being handled, from inside a catch block, through reportFailure:
// the text with its placeholder replaced by the value, %TYPE% by the class whose code
// failed and %ERROR% by the exception's description. Best effort: never throws.
void reportCurrentFailure(const char* category, const char* text, const char* placeholder,
                          const char* value, const std::type_info& type);

}  // namespace vemo

#pragma once

namespace vemo {

class String;

// Writes the text to the debugger output as it stands (no line break added).
void writeDebugOutput(const String& text);
// The same for a zero-terminated UTF-16 text.
void outputDebugString(const wchar_t* text);

}  // namespace vemo

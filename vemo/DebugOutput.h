#pragma once

namespace vemo {

class String;

// Writes the text to the debugger output as it stands (no line break added).
void writeDebugOutput(const String& text);

}  // namespace vemo

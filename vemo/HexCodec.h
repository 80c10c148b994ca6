#pragma once
#include <cstdint>

#include "vemo/IMemoryBlock.h"
#include "vemo/String.h"

namespace vemo {

// Two lower-case hexadecimal digits per byte, high digit first; no bytes give "".
String encodeHex(const uint8_t* bytes, int count);

// Sets the block's size to offset + length / 2 (an odd last character is ignored) and
// writes the decoded pairs from the offset on. A pair that is not two hexadecimal digits
// throws CParseError with kHexParseError; the bytes before it stay written.
void decodeHex(const String& text, IMemoryBlock* block, int32_t offset);

// 0 to 15 for 0-9, A-F and a-f; -1 for any other character.
int hexDigitValue(int codePoint);

extern const char kHexParseError[];

}  // namespace vemo

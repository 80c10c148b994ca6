#pragma once

namespace vemo {

// The length (2 to 4) of the well-formed UTF-8 sequence that starts with the byte at
// bytes[0], a byte of 0x80 or more, and its code point; 0 when the sequence is
// ill-formed or cut short by the end (overlong forms, surrogates and code points
// above U+10FFFF are ill-formed). available counts the bytes from bytes[0] on.
inline int wellFormedUTF8Sequence(const unsigned char* bytes, int available, unsigned* codePoint) {
  const unsigned lead = bytes[0];
  int length;
  unsigned value;
  unsigned minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (length > available) return 0;
  for (int k = 1; k < length; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (bytes[k] & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *codePoint = value;
  return length;
}

}  // namespace vemo

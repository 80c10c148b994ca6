#include "vemo/HexCodec.h"

#include <string>
#include <vector>

#include "vemo/CParseError.h"
#include "vemo/CharIterator.h"

namespace vemo {

const char kHexParseError[] = "Error parsing hex data.";

int hexDigitValue(int codePoint) {
  if (codePoint >= '0' && codePoint <= '9') return codePoint - '0';
  if (codePoint >= 'A' && codePoint <= 'F') return codePoint - 'A' + 10;
  if (codePoint >= 'a' && codePoint <= 'f') return codePoint - 'a' + 10;
  return -1;
}

String encodeHex(const uint8_t* bytes, int count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * static_cast<size_t>(count > 0 ? count : 0));
  for (int index = 0; index < count; ++index) {
    text += kDigits[bytes[index] >> 4];
    text += kDigits[bytes[index] & 0x0F];
  }
  return String::fromLatin1(text.c_str(), static_cast<int>(text.size()));
}

void decodeHex(const String& text, IMemoryBlock* block, int32_t offset) {
  // Pairs of characters, not of UTF-16 units: a character beyond the basic plane is one
  // character, and as the odd last one it is ignored like any other.
  std::vector<int> chars;
  if (!text.isNull()) {
    CharIterator it(text.get());
    while (it.next()) chars.push_back(it.current());
  }
  int count = static_cast<int>(chars.size() / 2);
  block->setSize(offset + count);
  uint8_t* data = block->getData();
  for (int index = 0; index < count; ++index) {
    int high = hexDigitValue(chars[2 * index]);
    int low = hexDigitValue(chars[2 * index + 1]);
    if (high < 0 || low < 0) throw CParseError(String(kHexParseError));
    data[offset + index] = static_cast<uint8_t>(high * 16 + low);
  }
}

}  // namespace vemo

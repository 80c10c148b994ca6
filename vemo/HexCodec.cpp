#include "vemo/HexCodec.h"

#include <string>

#include "vemo/CParseError.h"
#include "vemo/WideText.h"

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
  std::wstring wide = toWideText(text);
  int count = static_cast<int>(wide.size() / 2);
  block->setSize(offset + count);
  uint8_t* data = block->getData();
  for (int index = 0; index < count; ++index) {
    int high = hexDigitValue(wide[2 * index]);
    int low = hexDigitValue(wide[2 * index + 1]);
    if (high < 0 || low < 0) throw CParseError(String(kHexParseError));
    data[offset + index] = static_cast<uint8_t>(high * 16 + low);
  }
}

}  // namespace vemo

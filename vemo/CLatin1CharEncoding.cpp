/*
 * Maps each byte to the code point of the same value and back, so byte offsets and character
 * counts are the same numbers. The size and offset queries work from length and position alone,
 * without reading the data. decodeChar and decodeCharBefore return the position to pass to the
 * next call in their direction, or -1 when no character is there.
 */
#include "vemo/CLatin1CharEncoding.h"

namespace vemo {

namespace {

inline int byteAt(const void* data, int pos) {
  // Read as unsigned, so byte 0xE9 gives 233 and not a negative code point.
  return static_cast<const unsigned char*>(data)[pos];
}

}  // namespace

int CLatin1CharEncoding::getId() const { return kLatin1EncodingId; }
const char* CLatin1CharEncoding::getName() const { return "Latin-1"; }
int CLatin1CharEncoding::getMaxCharSize() const { return 1; }

int CLatin1CharEncoding::encodeChar(int codePoint, void* buffer, int bufferSize, int pos) const {
  // With no room left the position comes back unchanged, which tells the caller nothing was
  // written.
  if (pos < 0 || bufferSize - pos < 1) return pos;
  // As unsigned, a negative code point becomes huge and turns into '?', just as 0x20AC does.
  unsigned c = static_cast<unsigned>(codePoint);
  static_cast<unsigned char*>(buffer)[pos] = static_cast<unsigned char>(c <= 0xFF ? c : '?');
  return pos + 1;
}

int CLatin1CharEncoding::getEncodedSize(int) const { return 1; }

int CLatin1CharEncoding::getCharSize(const void*, int length, int pos) const {
  return pos >= 0 && pos < length ? 1 : -1;
}

int CLatin1CharEncoding::countChars(const void*, int length, int pos) const {
  return length > pos ? length - pos : 0;
}

int CLatin1CharEncoding::getCharOffset(const void*, int length, int n) const {
  if (n <= 0) return 0;
  // The end itself is a valid offset: with length 3, n = 3 gives 3 and n = 4 gives -1.
  return n <= length ? n : -1;
}

int CLatin1CharEncoding::findCharStart(const void*, int length, int pos) const {
  return pos >= 0 && pos < length ? pos : -1;
}

int CLatin1CharEncoding::decodeChar(int* codePoint, const void* data, int length, int pos) const {
  if (pos < 0 || pos >= length) return -1;
  *codePoint = byteAt(data, pos);
  return pos + 1;
}

int CLatin1CharEncoding::decodeNextChar(int* codePoint, const void* data, int length,
                                        int pos) const {
  return decodeChar(codePoint, data, length, pos);
}

int CLatin1CharEncoding::decodeChars(int* codePoints, int max, int* count, const void* data,
                                     int length, int pos, int* starts) const {
  return decodeBlock(*this, codePoints, max, count, data, length, pos, starts);
}

bool CLatin1CharEncoding::canDecodeBackwards() const { return true; }

int CLatin1CharEncoding::findPreviousCharStart(const void*, int length, int pos) const {
  if (pos > length) pos = length;
  return pos >= 1 ? pos - 1 : -1;
}

int CLatin1CharEncoding::decodeCharBefore(int* codePoint, const void* data, int length,
                                          int pos) const {
  // A position past the end counts as the end: 9 in 3 bytes decodes byte 2 and returns 2.
  if (pos > length) pos = length;
  if (pos < 1) return -1;
  *codePoint = byteAt(data, pos - 1);
  return pos - 1;
}

int CLatin1CharEncoding::decodePreviousChar(int* codePoint, const void* data, int length,
                                            int pos) const {
  return decodeCharBefore(codePoint, data, length, pos);
}

static P<ICharEncoding>* createLatin1CharEncoding(P<ICharEncoding>* out) {
  return createEncodingInto<CLatin1CharEncoding>(out);
}

P<ICharEncoding>& getLatin1CharEncoding() {
  static std::atomic<P<ICharEncoding>*> cache{nullptr};
  return registeredEncoding(cache, &createLatin1CharEncoding);
}

}  // namespace vemo

/*
 * Encodes and decodes UTF-32 as four little-endian bytes per character, so sizes, counts and
 * offsets come from arithmetic on byte positions instead of a scan. Values are not checked against
 * the Unicode range, and pos need not be a multiple of four: the four bytes found there form the
 * character. Forward decoding returns the position after the character, backward decoding its
 * start, and both give -1 on failure.
 */
#include "vemo/CUTF32CharEncoding.h"

namespace vemo {

namespace {

inline int unitAt(const void* data, int pos) {
  const unsigned char* b = static_cast<const unsigned char*>(data) + pos;
  // Joining single bytes needs no alignment; the top byte is made unsigned because shifting 0x80
  // or more into bit 31 would overflow an int.
  return static_cast<int>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned>(b[3]) << 24));
}

}  // namespace

int CUTF32CharEncoding::getId() const { return kUTF32EncodingId; }
const char* CUTF32CharEncoding::getName() const { return "UTF-32"; }
int CUTF32CharEncoding::getMaxCharSize() const { return 4; }

int CUTF32CharEncoding::encodeChar(int codePoint, void* buffer, int bufferSize, int pos) const {
  // With too little room nothing is written and pos comes back unchanged, which is how a caller
  // sees the failure.
  if (pos < 0 || bufferSize - pos < 4) return pos;
  unsigned c = static_cast<unsigned>(codePoint);
  unsigned char* b = static_cast<unsigned char*>(buffer) + pos;
  for (int k = 0; k < 4; ++k) b[k] = static_cast<unsigned char>(c >> (8 * k));
  return pos + 4;
}

int CUTF32CharEncoding::getEncodedSize(int) const { return 4; }

int CUTF32CharEncoding::getCharSize(const void*, int length, int pos) const {
  return pos >= 0 && length - pos >= 4 ? 4 : -1;
}

int CUTF32CharEncoding::countChars(const void*, int length, int pos) const {
  // Leftover bytes that fill no unit are not counted: 10 bytes from pos 0 give 2.
  return length > pos ? (length - pos) / 4 : 0;
}

int CUTF32CharEncoding::getTerminatedSize(const void* data) const {
  // No length bounds this loop, so data must hold a zero unit at a multiple of four; its own bytes
  // are not counted.
  int pos = 0;
  while (unitAt(data, pos) != 0) pos += 4;
  return pos;
}

int CUTF32CharEncoding::getCharOffset(const void*, int length, int n) const {
  if (n <= 0) return 0;
  // n may equal the character count, which gives the end: for 8 bytes, n = 2 gives 8 and n = 3
  // gives -1.
  return n <= length / 4 ? 4 * n : -1;
}

int CUTF32CharEncoding::findCharStart(const void*, int length, int pos) const {
  return pos >= 0 && length - pos >= 4 ? pos : -1;
}

int CUTF32CharEncoding::decodeChar(int* codePoint, const void* data, int length, int pos) const {
  if (pos < 0 || length - pos < 4) return -1;
  *codePoint = unitAt(data, pos);
  return pos + 4;
}

int CUTF32CharEncoding::decodeNextChar(int* codePoint, const void* data, int length,
                                       int pos) const {
  return decodeChar(codePoint, data, length, pos);
}

int CUTF32CharEncoding::decodeChars(int* codePoints, int max, int* count, const void* data,
                                    int length, int pos, int* starts) const {
  return decodeBlock(*this, codePoints, max, count, data, length, pos, starts);
}

bool CUTF32CharEncoding::canDecodeBackwards() const { return true; }

int CUTF32CharEncoding::findPreviousCharStart(const void*, int length, int pos) const {
  pos = backwardStart(length, pos, 4);
  return pos >= 4 ? pos - 4 : -1;
}

int CUTF32CharEncoding::decodeCharBefore(int* codePoint, const void* data, int length,
                                         int pos) const {
  pos = backwardStart(length, pos, 4);
  if (pos < 4) return -1;
  *codePoint = unitAt(data, pos - 4);
  return pos - 4;
}

int CUTF32CharEncoding::decodePreviousChar(int* codePoint, const void* data, int length,
                                           int pos) const {
  return decodeCharBefore(codePoint, data, length, pos);
}

static P<ICharEncoding>* createUTF32CharEncoding(P<ICharEncoding>* out) {
  return createEncodingInto<CUTF32CharEncoding>(out);
}

P<ICharEncoding>& getUTF32CharEncoding() {
  static std::atomic<P<ICharEncoding>*> cache{nullptr};
  return registeredEncoding(cache, &createUTF32CharEncoding);
}

}  // namespace vemo

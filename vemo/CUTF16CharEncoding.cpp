/*
 * Converts between code points and UTF-16 bytes, low byte first, with positions and lengths
 * counted in bytes. The strict step is decodeChar, which accepts a plain unit or a complete
 * surrogate pair and answers -1 for anything else. The forward searches retry it two bytes further
 * on until it succeeds, so they pass over malformed units. The backward methods start from the
 * position that backwardStart gives and step down by two.
 */
#include "vemo/CUTF16CharEncoding.h"

namespace vemo {

namespace {

// Units are read byte by byte: a byte buffer need not be aligned.
inline unsigned unitAt(const void* data, int pos) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data) + pos;
  return bytes[0] | (bytes[1] << 8);
}
inline void putUnit(void* buffer, int pos, unsigned unit) {
  unsigned char* bytes = static_cast<unsigned char*>(buffer) + pos;
  bytes[0] = static_cast<unsigned char>(unit);
  bytes[1] = static_cast<unsigned char>(unit >> 8);
}
inline bool isHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline bool isSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDFFF; }
// Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
// masks drop the surrogate marks, so callers check both halves first.
inline int pairValue(unsigned high, unsigned low) {
  return static_cast<int>(0x10000 + ((high & 0x3FF) << 10) + (low & 0x3FF));
}

}  // namespace

int CUTF16CharEncoding::getId() const { return kUTF16EncodingId; }
const char* CUTF16CharEncoding::getName() const { return "UTF-16"; }
int CUTF16CharEncoding::getMaxCharSize() const { return 4; }

int CUTF16CharEncoding::getEncodedSize(int codePoint) const {
  // A negative code point becomes a huge unsigned value and so gets size 0, like a surrogate or a
  // value above 0x10FFFF.
  unsigned c = static_cast<unsigned>(codePoint);
  if (c <= 0xFFFF) return isSurrogate(c) ? 0 : 2;
  return c <= 0x10FFFF ? 4 : 0;
}

int CUTF16CharEncoding::encodeChar(int codePoint, void* buffer, int bufferSize, int pos) const {
  int size = getEncodedSize(codePoint);
  // Nothing is written unless the whole character fits, so a pair is never cut in half; the
  // unchanged pos tells the caller.
  if (size == 0 || pos < 0 || bufferSize - pos < size) return pos;
  unsigned c = static_cast<unsigned>(codePoint);
  if (size == 2) {
    putUnit(buffer, pos, c);
  } else {
    // For 0x1F600 the offset is 0xF600: its upper bits 0x3D give 0xD83D, its lower ten bits 0x200
    // give 0xDE00.
    putUnit(buffer, pos, 0xD800 | ((c - 0x10000) >> 10));
    putUnit(buffer, pos + 2, 0xDC00 | ((c - 0x10000) & 0x3FF));
  }
  return pos + size;
}

int CUTF16CharEncoding::decodeChar(int* codePoint, const void* data, int length, int pos) const {
  // On every -1 path codePoint is left untouched.
  if (pos < 0 || length - pos < 2) return -1;
  unsigned u = unitAt(data, pos);
  if (isHighSurrogate(u)) {
    if (length - pos < 4) return -1;
    unsigned v = unitAt(data, pos + 2);
    if (!isLowSurrogate(v)) return -1;
    *codePoint = pairValue(u, v);
    return pos + 4;
  }
  if (isLowSurrogate(u)) return -1;
  *codePoint = static_cast<int>(u);
  return pos + 2;
}

int CUTF16CharEncoding::getCharSize(const void* data, int length, int pos) const {
  int codePoint;
  int next = decodeChar(&codePoint, data, length, pos);
  return next < 0 ? -1 : next - pos;
}

// As the shared body, which skips to the next character start where a unit starts none
// (a lone surrogate, a last odd byte), without a call per character.
int CUTF16CharEncoding::countChars(const void* data, int length, int pos) const {
  int count = 0;
  for (int p = pos < 0 ? 0 : pos; length - p >= 2;) {
    const unsigned u = unitAt(data, p);
    if (isHighSurrogate(u) && length - p >= 4 && isLowSurrogate(unitAt(data, p + 2))) {
      p += 4;
      ++count;
      continue;
    }
    if (!isSurrogate(u)) ++count;
    // An unpaired high surrogate moves on by one unit only, so the unit after it is still
    // examined: 0xD83D 0x0041 counts as one character.
    p += 2;
  }
  return count;
}

// No length bounds the scan, so the data must hold a zero unit. The result is in bytes and leaves
// that unit out.
int CUTF16CharEncoding::getTerminatedSize(const void* data) const {
  int pos = 0;
  while (unitAt(data, pos) != 0) pos += 2;
  return pos;
}

int CUTF16CharEncoding::decodeNextChar(int* codePoint, const void* data, int length,
                                       int pos) const {
  for (int p = pos < 0 ? 0 : pos; p < length; p += 2) {
    int next = decodeChar(codePoint, data, length, p);
    // This is the position after the character, not its start; findCharStart gives the start.
    if (next >= 0) return next;
  }
  return -1;
}

int CUTF16CharEncoding::getCharOffset(const void* data, int length, int n) const {
  int pos = 0;
  int codePoint;
  // Offset 0 comes back for n of 0 or less. Otherwise the result lies directly behind the nth
  // decodable character, even if malformed units follow there.
  for (int k = 0; k < n; ++k) {
    pos = decodeNextChar(&codePoint, data, length, pos);
    if (pos < 0) return -1;
  }
  return pos;
}

int CUTF16CharEncoding::findCharStart(const void* data, int length, int pos) const {
  int codePoint;
  for (int p = pos < 0 ? 0 : pos; length - p >= 2; p += 2) {
    if (decodeChar(&codePoint, data, length, p) >= 0) return p;
  }
  return -1;
}

int CUTF16CharEncoding::decodeChars(int* codePoints, int max, int* count, const void* data,
                                    int length, int pos, int* starts) const {
  return decodeBlock(*this, codePoints, max, count, data, length, pos, starts);
}

bool CUTF16CharEncoding::canDecodeBackwards() const { return true; }

int CUTF16CharEncoding::findPreviousCharStart(const void* data, int length, int pos) const {
  pos = backwardStart(length, pos, 2);
  for (int j = pos - 2; j >= 0; j -= 2) {
    unsigned u = unitAt(data, j);
    if (!isLowSurrogate(u)) return j;
    // With a low surrogate at j, the start is its high half one unit earlier; a low surrogate
    // without one is stepped over.
    if (j >= 2 && isHighSurrogate(unitAt(data, j - 2))) return j - 2;
  }
  return -1;
}

int CUTF16CharEncoding::decodeCharBefore(int* codePoint, const void* data, int length,
                                         int pos) const {
  pos = backwardStart(length, pos, 2);
  if (pos < 2) return -1;
  unsigned u = unitAt(data, pos - 2);
  if (isLowSurrogate(u)) {
    if (pos < 4) return -1;
    unsigned high = unitAt(data, pos - 4);
    // Only the character ending exactly at pos is considered: a low surrogate without its high
    // half fails here, whereas decodePreviousChar searches further back.
    if (!isHighSurrogate(high)) return -1;
    *codePoint = pairValue(high, u);
    return pos - 4;
  }
  *codePoint = static_cast<int>(u);
  return pos - 2;
}

int CUTF16CharEncoding::decodePreviousChar(int* codePoint, const void* data, int length,
                                           int pos) const {
  pos = backwardStart(length, pos, 2);
  for (int j = pos - 2; j >= 0; j -= 2) {
    // For the pair 0xD83D 0xDE00 and a start of 4, the try at 2 fails on the low half and the try
    // at 0 decodes the whole pair.
    if (decodeChar(codePoint, data, length, j) >= 0) return j;
  }
  return -1;
}

static P<ICharEncoding>* createUTF16CharEncoding(P<ICharEncoding>* out) {
  return createEncodingInto<CUTF16CharEncoding>(out);
}

P<ICharEncoding>& getUTF16CharEncoding() {
  // Static, so all calls share one cache; atomic, so threads can read and set it concurrently.
  static std::atomic<P<ICharEncoding>*> cache{nullptr};
  return registeredEncoding(cache, &createUTF16CharEncoding);
}

}  // namespace vemo

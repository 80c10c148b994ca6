/*
 * Decodes and encodes UTF-8 in free functions; the class methods that work on text forward to
 * them, and decodeChars hands the object to decodeBlock. utf8DecodeChar is the strict step that
 * accepts or refuses the sequence at one exact position, and the forward searches, offsets and
 * sizes are built on it. The backward functions look for a lead byte first and then decode from it
 * with the data cut off at pos. Decoding and searching report failure as -1, while encoding
 * returns pos unchanged.
 */
#include "vemo/CUTF8CharEncoding.h"

namespace vemo {

namespace {

inline unsigned byteAt(const void* data, int pos) {
  return static_cast<const unsigned char*>(data)[pos];
}
inline bool isContinuation(unsigned b) { return (b & 0xC0) == 0x80; }
inline bool isAscii(unsigned b) { return b < 0x80; }

// Appends the continuation bytes of a sequence to the lead byte's payload; false when
// one of them is not a continuation byte.
bool readContinuations(const void* data, int pos, int count, unsigned* value) {
  // The caller must have checked that pos + count lies inside the data. On failure value may
  // already hold bits of the earlier good bytes, so it must not be used then.
  for (int k = 1; k <= count; ++k) {
    unsigned c = byteAt(data, pos + k);
    if (!isContinuation(c)) return false;
    *value = (*value << 6) | (c & 0x3F);
  }
  return true;
}

}  // namespace

int utf8SequenceLength(int leadByte) {
  // Only the low 8 bits count, so a sign-extended char works as a lead byte too.
  unsigned b = static_cast<unsigned>(leadByte) & 0xFF;
  if (b < 0x80) return 1;
  // 0x80 to 0xBF are continuation bytes and cannot start a character.
  if (b < 0xC0) return -1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF8) return 4;
  return -1;
}

int utf8DecodeChar(int* codePoint, const void* data, int length, int pos) {
  if (pos < 0) return -1;
  int left = length - pos;
  if (left <= 0) return -1;
  unsigned b = byteAt(data, pos);
  int size = utf8SequenceLength(static_cast<int>(b));
  // A sequence cut short by length is refused before any byte past the end is read.
  if (size < 0 || left < size) return -1;
  if (size == 1) {
    *codePoint = static_cast<int>(b);
    return pos + 1;
  }
  // Keeps the payload bits of the lead. For E2 82 AC the mask is 0x7F >> 3 = 0x0F and value starts
  // as 2; the continuation bytes make it 0x82 and then 0x20AC.
  unsigned value = b & (0x7F >> size);
  if (size == 2 && value == 0) return -1;  // 0xC0 leads
  if (!readContinuations(data, pos, size - 1, &value)) return -1;
  // Four bytes can carry more than Unicode allows: F4 90 80 80 gives 0x110000. The output is
  // written only after this test, so a refused sequence leaves it untouched.
  if (value > 0x10FFFF) return -1;
  *codePoint = static_cast<int>(value);
  return pos + size;
}

int utf8EncodedSize(int codePoint) {
  // A negative code point turns into a huge unsigned value and ends at 0, the mark for something
  // that cannot be encoded.
  unsigned c = static_cast<unsigned>(codePoint);
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c <= 0xFFFF) return 3;
  if (c <= 0x10FFFF) return 4;
  return 0;
}

int utf8EncodeChar(int codePoint, void* buffer, int bufferSize, int pos) {
  int size = utf8EncodedSize(codePoint);
  // The whole sequence must fit, so a full buffer does not end in half a character.
  if (size == 0 || pos < 0 || bufferSize - pos < size) return pos;
  unsigned c = static_cast<unsigned>(codePoint);
  unsigned char* out = static_cast<unsigned char*>(buffer) + pos;
  // Indexed by sequence length; entry 0 is not reached because size 0 has returned above.
  static const unsigned char kLeads[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
  // Works from the last byte back, six bits at a time, so that c ends as the payload of the lead:
  // 0x20AC gives 0xAC, then 0x82, and the remaining 2 joins 0xE0 to make 0xE2.
  for (int k = size - 1; k > 0; --k) {
    out[k] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    c >>= 6;
  }
  out[0] = static_cast<unsigned char>(kLeads[size] | c);
  return pos + size;
}

int utf8DecodeNextChar(int* codePoint, const void* data, int length, int pos) {
  // A byte that starts no valid character is passed over and the next one tried, so decoding picks
  // up again after damaged input without reporting the gap.
  for (int p = pos < 0 ? 0 : pos; p < length; ++p) {
    int next = utf8DecodeChar(codePoint, data, length, p);
    if (next >= 0) return next;
  }
  return -1;
}

namespace {

enum class BackwardRule {
  kSkipInvalid,  // pass over lead bytes that do not decode, look further back
  kEndsAtPos,    // the first lead byte must start a character that ends exactly at pos
};

// Walks back from pos over continuation bytes; an ASCII byte is a character at once.
int decodeBackwards(int* codePoint, const void* data, int length, int pos, BackwardRule rule) {
  // A pos past the end counts as the end; a pos of 0 or less finds nothing.
  if (pos > length) pos = length;
  for (int j = pos - 1; j >= 0; --j) {
    unsigned b = byteAt(data, j);
    if (isAscii(b)) {
      *codePoint = static_cast<int>(b);
      return j;
    }
    if (isContinuation(b)) continue;
    // Passing pos as the length hides what follows it, so a character that runs on beyond pos is
    // refused: E2 82 AC with pos 2 does not decode.
    int end = utf8DecodeChar(codePoint, data, pos, j);
    // For C3 A9 A9 and pos 3 the character at 0 ends at 2. kEndsAtPos therefore gives -1, while
    // kSkipInvalid accepts it and returns 0.
    if (rule == BackwardRule::kEndsAtPos) return end == pos ? j : -1;
    if (end >= 0) return j;
  }
  return -1;
}

}  // namespace

int utf8DecodePreviousChar(int* codePoint, const void* data, int length, int pos) {
  return decodeBackwards(codePoint, data, length, pos, BackwardRule::kSkipInvalid);
}

int utf8DecodeCharBefore(int* codePoint, const void* data, int length, int pos) {
  return decodeBackwards(codePoint, data, length, pos, BackwardRule::kEndsAtPos);
}

int utf8FindCharStart(const void* data, int length, int pos) {
  int codePoint;
  // The same search as utf8DecodeNextChar, but the result is where the character starts, not where
  // it ends.
  for (int p = pos < 0 ? 0 : pos; p < length; ++p) {
    if (utf8DecodeChar(&codePoint, data, length, p) >= 0) return p;
  }
  return -1;
}

int utf8FindPreviousCharStart(const void* data, int length, int pos) {
  if (pos > length) pos = length;
  int codePoint;
  for (int j = pos - 1; j >= 0; --j) {
    unsigned b = byteAt(data, j);
    if (isAscii(b)) return j;
    // Only a byte with both top bits set can lead a longer sequence, so continuation bytes are
    // skipped without a decode.
    if ((b & 0xC0) == 0xC0 && utf8DecodeChar(&codePoint, data, pos, j) >= 0) return j;
  }
  return -1;
}

int utf8CharOffset(const void* data, int length, int n) {
  int pos = 0;
  int codePoint;
  // Decodes from the start, so the cost grows with n. Invalid bytes add to the offset but not to
  // the count; n of 0 or less gives 0, and running out of characters gives -1.
  for (int k = 0; k < n; ++k) {
    pos = utf8DecodeNextChar(&codePoint, data, length, pos);
    if (pos < 0) return -1;
  }
  return pos;
}

int utf8CharSize(const void* data, int length, int pos) {
  int codePoint;
  int next = utf8DecodeChar(&codePoint, data, length, pos);
  return next < 0 ? -1 : next - pos;
}

int CUTF8CharEncoding::getId() const { return kUTF8EncodingId; }
const char* CUTF8CharEncoding::getName() const { return "UTF-8"; }
int CUTF8CharEncoding::getMaxCharSize() const { return 4; }
int CUTF8CharEncoding::encodeChar(int codePoint, void* buffer, int bufferSize, int pos) const {
  return utf8EncodeChar(codePoint, buffer, bufferSize, pos);
}
int CUTF8CharEncoding::getEncodedSize(int codePoint) const { return utf8EncodedSize(codePoint); }
int CUTF8CharEncoding::getCharSize(const void* data, int length, int pos) const {
  return utf8CharSize(data, length, pos);
}
int CUTF8CharEncoding::getCharOffset(const void* data, int length, int n) const {
  return utf8CharOffset(data, length, n);
}
int CUTF8CharEncoding::findCharStart(const void* data, int length, int pos) const {
  return utf8FindCharStart(data, length, pos);
}
int CUTF8CharEncoding::decodeChar(int* codePoint, const void* data, int length, int pos) const {
  return utf8DecodeChar(codePoint, data, length, pos);
}
int CUTF8CharEncoding::decodeNextChar(int* codePoint, const void* data, int length, int pos) const {
  return utf8DecodeNextChar(codePoint, data, length, pos);
}
int CUTF8CharEncoding::decodeChars(int* codePoints, int max, int* count, const void* data,
                                   int length, int pos, int* starts) const {
  return decodeBlock(*this, codePoints, max, count, data, length, pos, starts);
}

bool CUTF8CharEncoding::canDecodeBackwards() const { return true; }
int CUTF8CharEncoding::findPreviousCharStart(const void* data, int length, int pos) const {
  return utf8FindPreviousCharStart(data, length, pos);
}
int CUTF8CharEncoding::decodeCharBefore(int* codePoint, const void* data, int length,
                                        int pos) const {
  return utf8DecodeCharBefore(codePoint, data, length, pos);
}
int CUTF8CharEncoding::decodePreviousChar(int* codePoint, const void* data, int length,
                                          int pos) const {
  return utf8DecodePreviousChar(codePoint, data, length, pos);
}

static P<ICharEncoding>* createUTF8CharEncoding(P<ICharEncoding>* out) {
  return createEncodingInto<CUTF8CharEncoding>(out);
}

P<ICharEncoding>& getUTF8CharEncoding() {
  static std::atomic<P<ICharEncoding>*> cache{nullptr};
  return registeredEncoding(cache, &createUTF8CharEncoding);
}

}  // namespace vemo

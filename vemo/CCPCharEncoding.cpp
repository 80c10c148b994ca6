/*
 * Converts between characters and bytes by two separate routes: cpCharToWChar decodes one byte at
 * a time, while wctomb encodes and may give several bytes. The position methods therefore never
 * look at the data, as each index inside it is a character start. encodeChar reports failure by
 * returning the position unchanged, decodeChar by returning -1. getCPCharEncoding hands out the
 * registered instance.
 */
#include "vemo/CCPCharEncoding.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CodePage.h"

namespace vemo {

namespace {

// The bytes wctomb writes for the code point in the current locale; 0 when it fails.
int encodeWithLocale(int codePoint, char (&scratch)[MB_LEN_MAX]) {
  // The unsigned comparison also turns away negative values. The limit keeps the cast to a 16-bit
  // wchar_t from cutting a larger code point to a wrong character: 0x10041 would become 0x41.
  if (static_cast<unsigned>(codePoint) > 0xFFFF) return 0;
  if (codePoint == 0) {
    scratch[0] = 0;
    return 1;
  }
  int n = std::wctomb(scratch, static_cast<wchar_t>(codePoint));
  return n > 0 ? n : 0;
}

[[noreturn]] void throwNoBackwards() { throw CMethodNotImplementedError(); }

}  // namespace

int CCPCharEncoding::getId() const { return kCodePageEncodingId; }
const char* CCPCharEncoding::getName() const { return "CodePage"; }
// MB_CUR_MAX follows the current C locale, so the result can change after a call of setlocale.
int CCPCharEncoding::getMaxCharSize() const { return static_cast<int>(MB_CUR_MAX); }

int CCPCharEncoding::getEncodedSize(int codePoint) const {
  char scratch[MB_LEN_MAX];
  return encodeWithLocale(codePoint, scratch);
}

// Encodes through a scratch buffer, so nothing is written unless the whole character
// fits in the room left.
int CCPCharEncoding::encodeChar(int codePoint, void* buffer, int bufferSize, int pos) const {
  if (pos < 0) return pos;
  char scratch[MB_LEN_MAX];
  int n = encodeWithLocale(codePoint, scratch);
  // At pos 9 of a 10-byte buffer a two-byte character has room for only one byte, so 9 comes back
  // and the buffer is untouched.
  if (n == 0 || n > bufferSize - pos) return pos;
  std::memcpy(static_cast<char*>(buffer) + pos, scratch, n);
  return pos + n;
}

int CCPCharEncoding::getCharSize(const void*, int length, int pos) const {
  return pos >= 0 && pos < length ? 1 : -1;
}

int CCPCharEncoding::getCharOffset(const void*, int length, int n) const {
  if (n <= 0) return 0;
  // An n equal to length is accepted as the end offset: with 5 bytes, 5 gives 5 and 6 gives -1.
  return n <= length ? n : -1;
}

int CCPCharEncoding::findCharStart(const void*, int length, int pos) const {
  return pos >= 0 && pos < length ? pos : -1;
}

int CCPCharEncoding::decodeChar(int* codePoint, const void* data, int length, int pos) const {
  if (pos < 0 || pos >= length) return -1;
  *codePoint = cpCharToWChar(static_cast<const unsigned char*>(data)[pos]) & 0xFFFF;
  return pos + 1;
}

int CCPCharEncoding::decodeNextChar(int* codePoint, const void* data, int length, int pos) const {
  return decodeChar(codePoint, data, length, pos);
}

int CCPCharEncoding::decodeChars(int* codePoints, int max, int* count, const void* data, int length,
                                 int pos, int* starts) const {
  return decodeBlock(*this, codePoints, max, count, data, length, pos, starts);
}

bool CCPCharEncoding::canDecodeBackwards() const { return false; }

int CCPCharEncoding::findPreviousCharStart(const void*, int, int) const { throwNoBackwards(); }
int CCPCharEncoding::decodeCharBefore(int*, const void*, int, int) const { throwNoBackwards(); }
int CCPCharEncoding::decodePreviousChar(int*, const void*, int, int) const { throwNoBackwards(); }
int CCPCharEncoding::decodeCharsBackwards(int*, int, int*, const void*, int, int, int*) const {
  throwNoBackwards();
}

static P<ICharEncoding>* createCPCharEncoding(P<ICharEncoding>* out) {
  return createEncodingInto<CCPCharEncoding>(out);
}

P<ICharEncoding>& getCPCharEncoding() {
  static std::atomic<P<ICharEncoding>*> cache{nullptr};
  return registeredEncoding(cache, &createCPCharEncoding);
}

}  // namespace vemo

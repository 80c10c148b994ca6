#pragma once
#include "vemo/CCharEncoding.h"
#include "vemo/P.h"

namespace vemo {

// The C runtime's code page, one byte per character: decoding converts each byte with
// the system's ANSI code page, encoding uses the C runtime's current locale (wctomb)
// and may write several bytes. It cannot decode backwards.
class CCPCharEncoding final : public CCharEncoding {
 public:
  int getId() const override;
  const char* getName() const override;
  int getMaxCharSize() const override;
  int encodeChar(int codePoint, void* buffer, int bufferSize, int pos) const override;
  int getEncodedSize(int codePoint) const override;
  int getCharSize(const void* data, int length, int pos) const override;
  int getCharOffset(const void* data, int length, int n) const override;
  int findCharStart(const void* data, int length, int pos) const override;
  int decodeChar(int* codePoint, const void* data, int length, int pos) const override;
  int decodeNextChar(int* codePoint, const void* data, int length, int pos) const override;
  int decodeChars(int* codePoints, int max, int* count, const void* data, int length, int pos,
                  int* starts) const override;
  bool canDecodeBackwards() const override;
  // The backward operations throw CMethodNotImplementedError.
  int findPreviousCharStart(const void* data, int length, int pos) const override;
  int decodeCharBefore(int* codePoint, const void* data, int length, int pos) const override;
  int decodePreviousChar(int* codePoint, const void* data, int length, int pos) const override;
  int decodeCharsBackwards(int* codePoints, int max, int* count, const void* data, int length,
                           int pos, int* starts) const override;
};

P<ICharEncoding>& getCPCharEncoding();

}  // namespace vemo

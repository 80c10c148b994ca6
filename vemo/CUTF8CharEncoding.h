#pragma once
#include "vemo/CCharEncoding.h"
#include "vemo/P.h"

namespace vemo {

// The UTF-8 coder as free functions (the URI code uses them directly). Lead bytes are
// checked, continuation bytes must be 10xxxxxx; overlong 3-byte forms and surrogate
// code points are accepted, 0xC0 leads and code points above 0x10FFFF are not.
int utf8SequenceLength(int leadByte);
int utf8DecodeChar(int* codePoint, const void* data, int length, int pos);
int utf8EncodeChar(int codePoint, void* buffer, int bufferSize, int pos);
int utf8DecodeNextChar(int* codePoint, const void* data, int length, int pos);
int utf8DecodePreviousChar(int* codePoint, const void* data, int length, int pos);
int utf8DecodeCharBefore(int* codePoint, const void* data, int length, int pos);
int utf8FindCharStart(const void* data, int length, int pos);
int utf8FindPreviousCharStart(const void* data, int length, int pos);
int utf8CharOffset(const void* data, int length, int n);
int utf8CharSize(const void* data, int length, int pos);
int utf8EncodedSize(int codePoint);

class CUTF8CharEncoding final : public CCharEncoding {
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
  int findPreviousCharStart(const void* data, int length, int pos) const override;
  int decodeCharBefore(int* codePoint, const void* data, int length, int pos) const override;
  int decodePreviousChar(int* codePoint, const void* data, int length, int pos) const override;
};

P<ICharEncoding>& getUTF8CharEncoding();

}  // namespace vemo

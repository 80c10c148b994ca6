/*
 * Encodes and decodes UTF-16 in raw buffers, one character or one block at a time. Offsets and
 * sizes are in bytes, while n and the character counts are in code points. The forward decoders
 * return the position to pass to the next call, the backward ones the start of the character they
 * found. The class adds no fields of its own.
 */
#pragma once
#include "vemo/CCharEncoding.h"
#include "vemo/P.h"

namespace vemo {

// UTF-16 in little-endian units; used by both the wchar_t and the byte-buffer classes.
class CUTF16CharEncoding final : public CCharEncoding {
 public:
  int getId() const override;
  const char* getName() const override;
  int getMaxCharSize() const override;
  // Success shows as a result greater than pos.
  int encodeChar(int codePoint, void* buffer, int bufferSize, int pos) const override;
  int getEncodedSize(int codePoint) const override;
  int getCharSize(const void* data, int length, int pos) const override;
  int countChars(const void* data, int length, int pos) const override;
  int getTerminatedSize(const void* data) const override;
  // Gives -1 when fewer than n characters can be decoded.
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

P<ICharEncoding>& getUTF16CharEncoding();

}  // namespace vemo

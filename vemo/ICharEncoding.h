#pragma once
#include "vemo/IBase.h"

namespace vemo {

// A character encoding: how code points are laid out in a byte buffer. Positions are
// byte offsets from the start of the buffer, `length` is the buffer's byte length and
// -1 as a returned position means failure (no character, invalid bytes, the end).
// Encodings are stateless.
class ICharEncoding : public virtual IBase {
 public:
  virtual int getId() const = 0;
  virtual const char* getName() const = 0;
  virtual int getMaxCharSize() const = 0;
  // Writes the code point at pos and returns the position after it; returns pos and
  // writes nothing when the code point cannot be represented or does not fit.
  virtual int encodeChar(int codePoint, void* buffer, int bufferSize, int pos) const = 0;
  // Bytes the code point takes; 0 when it cannot be represented. Code point 0 gives
  // the terminator's size.
  virtual int getEncodedSize(int codePoint) const = 0;
  virtual int getCharSize(const void* data, int length, int pos) const = 0;
  virtual int countChars(const void* data, int length, int pos) const = 0;
  virtual int getTerminatedSize(const void* data) const = 0;
  virtual int getCharOffset(const void* data, int length, int n) const = 0;
  virtual int findCharStart(const void* data, int length, int pos) const = 0;
  // Strict: -1 when the bytes at pos are not a valid character.
  virtual int decodeChar(int* codePoint, const void* data, int length, int pos) const = 0;
  // Skips invalid bytes before the first valid character at or after pos.
  virtual int decodeNextChar(int* codePoint, const void* data, int length, int pos) const = 0;
  virtual bool canDecodeBackwards() const = 0;
  virtual int findPreviousCharStart(const void* data, int length, int pos) const = 0;
  virtual int decodeCharBefore(int* codePoint, const void* data, int length, int pos) const = 0;
  virtual int decodePreviousChar(int* codePoint, const void* data, int length, int pos) const = 0;
  // Block decoders: up to max characters with their start offsets (starts may be null).
  virtual int decodeChars(int* codePoints, int max, int* count, const void* data, int length,
                          int pos, int* starts) const = 0;
  virtual int decodeCharsBackwards(int* codePoints, int max, int* count, const void* data,
                                   int length, int pos, int* starts) const = 0;
};

// Id tags: their bytes in memory order spell the tag.
const int kUTF8EncodingId = 0x38465455;      // "UTF8"
const int kUTF16EncodingId = 0x36314655;     // "UF16"
const int kUTF32EncodingId = 0x32334655;     // "UF32"
const int kCodePageEncodingId = 0x47504443;  // "CDPG"
const int kLatin1EncodingId = 0x3154414C;    // "LAT1"

}  // namespace vemo

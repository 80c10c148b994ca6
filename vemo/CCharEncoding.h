#pragma once
#include <atomic>

#include "vemo/CObject.h"
#include "vemo/ICharEncoding.h"
#include "vemo/P.h"

namespace vemo {

// The bodies that several encodings share: counting over getCharSize/findCharStart,
// the byte terminator and the two block decoders.
class CCharEncoding : public CObject, public ICharEncoding {
 public:
  int countChars(const void* data, int length, int pos) const override;
  int getTerminatedSize(const void* data) const override;
  int decodeCharsBackwards(int* codePoints, int max, int* count, const void* data, int length,
                           int pos, int* starts) const override;

 protected:
  // The forward block decoder over a final encoding's own decodeNextChar, so that the
  // call per character is direct.
  template <class Encoding>
  static int decodeBlock(const Encoding& encoding, int* codePoints, int max, int* count,
                         const void* data, int length, int pos, int* starts) {
    *count = 0;
    while (*count < max) {
      if (starts) starts[*count] = pos;
      int next = encoding.decodeNextChar(&codePoints[*count], data, length, pos);
      if (next < 0) break;
      ++*count;
      pos = next;
    }
    return pos;
  }

  // Where a backward read of units of unitSize bytes starts: units lie at multiples of
  // their size, so the bytes of a last unit that is not whole (or a position inside a
  // unit) are never the end of a character.
  static int backwardStart(int length, int pos, int unitSize) {
    if (pos > length) pos = length;
    return pos < 0 ? pos : pos - pos % unitSize;
  }
};

// The registry's encoding singleton kept in cache, made by creator on first use.
P<ICharEncoding>& registeredEncoding(std::atomic<P<ICharEncoding>*>& cache,
                                     P<ICharEncoding>* (*creator)(P<ICharEncoding>*));

// The body of every encoding's creator: one new object of the class.
template <class Encoding>
P<ICharEncoding>* createEncodingInto(P<ICharEncoding>* out) {
  *out = make<Encoding>();
  return out;
}

}  // namespace vemo

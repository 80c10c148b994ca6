#pragma once
#include "vemo/CObject.h"
#include "vemo/ICharEncoding.h"

namespace vemo {

// The bodies that several encodings share: counting over getCharSize/findCharStart,
// the byte terminator and the two block decoders.
class CCharEncoding : public CObject, public ICharEncoding {
 public:
  int countChars(const void* data, int length, int pos) const override;
  int getTerminatedSize(const void* data) const override;
  int decodeChars(int* codePoints, int max, int* count, const void* data, int length, int pos,
                  int* starts) const override;
  int decodeCharsBackwards(int* codePoints, int max, int* count, const void* data, int length,
                           int pos, int* starts) const override;
};

}  // namespace vemo

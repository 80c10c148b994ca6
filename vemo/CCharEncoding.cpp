/*
 * Supplies shared loops that walk text through the encoding's own per-character operations. They
 * carry a byte position from one character to the next and keep no state.
 */
#include "vemo/CCharEncoding.h"

#include <cstring>

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

int CCharEncoding::countChars(const void* data, int length, int pos) const {
  int count = 0;
  while (pos < length) {
    int size = getCharSize(data, length, pos);
    // A negative size resumes the count at the start findCharStart reports; without another start,
    // or a positive size there, the count so far is returned.
    if (size < 0) {
      pos = findCharStart(data, length, pos);
      if (pos < 0) break;
      size = getCharSize(data, length, pos);
      if (size <= 0) break;
    }
    pos += size;
    ++count;
  }
  return count;
}

int CCharEncoding::getTerminatedSize(const void* data) const {
  return static_cast<int>(std::strlen(static_cast<const char*>(data)));
}

int CCharEncoding::decodeCharsBackwards(int* codePoints, int max, int* count, const void* data,
                                        int length, int pos, int* starts) const {
  *count = 0;
  while (*count < max) {
    int start = decodePreviousChar(&codePoints[*count], data, length, pos);
    if (start < 0) break;
    // Starts run from the last character to the first; the returned position is the earliest
    // decoded start, or pos unchanged when nothing decodes.
    if (starts) starts[*count] = start;
    ++*count;
    pos = start;
  }
  return pos;
}

P<ICharEncoding>& registeredEncoding(std::atomic<P<ICharEncoding>*>& cache,
                                     P<ICharEncoding>* (*creator)(P<ICharEncoding>*)) {
  return cachedRegistryEntry<ICharEncoding>(cache, creator);
}

}  // namespace vemo

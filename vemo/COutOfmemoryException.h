#pragma once
#include <cstdint>

#include "vemo/CException.h"

namespace vemo {

// Memory that could not be allocated. Not a CError. Name "OutOfMemory".
class COutOfmemoryException : public CException {
 public:
  explicit COutOfmemoryException(const String& description = String(null),
                                 int64_t requestedSize = 0);
  COutOfmemoryException(const COutOfmemoryException& other) = default;

  int64_t getRequestedSize() const { return m_requestedSize; }

  static const char kName[];

 private:
  int64_t m_requestedSize;
};

}  // namespace vemo

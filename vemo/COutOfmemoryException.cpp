/*
 * Passes the description, or the CError default for null, to CException and records the requested
 * size without adding it to the text.
 */
#include "vemo/COutOfmemoryException.h"

#include "vemo/CError.h"

namespace vemo {

const char COutOfmemoryException::kName[] = "OutOfMemory";

COutOfmemoryException::COutOfmemoryException(const String& description, int64_t requestedSize)
    : CException(description.isNull() ? String(CError::kDefaultDescription) : description,
                 String(kName)),
      m_requestedSize(requestedSize) {}

}  // namespace vemo

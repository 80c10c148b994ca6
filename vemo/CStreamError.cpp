/*
 * Forwards the description and the URI unchanged to CURIError.
 */
#include "vemo/CStreamError.h"

namespace vemo {

CStreamError::CStreamError(const String& description, const IURI* uri)
    : CURIError(description, uri) {}

}  // namespace vemo

/*
 * Describes a premature stream end, replacing the base's plain text when a URI can be included.
 */
#include "vemo/CEndOfStreamError.h"

namespace vemo {

const char CEndOfStreamError::kDescription[] = "Unexpected end of data stream.";

CEndOfStreamError::CEndOfStreamError(const IURI* uri) : CStreamError(String(kDescription), uri) {
  if (uri) {
    setDescription(String("Unexpected end of data stream (uri: '") + uri->toString() + "').");
  }
}

}  // namespace vemo

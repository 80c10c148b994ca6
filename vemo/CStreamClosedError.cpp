/*
 * Passes one fixed, unlocalized description to CStreamError and gives no URI.
 */
#include "vemo/CStreamClosedError.h"

namespace vemo {

const char CStreamClosedError::kDescription[] = "The stream has been closed.";

CStreamClosedError::CStreamClosedError() : CStreamError(String(kDescription)) {}

}  // namespace vemo

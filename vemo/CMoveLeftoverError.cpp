/*
 * Hands the description and leftover URI to CFileError, then sets its own name.
 */
#include "vemo/CMoveLeftoverError.h"

namespace vemo {

const char CMoveLeftoverError::kName[] = "MoveLeftoverError";

CMoveLeftoverError::CMoveLeftoverError(const String& description, const IURI* leftover)
    : CFileError(description, leftover) {
  setName(String(kName));
}

}  // namespace vemo

#pragma once
#include "vemo/CURIError.h"
#include "vemo/IURI.h"
#include "vemo/String.h"

namespace vemo {

// Base of the stream errors: a URI error with a fixed English text (no localisation).
class CStreamError : public CURIError {
 public:
  explicit CStreamError(const String& description, const IURI* uri = nullptr);
  CStreamError(const CStreamError& other) = default;
};

}  // namespace vemo

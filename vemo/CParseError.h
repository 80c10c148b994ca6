#pragma once
#include "vemo/CError.h"

namespace vemo {

// Text that cannot be parsed. Name "Parse error".
class CParseError : public CError {
 public:
  explicit CParseError(const String& description = String(null));
  CParseError(const CParseError& other) = default;

  static const char kName[];
};

}  // namespace vemo

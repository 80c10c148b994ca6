#pragma once
#include "vemo/CError.h"

namespace vemo {

// A requested object does not exist. Name "Error".
class CNoSuchObjectError : public CError {
 public:
  explicit CNoSuchObjectError(const String& description = String(null));
  CNoSuchObjectError(const CNoSuchObjectError& other) = default;

  static const char kKey[];
  static const char kDefaultText[];
};

}  // namespace vemo

#pragma once
#include "vemo/CException.h"

namespace vemo {

// An error with default texts: a null name becomes "Error", a null description
// "Unspecified error"; empty texts are kept.
class CError : public CException {
 public:
  explicit CError(const String& description = String(null), const String& name = String(null));
  CError(const CError& other) = default;

  static const char kDefaultName[];
  static const char kDefaultDescription[];
};

}  // namespace vemo

#pragma once
#include <typeinfo>

#include "vemo/CInvalidObjectStateError.h"

namespace vemo {

// Raised by an enumeration asked for an element past its end.
class CEndOfEnumError : public CInvalidObjectStateError {
 public:
  explicit CEndOfEnumError(const IBase* object = nullptr, const std::type_info* type = nullptr);
  CEndOfEnumError(const CEndOfEnumError& other) = default;

  static const char kKey[];
  static const char kDefaultText[];
};

}  // namespace vemo

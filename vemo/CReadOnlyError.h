#pragma once
#include "vemo/CError.h"

namespace vemo {

// An object that cannot be changed; the object's description fills "%DESC%". Name
// "Error".
class CReadOnlyError : public CError {
 public:
  explicit CReadOnlyError(const String& objectDescription);
  CReadOnlyError(const CReadOnlyError& other) = default;

  static const char kKey[];
  static const char kDefaultText[];
};

}  // namespace vemo

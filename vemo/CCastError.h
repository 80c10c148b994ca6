#pragma once
#include <typeinfo>

#include "vemo/CObjectError.h"

namespace vemo {

// Raised when an object offers neither the wanted class nor interface. Name "Cast
// error".
class CCastError : public CObjectError {
 public:
  CCastError(const IBase* object, const std::type_info& target);
  CCastError(const CCastError& other) = default;

  static const char kName[];
};

}  // namespace vemo

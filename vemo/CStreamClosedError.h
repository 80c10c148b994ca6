#pragma once
#include "vemo/CStreamError.h"

namespace vemo {

// A data operation on a closed stream: "The stream has been closed.", no URI.
class CStreamClosedError : public CStreamError {
 public:
  CStreamClosedError();
  CStreamClosedError(const CStreamClosedError& other) = default;
  static const char kDescription[];
};

}  // namespace vemo

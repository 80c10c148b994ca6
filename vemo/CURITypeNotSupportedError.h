#pragma once
#include "vemo/CURIError.h"

namespace vemo {

// A URI of a type no file system handles. Name "Error".
class CURITypeNotSupportedError : public CURIError {
 public:
  explicit CURITypeNotSupportedError(const IURI* uri = nullptr);
  CURITypeNotSupportedError(const CURITypeNotSupportedError& other) = default;

  static const char kKey[];
  static const char kDefaultText[];
  static const char kGeneralKey[];
  static const char kGeneralDefaultText[];
};

}  // namespace vemo

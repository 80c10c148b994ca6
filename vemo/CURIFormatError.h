#pragma once
#include "vemo/CURIError.h"

namespace vemo {

// A URI whose text cannot be understood. Name "Error".
class CURIFormatError : public CURIError {
 public:
  explicit CURIFormatError(const IURI* uri = nullptr);
  CURIFormatError(const CURIFormatError& other) = default;

  static const char kKey[];
  static const char kDefaultText[];
  static const char kGeneralKey[];
  static const char kGeneralDefaultText[];
};

}  // namespace vemo

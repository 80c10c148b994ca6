#pragma once
#include "vemo/CError.h"

namespace vemo {

// JSON text that does not follow the grammar. Name "JSONParser Error".
class CJsonParserError : public CError {
 public:
  explicit CJsonParserError(const String& description);
  CJsonParserError(const CJsonParserError& other) = default;

  static const char kName[];
};

}  // namespace vemo

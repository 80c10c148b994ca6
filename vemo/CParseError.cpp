/*
 * Passes the description on to CError under one fixed name.
 */
#include "vemo/CParseError.h"

namespace vemo {

const char CParseError::kName[] = "Parse error";

CParseError::CParseError(const String& description) : CError(description, String(kName)) {}

}  // namespace vemo

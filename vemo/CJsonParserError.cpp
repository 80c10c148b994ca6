/*
 * Passes the caller's description on unchanged, under one fixed error name.
 */
#include "vemo/CJsonParserError.h"

namespace vemo {

const char CJsonParserError::kName[] = "JSONParser Error";

CJsonParserError::CJsonParserError(const String& description)
    : CError(description, String(kName)) {}

}  // namespace vemo

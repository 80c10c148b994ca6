/*
 * Substitutes default texts before the base stores name and description.
 */
#include "vemo/CError.h"

namespace vemo {

const char CError::kDefaultName[] = "Error";
const char CError::kDefaultDescription[] = "Unspecified error";

namespace {
String orDefault(const String& text, const char* fallback) {
  // Tests for null, not emptiness, so a deliberately empty text survives.
  return text.isNull() ? String(fallback) : text;
}
}  // namespace

CError::CError(const String& description, const String& name)
    : CException(orDefault(description, kDefaultDescription), orDefault(name, kDefaultName)) {}

}  // namespace vemo

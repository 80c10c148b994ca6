/*
 * Takes the host's UTF-8 messages into the base error's string type and back out again, and turns
 * wide text into UTF-8 by way of the same type.
 */
#include "host/zebhost/CZebHostError.h"

#include "host/TextConversion.h"

namespace zeb2 {
namespace zebhost {

const char CZebHostError::kName[] = "zebhost";

CZebHostError::CZebHostError(const std::string& description)
    : vemo::CError(vemo::String::fromUTF8(description.c_str()), vemo::String(kName)) {}

std::string CZebHostError::text() const { return host::toUtf8(getDescription()); }

std::string narrow(const std::wstring& text) {
  return host::toUtf8(vemo::String::fromWChar(text.c_str(), static_cast<int>(text.size())));
}

}  // namespace zebhost
}  // namespace zeb2

#pragma once
#include <string>

#include "vemo/String.h"

namespace zeb2 {
namespace host {

// Plain UTF-8 text of a string, for the host's own records and messages.
std::string toUtf8(const vemo::String& text);

}  // namespace host
}  // namespace zeb2

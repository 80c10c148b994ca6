/*
 * Turns the library's strings into UTF-8 std::string values.
 */
#include "host/TextConversion.h"

namespace zeb2 {
namespace host {

std::string toUtf8(const vemo::String& text) {
  // A null string gives an empty one, before any conversion.
  if (text.isNull()) return std::string();
  vemo::String utf8 = vemo::String::toUTF8Z(text);
  return std::string(static_cast<const char*>(utf8.getData()),
                     static_cast<size_t>(utf8.getByteLength()));
}

}  // namespace host
}  // namespace zeb2

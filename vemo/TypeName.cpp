/*
 * Demangles type names through the C++ ABI library, keeping the raw name on failure.
 */
#include "vemo/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>

#include "vemo/String.h"

namespace vemo {

std::string typeNameOfNarrow(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : type.name();
  // The demangler's buffer comes from malloc; name already holds a copy, and free accepts null.
  std::free(demangled);
  return "class " + name;
}

String typeNameOf(const std::type_info& type) {
  return String::fromCodePage(typeNameOfNarrow(type).c_str(), -1);
}

}  // namespace vemo

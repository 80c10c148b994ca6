#pragma once
#include <string>
#include <typeinfo>

namespace vemo {

class String;

// The readable form of a type as the texts of the system show it: "class " and the
// qualified name, such as "class vemo::CObject".
std::string typeNameOfNarrow(const std::type_info& type);
String typeNameOf(const std::type_info& type);

}  // namespace vemo

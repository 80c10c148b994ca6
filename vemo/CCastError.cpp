/*
 * Builds the error of a failed cast, with both type names in its description.
 */
#include "vemo/CCastError.h"

#include "vemo/TypeName.h"

namespace vemo {

const char CCastError::kName[] = "Cast error";

namespace {
String describeCast(const IBase* object, const std::type_info& target) {
  // typeid of a dereferenced null pointer would throw std::bad_typeid, so null gets a word
  // instead.
  String objectType = object ? typeNameOf(typeid(*object)) : String("null");
  return String("Error casting a '") + objectType + "' object to '" + typeNameOf(target) + "'.";
}
}  // namespace

CCastError::CCastError(const IBase* object, const std::type_info& target)
    : CObjectError(object, &target) {
  setName(String(kName));
  setDescription(describeCast(object, target));
}

}  // namespace vemo

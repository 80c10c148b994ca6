/*
 * Supplies default answers; toString goes through the virtual describe, so overriding describe
 * alone changes both texts.
 */
#include "vemo/CObject.h"

#include "vemo/String.h"
#include "vemo/TypeName.h"

namespace vemo {

// Answers true for whatever type is asked and writes neither out-parameter.
bool CObject::supportsInterface(const std::type_info&, IBase**, CastCandidate**) const {
  return true;
}

String CObject::toString() const { return describe(); }

String CObject::describe() const { return typeNameOf(typeid(*this)) + " object"; }

}  // namespace vemo

/*
 * Composes an error text from an object or, failing that, its class. The text is fixed at
 * construction, while describeObject asks the held object again on each call.
 */
#include "vemo/CObjectError.h"

#include "vemo/TypeName.h"

namespace vemo {

const char CObjectError::kName[] = "Object error";

namespace {
const char kUnknownObject[] = "unknown object";
}  // namespace

CObjectError::CObjectError(const IBase* object, const std::type_info* type,
                           const String& description)
    : CError(String(""), String(kName)), m_object(object), m_type(type) {
  // An explicitly given type wins, even over the object's own; with neither object nor type,
  // m_type stays null.
  if (!m_type && object) m_type = &typeid(*object);
  String objectText = describeObject(String(kUnknownObject));
  if (description.isNull()) {
    setDescription(objectText);
  } else {
    setDescription(description.replace(String("%OBJECTDESC%"), objectText));
  }
}

String CObjectError::describeObject(const String& fallback) const {
  if (m_object) return String("object: ") + m_object->toString();
  if (m_type) return String("object class: ") + typeNameOf(*m_type);
  return fallback;
}

String CObjectError::describeObject() const { return describeObject(String("")); }

}  // namespace vemo

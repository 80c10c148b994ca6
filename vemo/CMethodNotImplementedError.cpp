/*
 * Composes a description from the object and the method name; an empty name gets a placeholder
 * there, while m_method keeps what was passed.
 */
#include "vemo/CMethodNotImplementedError.h"

namespace vemo {

CMethodNotImplementedError::CMethodNotImplementedError(const String& method, const IBase* object,
                                                       const std::type_info* type)
    : CObjectError(object, type), m_method(method) {
  String methodText = method.getLength() == 0 ? String("unspecified method.") : method + ".";
  setDescription(String("Method not implemented (") + describeObject() + "): " + methodText);
}

}  // namespace vemo

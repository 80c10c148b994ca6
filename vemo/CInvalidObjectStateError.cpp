/*
 * Wraps the caller's text in a sentence that describes the object; getText() still returns it
 * bare.
 */
#include "vemo/CInvalidObjectStateError.h"

namespace vemo {

CInvalidObjectStateError::CInvalidObjectStateError(const String& text, const IBase* object,
                                                   const std::type_info* type)
    : CObjectError(object, type), m_text(text) {
  // Set in the body because describeObject() needs the base built first.
  setDescription(String("The object is in an invalid state (") + describeObject() + "): " + text +
                 ".");
}

}  // namespace vemo

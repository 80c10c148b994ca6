/*
 * Builds the text of an invalid-argument error from the argument, method and object, and offers a
 * null check that raises it.
 */
#include "vemo/CInvalidArgError.h"

namespace vemo {

namespace {
// Emptiness is tested on the length, so the null string counts as empty.
String orUnspecified(const String& text, const char* unspecified) {
  return text.getLength() == 0 ? String(unspecified) : text;
}
}  // namespace

// The members keep the names as passed; only the description replaces empty ones. Argument "uri"
// and method "copyFile" give "... method 'copyFile' of '...': uri".
CInvalidArgError::CInvalidArgError(const String& argument, const String& method,
                                   const IBase* object, const std::type_info* type)
    : CObjectError(object, type), m_method(method), m_argument(argument) {
  setDescription(String("An invalid argument was passed to method '") +
                 orUnspecified(method, "unspecified method") + "' of '" + describeObject() +
                 "': " + orUnspecified(argument, "unspecified argument"));
}

void requireObject(const void* object, const char* argument, const char* method) {
  if (!object) throw CInvalidArgError(String(argument), String(method));
}

}  // namespace vemo

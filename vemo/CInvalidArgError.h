#pragma once
#include <typeinfo>

#include "vemo/CObjectError.h"

namespace vemo {

// An invalid argument passed to a method; an empty method or argument is named
// "unspecified". Name "Object error".
class CInvalidArgError : public CObjectError {
 public:
  explicit CInvalidArgError(const String& argument = String(null),
                            const String& method = String(null), const IBase* object = nullptr,
                            const std::type_info* type = nullptr);
  CInvalidArgError(const CInvalidArgError& other) = default;

  String getMethod() const { return m_method; }
  String getArgument() const { return m_argument; }

 private:
  String m_method;
  String m_argument;
};

// Raises CInvalidArgError naming the argument and the method when the object is null:
// for the operations that cannot do without it.
void requireObject(const void* object, const char* argument, const char* method);

}  // namespace vemo

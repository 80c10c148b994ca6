#pragma once
#include <typeinfo>

#include "vemo/CObjectError.h"

namespace vemo {

// Raised by operations a class does not offer. Name "Object error".
class CMethodNotImplementedError : public CObjectError {
 public:
  explicit CMethodNotImplementedError(const String& method = String(null),
                                      const IBase* object = nullptr,
                                      const std::type_info* type = nullptr);
  CMethodNotImplementedError(const CMethodNotImplementedError& other) = default;

  String getMethod() const { return m_method; }

 private:
  String m_method;
};

}  // namespace vemo

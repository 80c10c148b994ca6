#pragma once
#include <typeinfo>

#include "vemo/CObjectError.h"

namespace vemo {

// An object asked for something its state does not allow. Name "Object error".
class CInvalidObjectStateError : public CObjectError {
 public:
  explicit CInvalidObjectStateError(const String& text = String(null),
                                    const IBase* object = nullptr,
                                    const std::type_info* type = nullptr);
  CInvalidObjectStateError(const CInvalidObjectStateError& other) = default;

  String getText() const { return m_text; }

 private:
  String m_text;
};

}  // namespace vemo

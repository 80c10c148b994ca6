#pragma once
#include <typeinfo>

#include "vemo/CError.h"
#include "vemo/IBase.h"
#include "vemo/P.h"

namespace vemo {

// An error about an object and/or a class. Without a type the object's dynamic type is
// recorded. A null description gives describeObject("unknown object"); otherwise every
// "%OBJECTDESC%" in it is replaced by that text. Name "Object error".
class CObjectError : public CError {
 public:
  explicit CObjectError(const IBase* object = nullptr, const std::type_info* type = nullptr,
                        const String& description = String(null));
  CObjectError(const CObjectError& other) = default;

  const IBase* getObject() const { return m_object.get(); }
  const std::type_info* getType() const { return m_type; }

  // "object: " + the object's text, else "object class: " + the type's name, else the
  // fallback.
  String describeObject(const String& fallback) const;
  String describeObject() const;

  static const char kName[];

 private:
  PC<IBase> m_object;
  const std::type_info* m_type;
};

}  // namespace vemo

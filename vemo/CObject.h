#pragma once
#include "vemo/CReferencable.h"
#include "vemo/IBase.h"

namespace vemo {

// Base of every implementation class: the reference count plus the one IBase.
class CObject : public CReferencable, public virtual IBase {
 public:
  void addRef() const override { CReferencable::addRef(); }
  void release() const override { CReferencable::release(); }
  bool supportsInterface(const std::type_info& type, IBase** delegate,
                         CastCandidate** candidates) const override;
  String toString() const override;
  // The type name of the dynamic class followed by " object".
  virtual String describe() const;
};

}  // namespace vemo

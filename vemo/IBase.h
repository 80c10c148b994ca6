#pragma once
#include <typeinfo>

namespace vemo {

class String;
class IBase;

// One node of the candidate list an object may return from supportsInterface:
// further objects a cast tries when the object itself is not of the wanted type.
struct CastCandidate {
  IBase* object;
  CastCandidate* next;
};

// Root of every interface of the system; every interface derives from it virtually,
// so an object has exactly one IBase however many interfaces it implements.
class IBase {
 public:
  virtual ~IBase() {}
  virtual void addRef() const = 0;
  virtual void release() const = 0;
  // The query protocol of the casts: false refuses the wanted type; true with a
  // delegate redirects the cast; a candidate list names further objects to try.
  virtual bool supportsInterface(const std::type_info& type, IBase** delegate,
                                 CastCandidate** candidates) const = 0;
  virtual String toString() const = 0;
};

}  // namespace vemo

#pragma once
#include <type_traits>
#include <typeinfo>

#include "vemo/IBase.h"
#include "vemo/P.h"

namespace vemo {

namespace detail {
[[noreturn]] void throwCastError(const IBase* object, const std::type_info& target);

template <class T>
T* castImpl(IBase* object, bool followDelegates) {
  if (!object) return nullptr;
  IBase* delegate = nullptr;
  CastCandidate* candidates = nullptr;
  if (!object->supportsInterface(typeid(T), &delegate, &candidates)) return nullptr;
  if (delegate && followDelegates) return castImpl<T>(delegate, true);
  if (std::is_same<std::remove_cv_t<T>, IBase>::value) return reinterpret_cast<T*>(object);
  if (T* direct = dynamic_cast<T*>(object)) return direct;
  for (CastCandidate* node = candidates; node; node = node->next) {
    if (T* found = castImpl<T>(node->object, false)) return found;
  }
  return nullptr;
}
}  // namespace detail

// The interface T of the object, or null when it offers T neither itself nor through
// its delegate or candidates. Adds no reference.
template <class T>
T* cast(const IBase* object, bool followDelegates = true) {
  return detail::castImpl<std::remove_cv_t<T>>(const_cast<IBase*>(object), followDelegates);
}

template <class T, class U>
T* cast(const P<U>& object, bool followDelegates = true) {
  return cast<T>(static_cast<const IBase*>(object.get()), followDelegates);
}

// Like cast<T>, but an object that does not offer T raises CCastError; null stays null.
template <class T>
T* castOrThrow(const IBase* object) {
  if (!object) return nullptr;
  T* result = cast<T>(object, true);
  if (!result) detail::throwCastError(object, typeid(T));
  return result;
}

template <class T, class U>
T* castOrThrow(const P<U>& object) {
  return castOrThrow<T>(static_cast<const IBase*>(object.get()));
}

}  // namespace vemo

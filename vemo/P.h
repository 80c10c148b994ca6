#pragma once
#include <type_traits>
#include <utility>

#include "vemo/IBase.h"

namespace vemo {

namespace detail {
// Reaches the reference count through the pointee's one (virtual) IBase.
template <class T>
inline void addRefOf(T* p) {
  static_cast<const IBase*>(p)->addRef();
}
template <class T>
inline void releaseOf(T* p) {
  static_cast<const IBase*>(p)->release();
}
}  // namespace detail

struct AdoptTag {};

// Strong smart pointer: holds one reference while not null. PC<T> is the same over a
// const pointee.
template <class T>
class P {
 public:
  typedef T element_type;

  P() : m_p(nullptr) {}
  P(std::nullptr_t) : m_p(nullptr) {}
  P(T* p) : m_p(p) {
    if (m_p) detail::addRefOf(m_p);
  }
  // Takes over a reference the caller already holds (make helpers).
  P(T* p, AdoptTag) : m_p(p) {}
  P(const P& other) : m_p(other.m_p) {
    if (m_p) detail::addRefOf(m_p);
  }
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  P(const P<U>& other) : m_p(other.get()) {
    if (m_p) detail::addRefOf(m_p);
  }
  P(P&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
  // A new object of its own: only pointers to interfaces that name a default class
  // define it (P<IArray>(n) holds a new array growing by n).
  explicit P(int size);
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  P(P<U>&& other)
  noexcept : m_p(other.detach()) {}
  ~P() { reset(); }

  // The new pointee is counted and stored before the old one is released, so a
  // destructor that runs during that release sees this pointer already valid.
  P& operator=(T* p) {
    if (p) detail::addRefOf(p);
    T* old = m_p;
    m_p = p;
    if (old) detail::releaseOf(old);
    return *this;
  }
  P& operator=(const P& other) { return *this = other.m_p; }
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  P& operator=(const P<U>& other) {
    return *this = static_cast<T*>(other.get());
  }
  P& operator=(P&& other) noexcept {
    if (this != &other) {
      T* old = m_p;
      m_p = other.m_p;
      other.m_p = nullptr;
      if (old) detail::releaseOf(old);
    }
    return *this;
  }
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  P& operator=(P<U>&& other) noexcept {
    T* old = m_p;
    m_p = other.detach();
    if (old) detail::releaseOf(old);
    return *this;
  }
  P& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  void reset() {
    T* old = m_p;
    m_p = nullptr;
    if (old) detail::releaseOf(old);
  }
  // Gives up the reference without releasing it.
  T* detach() {
    T* p = m_p;
    m_p = nullptr;
    return p;
  }

  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  operator T*() const { return m_p; }
  bool isNull() const { return m_p == nullptr; }

  // The enumeration over a held container's elements.
  template <class U = T>
  auto getEnum() const -> decltype(std::declval<U&>().getEnum()) {
    return m_p->getEnum();
  }

 private:
  T* m_p;
};

template <class T>
using PC = P<const T>;

// A listener-list entry: weak (no reference, the owner keeps the object alive) or,
// with the strong flag, holding one reference.
template <class T>
class PFrail {
 public:
  PFrail() : m_p(nullptr), m_strong(false) {}
  PFrail(T* p, bool strong) : m_p(p), m_strong(strong && p) {
    if (m_strong) detail::addRefOf(m_p);
  }
  PFrail(const PFrail& other) : m_p(other.m_p), m_strong(other.m_strong) {
    if (m_strong) detail::addRefOf(m_p);
  }
  PFrail& operator=(const PFrail& other) {
    if (this != &other) {
      PFrail copy(other);
      swap(copy);
    }
    return *this;
  }
  ~PFrail() {
    if (m_strong) detail::releaseOf(m_p);
    m_p = nullptr;
  }
  void swap(PFrail& other) {
    std::swap(m_p, other.m_p);
    std::swap(m_strong, other.m_strong);
  }

  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  operator T*() const { return m_p; }
  bool isStrong() const { return m_strong; }

 private:
  T* m_p;
  bool m_strong;
};

// Constructs a new object (count 1) and hands that first reference to the result.
template <class T, class... Args>
P<T> make(Args&&... args) {
  return P<T>(new T(std::forward<Args>(args)...), AdoptTag());
}

}  // namespace vemo

#pragma once
#include <unknwn.h>

namespace vemo {
namespace win32 {

// Holds one reference to a COM interface and releases it, so that no path leaks one.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller was given.
  explicit ComPtr(T* adopted) : m_p(adopted) {}
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : m_p(other.detach()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) reset(other.detach());
    return *this;
  }

  void reset(T* adopted = nullptr) {
    if (m_p) m_p->Release();
    m_p = adopted;
  }
  // Gives the reference to the caller.
  T* detach() {
    T* p = m_p;
    m_p = nullptr;
    return p;
  }
  // Where a call that hands out a reference writes it; releases the one held first.
  T** out() {
    reset();
    return &m_p;
  }
  void** outVoid() { return reinterpret_cast<void**>(out()); }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};

}  // namespace win32
}  // namespace vemo

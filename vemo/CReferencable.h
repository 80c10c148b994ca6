#pragma once
#include <cstdint>

namespace vemo {

// The reference count of an object. New objects start at 1; when the last reference
// goes the count is parked far below zero so that references taken and dropped by the
// destructor never bring it back to zero: the object is deleted exactly once.
class CReferencable {
 public:
  static const int32_t kDeadCount = -1000000;

  CReferencable() : m_refCount(1) {}
  CReferencable(const CReferencable&) : m_refCount(1) {}
  CReferencable& operator=(const CReferencable&) { return *this; }
  virtual ~CReferencable() {}
  virtual void addRef() const;
  virtual void release() const;
  virtual void deleteThis() const;

  int32_t getRefCount() const { return m_refCount; }

 protected:
  // For objects that are recycled rather than deleted when their count reaches 0:
  // the atomic decrement (true while the count stays above 0) and the dead mark.
  bool decrementRefCount() const;
  void markDead() const { m_refCount = kDeadCount; }

 private:
  mutable volatile int32_t m_refCount;
};

}  // namespace vemo

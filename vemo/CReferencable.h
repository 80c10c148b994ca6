#pragma once
#include <cstddef>
#include <cstdint>

#include "vemo/SmallBlocks.h"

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

  // Objects live in the library's small blocks (SmallBlocks.h), without a header: the
  // sized delete gives the size of the object's class back. An object made in place is
  // freed by its own deleteThis, as a string in its own block is.
  static void* operator new(std::size_t size) { return allocateSizedBlock(size); }
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* object, std::size_t size) noexcept {
    freeSizedBlock(object, size);
  }
  static void operator delete(void*, void*) noexcept {}

 protected:
  // For objects that are recycled rather than deleted when their count reaches 0:
  // the atomic decrement (true while the count stays above 0) and the dead mark.
  bool decrementRefCount() const;
  void markDead() const { m_refCount = kDeadCount; }

 private:
  mutable volatile int32_t m_refCount;
};

}  // namespace vemo

/*
 * Counts references atomically; the release that reaches zero marks the object dead, then calls
 * the virtual deleteThis, which subclasses may override.
 */
#include "vemo/CReferencable.h"

#include "vemo/Atomic.h"

namespace vemo {

void CReferencable::addRef() const { atomicIncrement(&m_refCount); }

void CReferencable::release() const {
  if (decrementRefCount()) return;
  markDead();
  deleteThis();
}

bool CReferencable::decrementRefCount() const { return atomicDecrement(&m_refCount); }

void CReferencable::deleteThis() const { delete this; }

}  // namespace vemo

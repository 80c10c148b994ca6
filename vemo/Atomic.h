#pragma once
#include <cstdint>

namespace vemo {

// Locked (full-barrier) operations on a 32-bit word.
inline void atomicIncrement(volatile int32_t* counter) {
  __atomic_add_fetch(counter, 1, __ATOMIC_SEQ_CST);
}

// True while the new value is not zero.
inline bool atomicDecrement(volatile int32_t* counter) {
  return __atomic_sub_fetch(counter, 1, __ATOMIC_SEQ_CST) != 0;
}

// Returns the value before the addition.
inline int32_t atomicExchangeAdd(volatile int32_t* counter, int32_t value) {
  return __atomic_fetch_add(counter, value, __ATOMIC_SEQ_CST);
}

inline void atomicSubtract(volatile int32_t* counter, int32_t value) {
  __atomic_sub_fetch(counter, value, __ATOMIC_SEQ_CST);
}

}  // namespace vemo

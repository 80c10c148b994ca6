#pragma once
// Counts the program's heap allocations through operator new: included by one source of
// a benchmark program, which then reads allocationCount() around the road it measures.
#include <cstdlib>
#include <new>

namespace bench {
inline volatile long g_allocations = 0;
inline long allocationCount() { return g_allocations; }
}  // namespace bench

void* operator new(std::size_t size) {
  ++bench::g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#pragma once
#include <cstddef>

namespace vemo {

// The blocks of the library's objects (strings, variants, streams and the rest). Every
// block comes from the heap, with a small header of its own that holds its size (or
// without one, for a caller that knows the size at the free); a freed block of a small
// size goes into a list for its size, from which the next request of that size takes
// it without a heap call (each of which takes the heap's lock and costs several times as
// much). Each list keeps at most a few tens of kilobytes; the rest goes back to the heap.
void* allocateSmallBlock(std::size_t size);
void freeSmallBlock(void* block) noexcept;
// The same lists for blocks without a header, whose size the caller gives back with
// them: objects, which sized delete frees with the size of their class.
void* allocateSizedBlock(std::size_t size);
void freeSizedBlock(void* block, std::size_t size) noexcept;

// How many freed blocks the list for requests of the size keeps (0 for a size too large
// for any list): for the tests.
std::size_t keptSmallBlocks(std::size_t size);

}  // namespace vemo

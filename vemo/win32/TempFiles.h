#pragma once
#include <cstdint>

namespace vemo {
namespace win32 {

// The next number of the process-wide random number generator, drawn under a lock of
// its own: the generator keeps no lock, and names made on several threads at once must
// not share its state.
uint32_t nextUniqueNameNumber();

}  // namespace win32
}  // namespace vemo

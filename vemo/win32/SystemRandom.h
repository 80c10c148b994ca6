#pragma once
#include <cstdint>

namespace vemo {
namespace win32 {

// 32 random bits from the system's generator (RtlGenRandom), which is seeded afresh in
// every process. Where the system lacks it or it fails, from a generator of this process
// seeded once from the performance counter, the clock and the process and thread ids.
uint32_t drawSystemRandom32();

}  // namespace win32
}  // namespace vemo

/*
 * Takes each number from the system function bound by name and, when that is not found or reports
 * failure, from an atomic counter scrambled by the same mixer that prepares its seed.
 */
#include "vemo/win32/SystemRandom.h"

#include <windows.h>

#include <atomic>

#include "vemo/win32/SystemFunctions.h"

namespace vemo {
namespace win32 {

namespace {

// RtlGenRandom, exported by name as SystemFunction036.
typedef BOOLEAN(WINAPI* GenRandom)(PVOID buffer, ULONG length);

const uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;

uint64_t mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

uint64_t processSeed() {
  LARGE_INTEGER counter = {};
  QueryPerformanceCounter(&counter);
  uint64_t seed = static_cast<uint64_t>(counter.QuadPart);
  seed = mix64(seed ^ (uint64_t(GetCurrentProcessId()) << 32) ^ GetTickCount());
  return mix64(seed ^ GetCurrentThreadId());
}

// A split-mix sequence: each draw takes its own step, from any thread.
uint32_t drawFromProcessGenerator() {
  static std::atomic<uint64_t> state(processSeed());
  // The seed is computed once, at the first draw that gets here. fetch_add returns the value
  // before the step, so the step is added again: the first draw mixes seed + step, the second seed
  // + 2 * step.
  return static_cast<uint32_t>(mix64(state.fetch_add(kGoldenGamma) + kGoldenGamma) >> 32);
}

}  // namespace

uint32_t drawSystemRandom32() {
  static const GenRandom genRandom =
      bindSystemFunction<GenRandom>("advapi32.dll", "SystemFunction036");
  uint32_t value = 0;
  if (genRandom && genRandom(&value, sizeof value)) return value;
  return drawFromProcessGenerator();
}

}  // namespace win32
}  // namespace vemo

#pragma once
#include <chrono>
#include <cstdio>
#include <functional>

namespace bench {

// Best-of-N wall time of a function, in seconds: the minimum filters out the noise of
// a shared machine.
inline double bestSeconds(const std::function<void()>& work, int repeats = 5) {
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed.count() < best) best = elapsed.count();
  }
  return best;
}

// Whether the measured road did the work of its baseline, by a count both give (frames,
// matches); says so on the error output when not. Then the ratio compares two other jobs,
// and a road that stopped part way or gave nothing would look fast.
inline bool didTheSameWork(const char* what, long long measured, long long baseline) {
  if (measured == baseline && baseline > 0) return true;
  std::fprintf(
      stderr, "bench: %s: the road gave %lld where its baseline gave %lld; its time says nothing\n",
      what, measured, baseline);
  return false;
}

// Prints one line: the measured road against its baseline, as a ratio.
inline void printRatio(const char* what, double measured, double baseline) {
  std::printf("%-48s %10.4f s vs baseline %10.4f s  ratio %.3f\n", what, measured, baseline,
              measured / baseline);
}

}  // namespace bench

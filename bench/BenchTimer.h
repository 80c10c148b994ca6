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

// Prints one line: the measured road against its baseline, as a ratio.
inline void printRatio(const char* what, double measured, double baseline) {
  std::printf("%-48s %10.4f s vs baseline %10.4f s  ratio %.3f\n", what, measured, baseline,
              measured / baseline);
}

}  // namespace bench

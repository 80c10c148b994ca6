#pragma once
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchTimer.h"

namespace bench {

// A road of the project and its baseline, timed in turns. Each round runs both a few
// times, alternating, the one that goes first changing from round to round, and gives
// one ratio: the best time of the road over the best time of its baseline in that round.
// The best filters out a run that was interrupted, the turns give both sides the same
// load of a shared machine, and the median of the rounds' ratios leaves out a round
// that met a burst of load on one side.
class InterleavedPair {
 public:
  static const int kDefaultRounds = 15;
  static const int kRunsPerRound = 3;

  InterleavedPair(const char* what, std::function<void()> measured, std::function<void()> baseline)
      : m_what(what), m_measured(std::move(measured)), m_baseline(std::move(baseline)) {}

  // Runs the rounds; the pair may be run again to add rounds.
  InterleavedPair& run(int rounds = kDefaultRounds) {
    for (int round = 0; round < rounds; ++round) {
      const bool measuredFirst = m_ratios.size() % 2 == 0;
      double measured = 1e30;
      double baseline = 1e30;
      for (int turn = 0; turn < kRunsPerRound; ++turn) {
        if (measuredFirst) measured = std::min(measured, bestSeconds(m_measured, 1));
        baseline = std::min(baseline, bestSeconds(m_baseline, 1));
        if (!measuredFirst) measured = std::min(measured, bestSeconds(m_measured, 1));
      }
      m_bestMeasured = std::min(m_bestMeasured, measured);
      m_bestBaseline = std::min(m_bestBaseline, baseline);
      m_ratios.push_back(measured / baseline);
    }
    return *this;
  }

  double medianRatio() const {
    std::vector<double> sorted = m_ratios;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    if (n == 0) return 0;
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }

  // One line: the best times of both sides, the median ratio and the rounds' spread.
  void print() const {
    if (m_ratios.empty()) return;
    const auto spread = std::minmax_element(m_ratios.begin(), m_ratios.end());
    std::printf("%-52s %9.5f s vs baseline %9.5f s  ratio %.3f (rounds %.3f-%.3f)\n", m_what,
                m_bestMeasured, m_bestBaseline, medianRatio(), *spread.first, *spread.second);
  }

 private:
  const char* m_what;
  std::function<void()> m_measured;
  std::function<void()> m_baseline;
  std::vector<double> m_ratios;
  double m_bestMeasured = 1e30;
  double m_bestBaseline = 1e30;
};

// Runs the pair and prints its line.
inline void runAndPrint(const char* what, std::function<void()> measured,
                        std::function<void()> baseline,
                        int rounds = InterleavedPair::kDefaultRounds) {
  InterleavedPair(what, std::move(measured), std::move(baseline)).run(rounds).print();
}

}  // namespace bench

#include "host/zebhost/CSignalMatch.h"

#include <algorithm>
#include <cmath>

namespace zeb2 {
namespace zebhost {

const double SignalMatch::kSilentChannel = 999.0;

namespace {

// Frames correlated per tried lag: enough for a stable peak, few enough to try
// thousands of lags quickly.
const int64_t kWindowFrames = 16384;
// A reference channel this far below the loudest one counts as silent.
const double kSilenceRatio = 1e-6;
// What a perfect match reports instead of an infinite ratio.
const double kMaxSnrDb = 200.0;

double ratioDb(double signal, double noise) {
  if (noise <= 0.0) return kMaxSnrDb;
  return std::min(kMaxSnrDb, 10.0 * std::log10(signal / noise));
}

}  // namespace

SignalMatch CSignalMatch::compare(const std::vector<float>& reference,
                                  const std::vector<float>& test, int channels) const {
  SignalMatch match;
  int64_t referenceFrames = static_cast<int64_t>(reference.size()) / channels;
  int64_t testFrames = static_cast<int64_t>(test.size()) / channels;
  match.lengthDifference = testFrames - referenceFrames;
  match.lag = bestLag(reference, test, channels);
  measureAt(match.lag, reference, test, channels, match);
  return match;
}

int CSignalMatch::bestLag(const std::vector<float>& reference, const std::vector<float>& test,
                          int channels) const {
  int64_t referenceFrames = static_cast<int64_t>(reference.size()) / channels;
  int64_t testFrames = static_cast<int64_t>(test.size()) / channels;
  // The window starts a quarter in, away from the codec's start-up.
  int64_t start = std::max<int64_t>(m_maxLag, referenceFrames / 4);
  int64_t window = std::min(kWindowFrames, referenceFrames - start);
  if (window <= 0) return 0;
  int bestLag = 0;
  double bestScore = -1e300;
  for (int lag = -m_maxLag; lag <= m_maxLag; ++lag) {
    int64_t from = start + lag;
    if (from < 0 || from + window > testFrames) continue;
    double product = 0.0;
    double energy = 0.0;
    const float* r = &reference[static_cast<size_t>(start * channels)];
    const float* t = &test[static_cast<size_t>(from * channels)];
    for (int64_t i = 0; i < window * channels; ++i) {
      product += static_cast<double>(r[i]) * t[i];
      energy += static_cast<double>(t[i]) * t[i];
    }
    double score = energy > 0.0 ? product / std::sqrt(energy) : 0.0;
    // Ties keep the smallest shift.
    if (score > bestScore + 1e-12 ||
        (std::abs(score - bestScore) <= 1e-12 && std::abs(lag) < std::abs(bestLag))) {
      bestScore = score;
      bestLag = lag;
    }
  }
  return bestLag;
}

void CSignalMatch::measureAt(int lag, const std::vector<float>& reference,
                             const std::vector<float>& test, int channels, SignalMatch& match) {
  int64_t referenceFrames = static_cast<int64_t>(reference.size()) / channels;
  int64_t testFrames = static_cast<int64_t>(test.size()) / channels;
  int64_t first = std::max<int64_t>(0, -lag);
  int64_t end = std::min(referenceFrames, testFrames - lag);
  std::vector<double> signal(static_cast<size_t>(channels), 0.0);
  std::vector<double> noise(static_cast<size_t>(channels), 0.0);
  for (int64_t i = first; i < end; ++i) {
    for (int c = 0; c < channels; ++c) {
      double r = reference[static_cast<size_t>(i * channels + c)];
      double t = test[static_cast<size_t>((i + lag) * channels + c)];
      signal[c] += r * r;
      noise[c] += (r - t) * (r - t);
    }
  }
  double totalSignal = 0.0;
  double totalNoise = 0.0;
  double loudest = 0.0;
  for (int c = 0; c < channels; ++c) {
    totalSignal += signal[c];
    totalNoise += noise[c];
    loudest = std::max(loudest, signal[c]);
  }
  match.snrDb = ratioDb(totalSignal, totalNoise);
  match.worstSnrDb = kMaxSnrDb;
  match.channelSnrDb.clear();
  for (int c = 0; c < channels; ++c) {
    if (signal[c] <= loudest * kSilenceRatio) {
      match.channelSnrDb.push_back(SignalMatch::kSilentChannel);
      continue;
    }
    double snr = ratioDb(signal[c], noise[c]);
    match.channelSnrDb.push_back(snr);
    match.worstSnrDb = std::min(match.worstSnrDb, snr);
  }
  if (totalSignal <= 0.0)
    match.snrDb = match.worstSnrDb = totalNoise > 0.0 ? -kMaxSnrDb : kMaxSnrDb;
}

}  // namespace zebhost
}  // namespace zeb2

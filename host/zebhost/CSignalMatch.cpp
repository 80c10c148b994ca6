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

FrameSpan spanOf(const std::vector<float>& samples, int channels) {
  FrameSpan span;
  span.frames = static_cast<int64_t>(samples.size()) / channels;
  span.read = [&samples, channels](int64_t first, int64_t count, std::vector<float>& out) {
    auto from = samples.begin() + static_cast<ptrdiff_t>(first * channels);
    out.assign(from, from + static_cast<ptrdiff_t>(count * channels));
  };
  return span;
}

}  // namespace

SignalMatch CSignalMatch::compare(const std::vector<float>& reference,
                                  const std::vector<float>& test, int channels) const {
  return compare(spanOf(reference, channels), spanOf(test, channels), channels);
}

SignalMatch CSignalMatch::compare(const FrameSpan& reference, const FrameSpan& test,
                                  int channels) const {
  SignalMatch match;
  match.lengthDifference = test.frames - reference.frames;
  match.lag = bestLag(reference, test, channels);
  measureAt(match.lag, reference, test, channels, match);
  return match;
}

int CSignalMatch::bestLag(const FrameSpan& reference, const FrameSpan& test, int channels) const {
  // The window starts a quarter in, away from the codec's start-up.
  int64_t start = std::max<int64_t>(m_maxLag, reference.frames / 4);
  int64_t window = std::min(kWindowFrames, reference.frames - start);
  if (window <= 0) return 0;
  // Only the window and the test frames it can line up with are read.
  int64_t testFirst = std::max<int64_t>(0, start - m_maxLag);
  int64_t testEnd = std::min(test.frames, start + window + m_maxLag);
  if (testEnd <= testFirst) return 0;
  std::vector<float> referenceWindow;
  std::vector<float> testSpan;
  reference.read(start, window, referenceWindow);
  test.read(testFirst, testEnd - testFirst, testSpan);
  int bestLag = 0;
  double bestScore = -1e300;
  for (int lag = -m_maxLag; lag <= m_maxLag; ++lag) {
    int64_t from = start + lag;
    if (from < testFirst || from + window > testEnd) continue;
    double product = 0.0;
    double energy = 0.0;
    const float* r = referenceWindow.data();
    const float* t = &testSpan[static_cast<size_t>((from - testFirst) * channels)];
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

void CSignalMatch::measureAt(int lag, const FrameSpan& reference, const FrameSpan& test,
                             int channels, SignalMatch& match) {
  int64_t first = std::max<int64_t>(0, -lag);
  int64_t end = std::min(reference.frames, test.frames - lag);
  std::vector<double> signal(static_cast<size_t>(channels), 0.0);
  std::vector<double> noise(static_cast<size_t>(channels), 0.0);
  std::vector<float> r;
  std::vector<float> t;
  for (int64_t block = first; block < end; block += kBlockFrames) {
    int64_t count = std::min(kBlockFrames, end - block);
    reference.read(block, count, r);
    test.read(block + lag, count, t);
    for (size_t i = 0; i < r.size(); ++i) {
      size_t c = i % static_cast<size_t>(channels);
      double difference = static_cast<double>(r[i]) - t[i];
      signal[c] += static_cast<double>(r[i]) * r[i];
      noise[c] += difference * difference;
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
  // A test that lines up with no frame of the reference (none at all, or all shifted
  // away) matches nothing of it, rather than all it was compared with.
  if (end <= first && reference.frames > 0) match.snrDb = match.worstSnrDb = -kMaxSnrDb;
}

}  // namespace zebhost
}  // namespace zeb2

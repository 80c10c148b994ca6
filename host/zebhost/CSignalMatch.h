#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace zeb2 {
namespace zebhost {

// How closely a decoded signal follows its reference: the shift that lines them up
// best and the signal-to-noise ratio once they are lined up.
struct SignalMatch {
  int lag = 0;                       // frames: test[i + lag] lines up with reference[i]
  int64_t lengthDifference = 0;      // test frames minus reference frames
  double snrDb = 0.0;                // all channels together
  std::vector<double> channelSnrDb;  // kSilentChannel where the reference is silent
  double worstSnrDb = 0.0;           // of the channels that carry signal

  static const double kSilentChannel;
};

// An interleaved signal read a block at a time: frames [first, first + count) into the
// vector, which the caller's reads never take past the end.
struct FrameSpan {
  int64_t frames = 0;
  std::function<void(int64_t first, int64_t count, std::vector<float>& samples)> read;
};

// Compares interleaved signals of the same channel count, a block at a time, so that
// signals of hours take no more memory than ones of seconds.
class CSignalMatch {
 public:
  explicit CSignalMatch(int maxLag) : m_maxLag(maxLag) {}

  SignalMatch compare(const FrameSpan& reference, const FrameSpan& test, int channels) const;
  SignalMatch compare(const std::vector<float>& reference, const std::vector<float>& test,
                      int channels) const;

  // Frames read at a time while measuring.
  static const int64_t kBlockFrames = 65536;

 private:
  int bestLag(const FrameSpan& reference, const FrameSpan& test, int channels) const;
  static void measureAt(int lag, const FrameSpan& reference, const FrameSpan& test, int channels,
                        SignalMatch& match);

  int m_maxLag;
};

}  // namespace zebhost
}  // namespace zeb2

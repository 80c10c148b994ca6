#pragma once
#include <cstdint>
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

// Compares interleaved signals of the same channel count.
class CSignalMatch {
 public:
  explicit CSignalMatch(int maxLag) : m_maxLag(maxLag) {}

  SignalMatch compare(const std::vector<float>& reference, const std::vector<float>& test,
                      int channels) const;

 private:
  int bestLag(const std::vector<float>& reference, const std::vector<float>& test,
              int channels) const;
  static void measureAt(int lag, const std::vector<float>& reference,
                        const std::vector<float>& test, int channels, SignalMatch& match);

  int m_maxLag;
};

}  // namespace zebhost
}  // namespace zeb2

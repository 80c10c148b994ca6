#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/P.h"

namespace vemo {

// Uniform unsigned 32-bit numbers by the 32-bit Mersenne Twister (MT19937) in its
// reference form, seeded from the millisecond clock when made. Not for secrets. No
// lock: callers that share a generator serialise their calls.
class CMersenneTwisterRandomNumberGenerator : public CObject {
 public:
  static const int kStateSize = 624;
  static const uint32_t kDefaultSeed = 5489;

  CMersenneTwisterRandomNumberGenerator();

  void seed(uint32_t value);
  uint32_t next();

 private:
  // The index that says the state must be twisted before the next draw, and the one
  // of a generator never seeded.
  static const int kTwistDue = kStateSize;
  static const int kUnseeded = kStateSize + 1;

  void twist();

  uint32_t m_state[kStateSize];
  int32_t m_index;
};

// The process-wide generator, made on first use.
P<CMersenneTwisterRandomNumberGenerator>& getRandomNumberGenerator();
P<CMersenneTwisterRandomNumberGenerator>* createRandomNumberGenerator(
    P<CMersenneTwisterRandomNumberGenerator>* out);

}  // namespace vemo

/*
 * Produces the random sequence from an array of 624 words. seed fills the array and marks it as
 * due for a twist; next twists it when the words are used up, then hands them out one by one,
 * tempered. The same seed therefore gives the same sequence.
 */
#include "vemo/CMersenneTwisterRandomNumberGenerator.h"

#include "vemo/CGlobalObjFactory.h"
#include "vemo/ITimeManager.h"

namespace vemo {

namespace {

const int kShiftDistance = 397;
const uint32_t kMatrixA = 0x9908B0DFu;
const uint32_t kUpperMask = 0x80000000u;
const uint32_t kLowerMask = 0x7FFFFFFFu;
const uint32_t kInitMultiplier = 1812433253u;

// Works on a copy: the tempered value must not go back into the state.
uint32_t temper(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

}  // namespace

CMersenneTwisterRandomNumberGenerator::CMersenneTwisterRandomNumberGenerator()
    : m_index(kUnseeded) {
  // The clock's millisecond count, cut to its lower 32 bits.
  seed(static_cast<uint32_t>(getTimeManager()->getTimeMs()));
}

void CMersenneTwisterRandomNumberGenerator::seed(uint32_t value) {
  m_state[0] = value;
  for (int i = 1; i < kStateSize; ++i) {
    const uint32_t previous = m_state[i - 1];
    // Wraps modulo 2^32 by design. Adding i keeps seed 0 from giving only zeros: the state begins
    // 0, 1, 1812433255.
    m_state[i] = kInitMultiplier * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
  }
  m_index = kTwistDue;
}

uint32_t CMersenneTwisterRandomNumberGenerator::next() {
  if (m_index >= kTwistDue) {
    if (m_index == kUnseeded) seed(kDefaultSeed);
    twist();
    m_index = 0;
  }
  return temper(m_state[m_index++]);
}

void CMersenneTwisterRandomNumberGenerator::twist() {
  for (int i = 0; i < kStateSize; ++i) {
    const uint32_t y = (m_state[i] & kUpperMask) | (m_state[(i + 1) % kStateSize] & kLowerMask);
    // Must run upwards and in place: from i = 227 on, the index wraps to words already renewed in
    // this pass, as the algorithm requires.
    m_state[i] = m_state[(i + kShiftDistance) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
  }
}

P<CMersenneTwisterRandomNumberGenerator>* createRandomNumberGenerator(
    P<CMersenneTwisterRandomNumberGenerator>* out) {
  *out = make<CMersenneTwisterRandomNumberGenerator>();
  return out;
}

P<CMersenneTwisterRandomNumberGenerator>& getRandomNumberGenerator() {
  static char tag = 0;
  P<CGlobalObjFactory> registry = getGlobalObjFactory();
  return *registry->getOrCreate<CMersenneTwisterRandomNumberGenerator>(
      &tag, &createRandomNumberGenerator);
}

}  // namespace vemo

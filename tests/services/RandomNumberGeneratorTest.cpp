/*
 * Checks a Mersenne Twister generator against known values and against std::mt19937. Most tests
 * give it a fixed seed, so their draws are the same on each run; one leaves the seeding to the
 * constructor and compares with the clock. The generator carries its state from draw to draw, so a
 * test that compares sequences has to seed first and count its draws exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "vemo/CMersenneTwisterRandomNumberGenerator.h"
#include "vemo/ITimeManager.h"
#include "vemo/P.h"

using namespace vemo;

namespace {

P<CMersenneTwisterRandomNumberGenerator> seeded(uint32_t seed) {
  P<CMersenneTwisterRandomNumberGenerator> generator =
      make<CMersenneTwisterRandomNumberGenerator>();
  // A new generator has already seeded itself from the clock; this call replaces that state with a
  // reproducible one.
  generator->seed(seed);
  return generator;
}

TEST(RandomNumberGeneratorTest, FirstValuesOfThePublishedAlgorithm) {
  struct Case {
    uint32_t seed;
    uint32_t first;
  } const cases[] = {
      {5489u, 3499211612u},  // the default seed
      {0u, 2357136044u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.first, seeded(c.seed)->next()) << "seed " << c.seed;
  }
}

// The C++ standard names this value as the 10000th output of a default-constructed std::mt19937,
// which makes it a check of many draws with one number.
TEST(RandomNumberGeneratorTest, TenThousandthValueOfTheDefaultSeed) {
  P<CMersenneTwisterRandomNumberGenerator> generator = seeded(5489u);
  uint32_t value = 0;
  for (int i = 0; i < 10000; ++i) value = generator->next();
  EXPECT_EQ(4123659995u, value);
}

// Three full twists of the state, so the draws past 624 and 1248 are covered.
TEST(RandomNumberGeneratorTest, SequencesMatchTheStandardLibrarysGenerator) {
  // The seeds include zero, the top bit alone and all bits set, where signed or wider arithmetic
  // in the seeding would show.
  const uint32_t seeds[] = {0u, 1u, 5489u, 0x80000000u, 0xFFFFFFFFu};
  for (uint32_t seed : seeds) {
    P<CMersenneTwisterRandomNumberGenerator> generator = seeded(seed);
    std::mt19937 reference(seed);
    // The state has 624 words and is renewed after that many draws; 3 * 624 + 5 = 1877 draws also
    // reach into the block after the third.
    for (int i = 0; i < 3 * 624 + 5; ++i) {
      ASSERT_EQ(reference(), generator->next()) << "seed " << seed << ", draw " << i;
    }
  }
}

// The values spread evenly over all 32 bits, and so do the numbers below 100000 made
// from them for unique names ((value >> 1) % 100000).
TEST(RandomNumberGeneratorTest, ValuesCoverTheWholeRangeEvenly) {
  P<CMersenneTwisterRandomNumberGenerator> generator = seeded(20240601u);
  // The 16 groups expect 10000 values each and may differ by 500; the 10 groups expect 16000 and
  // may differ by 800. The seed is fixed, so the outcome does not vary between runs.
  const int draws = 160000;
  int byTopBits[16] = {}, byNameNumber[10] = {};
  for (int i = 0; i < draws; ++i) {
    const uint32_t value = generator->next();
    ++byTopBits[value >> 28];
    // Shifting out the lowest bit leaves 31 bits, which fit a signed int.
    const int nameNumber = static_cast<int>((value >> 1) % 100000);
    ASSERT_LT(nameNumber, 100000);
    ++byNameNumber[nameNumber / 10000];
  }
  for (int n : byTopBits) EXPECT_NEAR(draws / 16, n, draws / 16 / 20);
  for (int n : byNameNumber) EXPECT_NEAR(draws / 10, n, draws / 10 / 20);
}

TEST(RandomNumberGeneratorTest, ReseedingStartsTheSequenceAgain) {
  P<CMersenneTwisterRandomNumberGenerator> generator = seeded(42u);
  const uint32_t first = generator->next();
  // With the first draw this makes 701, past the first renewal at 624. Reseeding must therefore
  // reset the position in the state as well as its words.
  for (int i = 0; i < 700; ++i) generator->next();
  generator->seed(42u);
  EXPECT_EQ(first, generator->next());
}

// The clock counts far more than 32 bits of milliseconds; the seed is their lower half.
TEST(RandomNumberGeneratorTest, ANewGeneratorIsSeededFromTheLowerBitsOfTheClock) {
  // The clock is read on both sides of the construction, so the millisecond used as the seed lies
  // between the two values.
  const int64_t before = getTimeManager()->getTimeMs();
  P<CMersenneTwisterRandomNumberGenerator> generator =
      make<CMersenneTwisterRandomNumberGenerator>();
  const int64_t after = getTimeManager()->getTimeMs();
  // Only a clock beyond 32 bits makes the cut to the lower half matter.
  ASSERT_GT(before, int64_t(0xFFFFFFFF));
  const uint32_t first = generator->next();
  bool matched = false;
  // The exact millisecond is unknown, so each one in the interval is tried until the reference
  // generator gives the same first value.
  for (int64_t ms = before; ms <= after && !matched; ++ms) {
    matched = std::mt19937(static_cast<uint32_t>(ms))() == first;
  }
  EXPECT_TRUE(matched) << "no millisecond in [" << before << ", " << after << "] gives " << first;
}

TEST(RandomNumberGeneratorTest, TheProcessWideGeneratorIsOneObject) {
  CMersenneTwisterRandomNumberGenerator* shared = getRandomNumberGenerator().get();
  ASSERT_NE(nullptr, shared);
  EXPECT_EQ(shared, getRandomNumberGenerator().get());
}

}  // namespace

/*
 * Builds a CFileTimes from three times and reads them back through the IFileTimes interface, one
 * table row at a time.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "vemo/CFileTimes.h"
#include "vemo/P.h"

using namespace vemo;

namespace {

struct TimesCase {
  const char* what;
  int64_t creation;
  int64_t lastAccess;
  int64_t lastWrite;
};

// Distinct values in a row expose two swapped times, which equal ones would hide; the extremes
// would expose a narrower type or a reserved value.
const TimesCase kTimesCases[] = {
    {"three different times keep their order", 1, 2, 3},
    {"zero is the first moment of 1900", 0, 0, 0},
    {"times before 1900 are negative", -9435484800000LL, -1, -2208988800000LL},
    {"the extremes of the unit", INT64_MIN, INT64_MAX, -1},
};

TEST(FileTimesTest, GettersReturnTheConstructorValuesInOrder) {
  for (const TimesCase& c : kTimesCases) {
    SCOPED_TRACE(c.what);
    P<IFileTimes> times = make<CFileTimes>(c.creation, c.lastAccess, c.lastWrite);
    EXPECT_EQ(times->getCreationTime(), c.creation);
    EXPECT_EQ(times->getLastAccessTime(), c.lastAccess);
    EXPECT_EQ(times->getLastWriteTime(), c.lastWrite);
  }
}

}  // namespace

#include <gtest/gtest.h>

#include "vemo/UnicodeCharTables.h"

namespace {

// The module builds the case tables at load; the test program does it once up front.
class UnicodeTablesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { vemo::initUnicodeCharTables(); }
};

const ::testing::Environment* const kUnicodeTables =
    ::testing::AddGlobalTestEnvironment(new UnicodeTablesEnvironment());

}  // namespace

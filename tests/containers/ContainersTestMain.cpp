#include <gtest/gtest.h>

#include "vemo/UnicodeCharTables.h"

namespace {

// Case-insensitive value lists need the case tables, which the module builds at load.
class CaseTablesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { vemo::initUnicodeCharTables(); }
};

const ::testing::Environment* const kCaseTables =
    ::testing::AddGlobalTestEnvironment(new CaseTablesEnvironment());

}  // namespace

#pragma once
#include <gtest/gtest.h>

#include "vemo/UnicodeCharTables.h"

namespace testsupport {

// The module builds the Unicode case tables at load; a test program that compares
// text ignoring case includes this header to build them once before its tests.
class UnicodeTablesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { vemo::initUnicodeCharTables(); }
};

// One registration per program, however many files include this header.
inline const ::testing::Environment* const kUnicodeTablesEnvironment =
    ::testing::AddGlobalTestEnvironment(new UnicodeTablesEnvironment());

}  // namespace testsupport

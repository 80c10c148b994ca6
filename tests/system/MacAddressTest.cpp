/*
 * Checks that a MAC address is written as upper-case pairs with dashes, whether it was built from
 * six bytes or parsed from text. Parsing takes place in the constructor, so a text it refuses
 * shows as an exception and no object comes into being.
 */
#include <gtest/gtest.h>

#include "SystemTestSupport.h"
#include "vemo/CException.h"
#include "vemo/CMacAddress.h"

using namespace vemo;
using systemtest::text;

TEST(MacAddress, BytesGiveUpperCasePairsJoinedByDashes) {
  const uint8_t bytes[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  CMacAddress address(bytes);
  EXPECT_EQ(text(address.toString()), "00-1A-2B-3C-4D-5E");
  // Covers bytes with the top bit set, which must not turn negative, and 0x01, which needs its
  // leading zero.
  const uint8_t high[6] = {0xFF, 0xFE, 0x80, 0x7F, 0x01, 0x10};
  EXPECT_EQ(text(CMacAddress(high).toString()), "FF-FE-80-7F-01-10");
}

TEST(MacAddress, ParsesTheThreeForms) {
  struct Case {
    const char* what;
    const char* input;
    const char* expected;
  } cases[] = {
      {"colons, lower case", "00:1a:2b:3c:4d:5e", "00-1A-2B-3C-4D-5E"},
      {"dashes, upper case", "00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5E"},
      {"bare pairs", "001a2b3c4d5e", "00-1A-2B-3C-4D-5E"},
      {"mixed case digits", "fF-Ee-dD-cC-bB-aA", "FF-EE-DD-CC-BB-AA"},
      {"bare, all digits", "012345678901", "01-23-45-67-89-01"},
  };
  for (const Case& c : cases) {
    CMacAddress address{String(c.input)};
    EXPECT_EQ(text(address.toString()), c.expected) << c.what;
  }
}

TEST(MacAddress, RefusedTextsNameTheText) {
  struct Case {
    const char* what;
    const char* input;
  } cases[] = {
      {"14 characters", "00-1A-2B-3C-4D"},
      {"a piece of five characters", "00-1A-2B:3C-4D-5E"},
      {"no hexadecimal digit", "00-1A-2B-3C-4D-5G"},
      {"17 characters without a separator", "001A2B3C4D5E00000"},
      {"dashes win over colons", "00:1A:2B:3C:4D-5E"},
      {"an empty piece", "00--1A-2B-3C-4D-5"},
      {"separator at the end", "00-1A-2B-3C-4D-5-"},
      {"bare pairs with a letter out of range", "001a2b3c4d5z"},
      {"bare pairs with a blank", "001a2b3c4d 5"},
      {"empty", ""},
      {"13 characters", "001a2b3c4d5e0"},
  };
  for (const Case& c : cases) {
    try {
      CMacAddress address{String(c.input)};
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const CException& e) {
      // The message repeats the input unchanged, and the exception carries no name.
      EXPECT_EQ(text(e.getDescription()),
                std::string("Could not parse mac address '") + c.input + "'")
          << c.what;
      EXPECT_TRUE(e.getName().isNull()) << c.what;
    }
  }
}

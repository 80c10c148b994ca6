/*
 * Checks the order in which a localizer looks for a text: its own entries by exact key, then the
 * fallback localizer, then the default of the caller. The first test runs as one sequence on the
 * same localizer, so its steps cannot be reordered.
 */
#include <gtest/gtest.h>

#include "vemo/CStringLocalizer.h"

using namespace vemo;

TEST(StringLocalizer, LooksUpExactKeysThenTheFallbackThenTheDefault) {
  P<CStringLocalizer> localizer = make<CStringLocalizer>();
  EXPECT_EQ(String("y"), localizer->localize(String("a"), String("y"))) << "fresh: default";
  localizer->setText(String("a"), String("x"));
  EXPECT_EQ(String("x"), localizer->localize(String("a"), String("y")));
  EXPECT_EQ(String("y"), localizer->localize(String("A"), String("y"))) << "case-sensitive";
  // An empty text is an entry like any other, so the default "d" must not replace it.
  localizer->setText(String("empty"), String(""));
  EXPECT_EQ(String(""), localizer->localize(String("empty"), String("d")));

  P<CStringLocalizer> fallback = make<CStringLocalizer>();
  fallback->setText(String("b"), String("from fallback"));
  localizer->setFallback(fallback);
  EXPECT_EQ(String("from fallback"), localizer->localize(String("b"), String("d")));
  EXPECT_EQ(String("d"), localizer->localize(String("c"), String("d")))
      << "the fallback receives the caller's default";

  localizer->clear();
  EXPECT_EQ(String("y"), localizer->localize(String("a"), String("y"))) << "cleared";
  EXPECT_EQ(String("from fallback"), localizer->localize(String("b"), String("d")))
      << "clear keeps the fallback";
  // Null takes the fallback away, and "b" ends at the default again.
  localizer->setFallback(nullptr);
  EXPECT_EQ(String("d"), localizer->localize(String("b"), String("d")));
}

TEST(StringLocalizer, KeysMatchWhateverTheirEncoding) {
  P<CStringLocalizer> localizer = make<CStringLocalizer>();
  // Stored under a wide key and asked for with a narrow one: keys have to match by their
  // characters, not their bytes.
  localizer->setText(String(L"vemo.key"), String("text"));
  EXPECT_EQ(String("text"), localizer->localize(String("vemo.key"), String("d")));
}

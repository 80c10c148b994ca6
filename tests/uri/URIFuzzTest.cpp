/*
 * Drives CURI with 3000 generated texts and checks properties that must hold for whatever was
 * parsed, since exact results are unknown. Even rounds use random characters and odd rounds use an
 * edited seed. Each text is parsed, checked, printed and parsed again, then resolved and
 * relativized against a fixed base in both directions. Calls whose results are not compared are
 * there to show that they return normally.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "UriTestSupport.h"
#include "vemo/CParseError.h"
#include "vemo/CURI.h"
#include "vemo/IEnum.h"

using namespace vemo;
using uritest::text;

namespace {

// Characters that matter to the parser, some plain ones, non-ASCII, a NUL and lone
// surrogates.
const wchar_t kAlphabet[] = {L':', L'/', L'?',   L'#',   L'@', L'[',   L']',  L'%',  L'.',
                             L'-', L'_', L'~',   L'!',   L'$', L'&',   L'\'', L'(',  L')',
                             L'*', L'+', L',',   L';',   L'=', L'a',   L'A',  L'f',  L'F',
                             L'z', L'0', L'2',   L'9',   L' ', L'"',   L'<',  L'\\', L'^',
                             L'{', L'|', 0x00E9, 0x20AC, 0,    0xD800, 0xDC00};

const char* const kSeeds[] = {
    "http://a/b/c/d;p?q",
    "file:///C:/dir/a.txt",
    "x://u:p@[::1]:80/a/../b?c=d&e#f",
    "urn:a:b",
    "//h/p",
    "../../g",
    "?q#f",
    "file://server/share/x%20y",
    "%C3%A9%E9%25%2",
};

std::wstring randomText(std::mt19937& random) {
  std::uniform_int_distribution<int> length(0, 24);
  // The distribution includes both bounds, so the upper one is the last index and not the element
  // count.
  std::uniform_int_distribution<int> pick(0, sizeof(kAlphabet) / sizeof(kAlphabet[0]) - 1);
  std::wstring s;
  for (int i = length(random); i > 0; --i) s += kAlphabet[pick(random)];
  return s;
}

std::wstring widen(const char* s) { return std::wstring(s, s + strlen(s)); }

// A seed with a few characters replaced, inserted or removed.
std::wstring mutated(std::mt19937& random) {
  std::uniform_int_distribution<int> seed(0, sizeof(kSeeds) / sizeof(kSeeds[0]) - 1);
  std::wstring s = widen(kSeeds[seed(random)]);
  std::uniform_int_distribution<int> edits(1, 4);
  std::uniform_int_distribution<int> pick(0, sizeof(kAlphabet) / sizeof(kAlphabet[0]) - 1);
  for (int i = edits(random); i > 0; --i) {
    // The position may equal the length. An insertion there appends, while replacing and erasing
    // need an existing character and are skipped. The distribution is built anew in each pass
    // because an edit can change the length.
    size_t at = std::uniform_int_distribution<size_t>(0, s.size())(random);
    switch (random() % 3) {
      case 0:
        s.insert(at, 1, kAlphabet[pick(random)]);
        break;
      case 1:
        if (at < s.size()) s[at] = kAlphabet[pick(random)];
        break;
      default:
        if (at < s.size()) s.erase(at, 1);
        break;
    }
  }
  return s;
}

String toString(const std::wstring& s) {
  // The length is passed explicitly because the alphabet contains a NUL, which would otherwise
  // look like the end of the text.
  return String::fromWChar(s.c_str(), static_cast<int>(s.size()));
}

// The invariants every URI keeps, whatever text it came from.
void expectInvariants(const IURI& uri) {
  // The raw and the decoded form of a component must be absent together; an empty component is
  // present in both.
  EXPECT_EQ(uri.getRawPath().isNull(), uri.getPath().isNull());
  EXPECT_EQ(uri.getRawQuery().isNull(), uri.getQuery().isNull());
  EXPECT_EQ(uri.getRawFragment().isNull(), uri.getFragment().isNull());
  EXPECT_EQ(uri.getRawUserInfo().isNull(), uri.getUserInfo().isNull());
  EXPECT_EQ(uri.getRawAuthority().isNull(), uri.getAuthority().isNull());
  // Checked in this direction only, since a port text beyond 32 bits also reports -1.
  if (!uri.hasPort()) {
    EXPECT_EQ(uri.getPort(), -1);
  }
  EXPECT_EQ(uri.isRelative(), !uri.hasScheme());
  // Only a URI with a scheme can be opaque.
  if (uri.isRelative()) {
    EXPECT_TRUE(uri.isHierarchical());
  }
}

void exercise(const std::wstring& input, const CURI& other) {
  SCOPED_TRACE(text(toString(input)));
  CURI uri{toString(input)};
  expectInvariants(uri);
  String once = uri.toString();
  // The text form of a parsed URI parses back to the same text.
  EXPECT_EQ(text(CURI(once).toString()), text(once));
  uri.toASCIIString();
  try {
    uri.getFolderURI();
    uri.getParentURI();
  } catch (const CParseError&) {
    // A port too large for a number cannot be built again from components.
  }
  P<IEnum> names = uri.getQueryParameterNames();
  while (names->hasNext()) {
    P<IBase> name;
    names->next(name);
  }
  uri.getQueryParameter(String("a"));

  // Both operations change the object in place, so each starts from its own copy and uri stays as
  // parsed.
  CURI resolved(uri);
  resolved.resolve(other);
  expectInvariants(resolved);
  resolved.toString();
  CURI relative(uri);
  relative.relativize(other);
  expectInvariants(relative);
  relative.toString();
  // The roles are swapped here, which makes the generated text the base that a well-formed URI is
  // worked against.
  CURI reverse(other);
  reverse.relativize(uri);
  reverse.resolve(uri);
  reverse.toString();
}

TEST(URIFuzzTest, GeneratedAndMutatedTextsNeverBreakTheParser) {
  // The constant seed makes a failure repeatable with the same standard library; the distributions
  // may yield other values with another one.
  std::mt19937 random(20260101);
  const CURI bases[] = {CURI(String("http://a/b/c/d;p?q")), CURI(String("file:///C:/dir/")),
                        CURI(String("x:opaque")), CURI(String("rel/path"))};
  for (int i = 0; i < 3000; ++i) {
    std::wstring input = (i % 2 == 0) ? randomText(random) : mutated(random);
    // The index has the same parity as i, so random texts meet the first and third base and
    // mutated seeds the second and fourth.
    exercise(input, bases[i % 4]);
    // Stops at the first bad input, so the log shows the trace of one text and not thousands.
    if (HasFailure()) break;
  }
}

}  // namespace

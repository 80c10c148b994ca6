// Case-insensitive search and hashing over a large text: the string classes, which
// decode code points in blocks through their encoding, against a plain std::u16string.
#include <algorithm>
#include <cstdio>
#include <string>

#include "BenchTimer.h"
#include "vemo/String.h"
#include "vemo/UnicodeCharTables.h"

namespace {
const int kTextLength = 1 << 20;
const int kRounds = 5;

std::u16string makeText() {
  std::u16string text;
  text.reserve(kTextLength + 16);
  const char16_t words[] = u"Lorem ipsum dolor sit amet, consectetur adipiscing elit ";
  while (static_cast<int>(text.size()) < kTextLength) text += words;
  text += u"NEEDLE in the haystack";
  return text;
}

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

void keep(int value) { asm volatile("" : : "r"(value) : "memory"); }

int baselineFind(const std::u16string& text, const std::u16string& pattern) {
  auto it = std::search(text.begin(), text.end(), pattern.begin(), pattern.end(),
                        [](char16_t a, char16_t b) { return asciiLower(a) == asciiLower(b); });
  return static_cast<int>(it - text.begin());
}

int baselineHash(const std::u16string& text) {
  unsigned h = 0;
  for (char16_t c : text) h = (c ^ (h >> 2) ^ (h << 3)) & 0x7FFFFFFFu;
  return static_cast<int>(h);
}
}  // namespace

int main() {
  vemo::initUnicodeCharTables();
  std::u16string plain = makeText();
  vemo::String wide = vemo::String::fromWChar(reinterpret_cast<const wchar_t*>(plain.c_str()), -1);
  vemo::String utf8 = vemo::String::toUTF8Z(wide);
  const std::u16string plainPattern = u"needle";

  double baseline = bench::bestSeconds([&] {
    for (int i = 0; i < kRounds; ++i) keep(baselineFind(plain, plainPattern));
  });
  double ours = bench::bestSeconds([&] {
    for (int i = 0; i < kRounds; ++i) keep(wide->findIgnoreCase("needle", 0).charIndex);
  });
  bench::printRatio("findIgnoreCase, UTF-16 string vs u16string", ours, baseline);
  ours = bench::bestSeconds([&] {
    for (int i = 0; i < kRounds; ++i) keep(utf8->findIgnoreCase("needle", 0).charIndex);
  });
  bench::printRatio("findIgnoreCase, UTF-8 string vs u16string", ours, baseline);

  // One accented letter at the start: the search folds every character by the tables.
  std::u16string accented = plain;
  accented[0] = u'\u00C9';
  const vemo::String accentedWide =
      vemo::String::fromWChar(reinterpret_cast<const wchar_t*>(accented.c_str()), -1);
  const double accentedBaseline = bench::bestSeconds([&] {
    for (int i = 0; i < kRounds; ++i) keep(baselineFind(accented, plainPattern));
  });
  ours = bench::bestSeconds([&] {
    for (int i = 0; i < kRounds; ++i) keep(accentedWide->findIgnoreCase("needle", 0).charIndex);
  });
  bench::printRatio("findIgnoreCase, text beyond ASCII vs u16string", ours, accentedBaseline);

  baseline = bench::bestSeconds([&] {
    for (int i = 0; i < kRounds; ++i) keep(baselineHash(plain));
  });
  ours = bench::bestSeconds([&] {
    for (int i = 0; i < kRounds; ++i) keep(wide.hashCode());
  });
  bench::printRatio("hashCode, UTF-16 string vs u16string", ours, baseline);
  return 0;
}

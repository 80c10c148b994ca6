// Case-insensitive search and hashing over a large text: the string classes, which
// decode code points in blocks through their encoding, against a plain std::u16string
// searched by std::search with an ASCII fold. The searches find a match at the start,
// in the middle and at the end of the text, and every match in turn.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "InterleavedPair.h"
#include "vemo/String.h"
#include "vemo/UnicodeCharTables.h"

namespace {
const int kTextLength = 1 << 20;
const int kMatchEvery = 4096;  // for the text that holds a match in every stretch
const char kPattern[] = "needle";
const std::u16string kPlainPattern = u"needle";
const std::u16string kPlaced = u"NEEDLE";

// About kTextLength units of prose, with the pattern in capitals at the given places.
std::u16string makeText(const std::vector<int>& places) {
  std::u16string text;
  text.reserve(kTextLength + 64);
  const char16_t words[] = u"Lorem ipsum dolor sit amet, consectetur adipiscing elit ";
  while (static_cast<int>(text.size()) < kTextLength) text += words;
  for (int at : places) {
    if (at < 0) {
      text += kPlaced + u" in the haystack";
    } else {
      text.replace(static_cast<size_t>(at), kPlaced.size(), kPlaced);
    }
  }
  return text;
}

vemo::String wideOf(const std::u16string& text) {
  return vemo::String::fromWChar(reinterpret_cast<const wchar_t*>(text.c_str()), -1);
}

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

void keep(int value) { asm volatile("" : : "r"(value) : "memory"); }

// A function object, so that std::search inlines the comparison.
struct SameIgnoringASCIICase {
  bool operator()(char16_t a, char16_t b) const { return asciiLower(a) == asciiLower(b); }
};

int baselineFind(const std::u16string& text, size_t from = 0) {
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                        kPlainPattern.begin(), kPlainPattern.end(), SameIgnoringASCIICase());
  return it == text.end() ? -1 : static_cast<int>(it - text.begin());
}

int baselineFindAll(const std::u16string& text) {
  int count = 0;
  for (int at = baselineFind(text); at != -1; at = baselineFind(text, at + 1)) ++count;
  return count;
}

int findAll(const vemo::String& text) {
  int count = 0;
  for (vemo::StringPos at = text->findIgnoreCase(kPattern, 0); !at.isNotFound();
       at = text->findIgnoreCase(kPattern, text->movePosition(at, 1))) {
    ++count;
  }
  return count;
}

int baselineHash(const std::u16string& text) {
  unsigned h = 0;
  for (char16_t c : text) h = (c ^ (h >> 2) ^ (h << 3)) & 0x7FFFFFFFu;
  return static_cast<int>(h);
}

// One search repeated: the string against the u16string holding the same text.
void searchRow(const char* what, const vemo::String& text, const std::u16string& plain,
               int repeats) {
  bench::runAndPrint(
      what,
      [&] {
        for (int i = 0; i < repeats; ++i) keep(text->findIgnoreCase(kPattern, 0).charIndex);
      },
      [&] {
        for (int i = 0; i < repeats; ++i) keep(baselineFind(plain));
      });
}
}  // namespace

int main() {
  vemo::initUnicodeCharTables();
  const std::u16string atEnd = makeText({-1});
  const std::u16string atStart = makeText({0});
  const std::u16string inMiddle = makeText({kTextLength / 2});
  std::vector<int> everyStretch;
  for (int at = kMatchEvery / 2; at < kTextLength; at += kMatchEvery) everyStretch.push_back(at);
  const std::u16string everywhere = makeText(everyStretch);

  searchRow("findIgnoreCase, match at the start vs u16string", wideOf(atStart), atStart, 2000);
  searchRow("findIgnoreCase, match in the middle vs u16string", wideOf(inMiddle), inMiddle, 10);
  searchRow("findIgnoreCase, UTF-16 string vs u16string", wideOf(atEnd), atEnd, 5);
  searchRow("findIgnoreCase, UTF-8 string vs u16string", vemo::String::toUTF8Z(wideOf(atEnd)),
            atEnd, 5);
  const vemo::String everywhereWide = wideOf(everywhere);
  const vemo::String everywhereUTF8 = vemo::String::toUTF8Z(everywhereWide);
  const int baselineMatches = baselineFindAll(everywhere);
  const int wideMatches = findAll(everywhereWide);
  const int utf8Matches = findAll(everywhereUTF8);
  std::printf("every match: %d in the u16string, %d in the UTF-16 string, %d in UTF-8\n",
              baselineMatches, wideMatches, utf8Matches);
  const bool sameMatches =
      bench::didTheSameWork("matches in the UTF-16 string", wideMatches, baselineMatches) &&
      bench::didTheSameWork("matches in UTF-8", utf8Matches, baselineMatches);
  bench::runAndPrint(
      "findIgnoreCase, every match, UTF-16 vs u16string", [&] { keep(findAll(everywhereWide)); },
      [&] { keep(baselineFindAll(everywhere)); });
  bench::runAndPrint(
      "findIgnoreCase, every match, UTF-8 vs u16string", [&] { keep(findAll(everywhereUTF8)); },
      [&] { keep(baselineFindAll(everywhere)); });

  // One accented letter at the start: the search folds every character by the tables.
  std::u16string accented = atEnd;
  accented[0] = u'\u00C9';
  searchRow("findIgnoreCase, text beyond ASCII vs u16string", wideOf(accented), accented, 5);

  const vemo::String wide = wideOf(atEnd);
  bench::runAndPrint(
      "hashCode, UTF-16 string vs u16string",
      [&] {
        for (int i = 0; i < 5; ++i) keep(wide.hashCode());
      },
      [&] {
        for (int i = 0; i < 5; ++i) keep(baselineHash(atEnd));
      });
  return sameMatches ? 0 : 1;
}

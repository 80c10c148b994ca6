/*
 * Implements a string that keeps its bytes in one of several encodings, with the byte length and
 * the character count stored beside them. The public overloads are thin: they turn an index into a
 * StringPos, wrap the argument in a CharIterator and call a shared core that works on code points,
 * so texts of different encodings can be mixed. Operations that build text make two passes, one to
 * measure and one to write into a BuiltBuffer, whose memory the new string adopts. When the
 * string's encoding cannot hold a new character, insertion and replacement are done again on the
 * UTF-8 form. Operations that change nothing mostly return this same object, and substrings are
 * slices over its bytes, so the bytes must stay unchanged once a string is built.
 */
#include "vemo/CString.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>

#include "vemo/CLatin1CharEncoding.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CStringSlice.h"
#include "vemo/CUTF8CharEncoding.h"
#include "vemo/CUTF8String.h"
#include "vemo/Cast.h"
#include "vemo/CharIterator.h"
#include "vemo/String.h"
#include "vemo/UnicodeCharTables.h"
#include "vemo/WideStringGroup.h"

namespace vemo {

// ======================================================================================
// Shared cores of the string operations. Every core reads code points through
// CharIterator, so it serves all encodings.
// ======================================================================================

namespace {

// nextTokenImpl passes a not-found position to substring as the upper bound and stores it as the
// next start, so a not-found position has to count as the end there.
const StringPos kBegin = StringPos::begin();
const StringPos kNotFound = StringPos::notFound();

// The process-wide tables object never moves, so its address is taken once.
inline const UnicodeCharTables& tables() {
  static const UnicodeCharTables& theTables = getUnicodeCharTables();
  return theTables;
}

// The simple lower-case mapping: the folding of every IgnoreCase operation.
inline int foldCase(int c) { return tables().toLowerCase(c); }
// Plain functions with the signature int(int), because caseMap takes its mapping as a function
// pointer.
int lowerCaseOf(int c) { return tables().toLowerCase(c); }
int upperCaseOf(int c) { return tables().toUpperCase(c); }

// The exact test comes first, so the case tables are consulted only for characters that differ.
inline bool sameChar(int a, int b, bool ignoreCase) {
  return a == b || (ignoreCase && foldCase(a) == foldCase(b));
}

// The place of the end of s written with real numbers.
inline StringPos endOf(IString* s) { return StringPos{s->getLength(), s->getByteLength()}; }

// Translates the end mark and nothing else: other numbers pass unchecked, which is why code that
// copies bytes goes through boundedPosition instead.
inline StringPos realPosition(IString* s, StringPos p) { return p.isEnd() ? endOf(s) : p; }

// A position whose numbers lie inside s, so that the bytes it names can be copied.
StringPos boundedPosition(IString* s, StringPos p) {
  // The end mark has to become real numbers before the range tests below, which would otherwise
  // judge the mark itself. One number out of range discards both, so index and offset never come
  // from different places: {3, 99} in a Latin-1 text of five characters becomes {5, 5}.
  p = realPosition(s, p);
  if (p.charIndex < 0 || p.byteOffset < 0) return kBegin;
  if (p.charIndex > s->getLength() || p.byteOffset > s->getByteLength()) return endOf(s);
  return p;
}

// Characters of s from p to its end.
inline int charsAfter(IString* s, StringPos p) {
  // The result is not clamped: a position with index 7 in a text of 5 characters gives -2. The
  // length tests of the searches can live with that, while replaceAtImpl bounds its position first
  // because it uses the result as a count.
  return p.isEnd() ? 0 : s->getLength() - p.charIndex;
}

// The number of characters of a pattern, decoding it when it is not known.
int patternLength(CharIterator& pattern) {
  // The iterator's place afterwards is not part of the contract. The callers rewind it, or call
  // findChars, which does so, before they read the pattern.
  pattern.seek(kBegin);
  return pattern.length();
}

// A further reference to the same object, for operations that find nothing to change.
P<IString> selfRef(IString* self) { return P<IString>(self); }

// ---- Comparison ----------------------------------------------------------------------

// The other text is consumed first at every step: with a count, at most count of its
// characters are compared. With `prefix`, the result is 0 once the other text ends.
int compareCore(IString* self, CharIterator& other, StringPos start, int count, bool prefix,
                bool ignoreCase) {
  // The other iterator is read from wherever it stands, so the caller must hand it over fresh or
  // rewound. A count of -1 means no limit, and a count of 0 gives 0 without reading anything.
  CharIterator mine(self, -1, start);
  for (int i = 0; count == -1 || i < count; ++i) {
    if (!other.next()) {
      if (prefix) return 0;
      // The other text has ended: if this one has ended too they are equal, otherwise the longer
      // text is the greater. "abc" against "ab" gives 1 here, and 0 above when "ab" is asked for
      // as a prefix.
      return mine.next() ? 1 : 0;
    }
    // This text ended while the other still had a character, so it is the smaller one, and as a
    // prefix test it fails.
    if (!mine.next()) return -1;
    // Compared as unsigned numbers, so a negative code point would sort after all the valid ones.
    unsigned a = static_cast<unsigned>(mine.current());
    unsigned b = static_cast<unsigned>(other.current());
    if (a == b) continue;
    // Once folding is on, the folded values decide the order as well, not just equality: "a"
    // against "B" is 97 against 98 and gives -1, while the exact comparison sees 97 against 66 and
    // gives 1.
    if (ignoreCase) {
      a = static_cast<unsigned>(foldCase(static_cast<int>(a)));
      b = static_cast<unsigned>(foldCase(static_cast<int>(b)));
      if (a == b) continue;
    }
    return a < b ? -1 : 1;
  }
  return 0;
}

// The comparison core, exact and after case folding.
int compareChars(IString* self, CharIterator& other, StringPos start, int count, bool prefix) {
  return compareCore(self, other, start, count, prefix, false);
}

int compareCharsIgnoreCase(IString* self, CharIterator& other, StringPos start, int count,
                           bool prefix) {
  return compareCore(self, other, start, count, prefix, true);
}

// Equality with a cheap length test first, when the other text's length is known.
bool equalChars(IString* self, CharIterator& other, StringPos start, int count, bool ignoreCase) {
  // Rejects a text that is too short without decoding it: two characters left against a known
  // three cannot be equal. A longer text is left to the core, which notices it when the other text
  // ends. With a count only a part takes part, so the total lengths say nothing and the test is
  // skipped.
  if (count == -1 && other.knownTotal() != -1 && charsAfter(self, start) < other.knownTotal()) {
    return false;
  }
  return compareCore(self, other, start, count, false, ignoreCase) == 0;
}

bool endsWithChars(IString* self, CharIterator& other, bool ignoreCase) {
  int n = patternLength(other);
  int length = self->getLength();
  // Besides saving work, this keeps length - n from becoming -1, which getPosition would read as
  // the end of the text.
  if (length < n) return false;
  other.seek(kBegin);
  // Compares the last n characters: for "report.txt" and ".txt" that is 10 - 4, so four characters
  // from index 6. An empty ending has n = 0 and is accepted.
  return compareCore(self, other, self->getPosition(length - n), n, false, ignoreCase) == 0;
}

// Hashes code points and not bytes, so the same text gives the same number in any encoding. Case
// is not folded, so texts equal only under the IgnoreCase forms usually hash differently.
int hashChars(IString* self) {
  unsigned h = 0;
  CharIterator it(self);
  while (it.next()) {
    unsigned c = static_cast<unsigned>(it.current());
    // The mask keeps 31 bits, so the result is never negative as an int. For "ab": h becomes 97,
    // then 98 ^ 24 ^ 776 = 882.
    h = (c ^ (h >> 2) ^ (h << 3)) & 0x7FFFFFFFu;
  }
  return static_cast<int>(h);
}

// Orders by the collation rules of the C runtime's current locale, so the result can change with
// setlocale. wcscoll needs zero-terminated wide text, which the two local strings provide and keep
// alive during the call; it stops at the first zero, so anything after an embedded zero character
// takes no part.
int collateWide(const String& a, const String& b) {
  String wa = String::toWCharZ(a);
  String wb = String::toWCharZ(b);
  return std::wcscoll(static_cast<const wchar_t*>(wa.getData()),
                      static_cast<const wchar_t*>(wb.getData()));
}

// ---- Search --------------------------------------------------------------------------

enum class MatchResult { kMatch, kMismatch, kTextEnded };

// Tests one place. The pattern is read before the text, so a match that finishes exactly at the
// end of the text counts as a match and not as a text that ended. Both iterators are moved, and
// the caller cannot rely on their places afterwards.
MatchResult matchAt(CharIterator& text, CharIterator& pattern, StringPos at, bool ignoreCase) {
  text.seek(at);
  pattern.seek(kBegin);
  for (;;) {
    if (!pattern.next()) return MatchResult::kMatch;
    if (!text.next()) return MatchResult::kTextEnded;
    if (!sameChar(text.current(), pattern.current(), ignoreCase)) return MatchResult::kMismatch;
  }
}

// The plain forward search: each start in turn; an empty pattern is found at the start.
StringPos findChars(IString* self, CharIterator& pattern, StringPos start, bool ignoreCase) {
  // A known pattern length allows an early refusal; -1 means that the length is unknown, and then
  // it is not worked out just for this test.
  int known = pattern.knownTotal();
  if (known != -1 && charsAfter(self, start) < known) return kNotFound;
  pattern.seek(kBegin);
  if (!pattern.next()) return start;
  // The pattern's first character is folded once here, so the loop folds just the text's
  // character.
  int first = ignoreCase ? foldCase(pattern.current()) : pattern.current();
  CharIterator it(self, -1, start);
  // A second iterator over the same text: matchAt moves the one it is given, and the walk over the
  // starts in the first one must not lose its place.
  CharIterator candidate(self, -1, start);
  while (it.next()) {
    int c = it.current();
    // A cheap filter on the first character, so that matchAt, which seeks both iterators, runs
    // just where a match can begin.
    if (c != first && !(ignoreCase && foldCase(c) == first)) continue;
    StringPos here = it.position();
    switch (matchAt(candidate, pattern, here, ignoreCase)) {
      case MatchResult::kMatch:
        return here;
      case MatchResult::kTextEnded:
        return kNotFound;  // no later place can hold the pattern either
      case MatchResult::kMismatch:
        break;
    }
  }
  return kNotFound;
}

// The case-insensitive search of an ASCII pattern over text stored one unit a character
// while the text's units stay in ASCII: there folding is the ASCII lower case, so the
// units are compared directly, each once as a candidate's first and then only as far as
// the pattern agrees. A unit beyond ASCII may fold into ASCII (the Kelvin sign into k),
// so at the first one the candidate it falls in is left to the general search: false,
// with *at the candidate's place (every unit before it is one ASCII character). True,
// with *at the match or not found, where the ASCII units decide.
// The first unit from `from` on, before `end`, that may start a match: the pattern's
// first character in either case (a letter's cases differ only in the bit foldBit),
// or a unit beyond ASCII; end where there is none. Few values stay live in the loop, so
// that they all fit the registers.
template <class Unit>
const Unit* nextCandidate(const Unit* from, const Unit* end, unsigned first, unsigned foldBit) {
  for (; from != end; ++from) {
    const unsigned unit = *from;
    // Setting the bit 0x20 turns 'K' (0x4B) into 'k' (0x6B), so one comparison covers both cases.
    // For a first character that is no letter foldBit is 0, otherwise '@' (0x40) would pass for
    // '`' (0x60).
    if ((unit | foldBit) == first || unit >= 128) return from;
  }
  return end;
}

template <class Unit>
bool findASCIIIgnoreCase(const Unit* units, int count, const std::string& pattern, StringPos* at) {
  const int unitSize = static_cast<int>(sizeof(Unit));
  // Units are indexed from the start of the text, so the byte offset must be a multiple of the
  // unit size; the caller checks that.
  const int from = at->byteOffset / unitSize;
  // Every unit passed over is one ASCII character, so the character index advances as far as the
  // unit index does. In UTF-16 from {2, 4}, a hit at unit 5 is {2 + 3, 10}.
  const auto placeOf = [at, from, unitSize](int i) {
    return StringPos{at->charIndex + (i - from), i * unitSize};
  };
  // Characters below 'A' wrap round to huge unsigned values in the subtraction, so the single test
  // against 26 checks both ends of the range.
  const auto lower = [](unsigned c) { return c - 'A' < 26u ? c + 32 : c; };
  const int n = static_cast<int>(pattern.size());
  // The pattern must not be empty and must already be in ASCII lower case, as foldedASCII delivers
  // it.
  const unsigned first = static_cast<unsigned char>(pattern[0]);
  const unsigned foldBit = first - 'a' < 26u ? 0x20 : 0;
  // Past the last start that leaves room for the pattern no match fits: a character is
  // at least one unit.
  const Unit* const end = count - n >= from ? units + (count - n + 1) : units + from;
  // The end is one past the last possible start: with 10 units and a pattern of 3 it is unit 8,
  // since a match at 7 uses units 7, 8 and 9. If the rest is too short, end equals the first start
  // and the loop leaves at once. The break comes before the increment, so the pointer does not
  // pass end.
  for (const Unit* candidate = units + from;; ++candidate) {
    candidate = nextCandidate(candidate, end, first, foldBit);
    if (candidate == end) break;
    const int i = static_cast<int>(candidate - units);
    // A start beyond ASCII may still match after folding, so it goes to the general search. The
    // starts before it have been ruled out and need not be looked at again.
    if (*candidate >= 128) {
      *at = placeOf(i);
      return false;
    }
    // The first unit was already matched by nextCandidate. Reading units[i + k] stays inside the
    // text because a candidate before end leaves room for n units.
    int k = 1;
    for (; k < n; ++k) {
      const unsigned next = units[i + k];
      // The candidate agreed up to here but now needs real folding. The place handed over is the
      // candidate's start, not this unit, because the match would begin there.
      if (next >= 128) {
        *at = placeOf(i);
        return false;
      }
      if (lower(next) != static_cast<unsigned char>(pattern[k])) break;
    }
    // A pattern of one character arrives here without the inner loop having run, with k = n = 1.
    if (k == n) {
      *at = placeOf(i);
      return true;
    }
  }
  *at = kNotFound;
  // True with the not-found position is a final answer: all possible starts were ASCII and none
  // matched, so the general search need not run.
  return true;
}

// Changes A to Z only; callers have already refused characters of 128 and above, so the cast to
// char loses nothing.
inline char lowerASCII(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// A pattern in ASCII lower case (a pattern of a few letters stays inside the string
// object); empty where the pattern is empty or holds a character beyond ASCII.
std::string foldedASCII(CharIterator& pattern) {
  std::string folded;
  pattern.seek(kBegin);
  while (pattern.next()) {
    const int c = pattern.current();
    // An empty result tells the caller to take the general search. One unsuitable character is
    // enough, because a half-folded pattern would be of no use.
    if (c < 0 || c >= 128) return std::string();
    folded.push_back(lowerASCII(c));
  }
  return folded;
}

// The same for narrow text, whose bytes are Latin-1 characters.
std::string foldedASCII(const char* text) {
  std::string folded;
  // Read as unsigned char: where plain char is signed, a byte of 128 or more would be negative and
  // slip through the test below.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c >= 128) return std::string();
    folded.push_back(lowerASCII(*c));
  }
  return folded;
}

// The ASCII road of findIgnoreCase for UTF-16, UTF-8 and Latin-1 text and a folded
// pattern: true with *at the answer, or false with *at where the general search must
// take over.
bool findASCIIIgnoreCase(const unsigned char* data, int byteLength, int encodingId,
                         const std::string& folded, StringPos* at) {
  // This and the tests below return false with the start position untouched, so the general search
  // then covers the whole range the caller asked for.
  if (folded.empty()) return false;
  const bool wide = encodingId == kUTF16EncodingId;
  if (!wide && encodingId != kUTF8EncodingId && encodingId != kLatin1EncodingId) return false;
  const int unitSize = wide ? 2 : 1;
  // The position becomes an array index, so it must be real, inside the data and on a unit
  // boundary. An odd byte offset in UTF-16 text, for instance, is refused here.
  if (at->charIndex < 0 || at->byteOffset < 0 || at->byteOffset > byteLength ||
      at->byteOffset % unitSize != 0) {
    return false;
  }
  if (wide) {
    // The division drops an odd last byte, so the scan does not read half a unit.
    return findASCIIIgnoreCase(reinterpret_cast<const uint16_t*>(data), byteLength / 2, folded, at);
  }
  // Latin-1 and UTF-8 store an ASCII character as the same single byte, so one scan over bytes
  // serves both. The call with four arguments picks the template above, not this function.
  return findASCIIIgnoreCase(data, byteLength, folded, at);
}

// The last occurrence that begins at or before the start, found by repeated forward
// searches so that overlapping occurrences are all seen.
StringPos findLastChars(IString* self, CharIterator& pattern, StringPos start, bool ignoreCase) {
  int n = patternLength(pattern);
  int length = self->getLength();
  // The greatest index at which an occurrence may begin: the start, but never later than leaves
  // room for n characters. For "aa" in "aaaa" from the end that is 4 - 2 = 2, and the occurrences
  // at 0, 1 and 2 are visited, giving 2.
  int last = start.charIndex;
  if (last == -1 || last >= length - n) last = length - n;
  // Negative when the pattern is longer than the text.
  if (last < 0) return kNotFound;
  // Possible only for an empty pattern with a start at or after the end: it is found at the end,
  // just as the forward search finds it at its start.
  if (last == length) return endOf(self);
  StringPos best = kNotFound;
  StringPos from = kBegin;
  for (;;) {
    StringPos found = findChars(self, pattern, from, ignoreCase);
    // The forward search reports places in rising order, so the first one beyond the limit ends
    // the search and the one before it is the answer.
    if (found.isNotFound() || found.charIndex > last) break;
    best = found;
    if (found.charIndex == last) break;
    from = self->movePosition(found, 1);
  }
  return best;
}

// Character tests for the code point and set searches: the member number that
// matches, or -1.
struct CodePointMatch {
  int codePoint;  // folded once for the IgnoreCase forms
  bool ignoreCase;

  CodePointMatch(int c, bool ignoreCase)
      : codePoint(ignoreCase ? foldCase(c) : c), ignoreCase(ignoreCase) {}
  // There is just one member, so a match is always number 0.
  int operator()(int c) const { return (ignoreCase ? foldCase(c) : c) == codePoint ? 0 : -1; }
};

// Tests a character against a set by walking the set's members. The iterator is borrowed from the
// calling method and is moved by each test although the operator is const, so a matcher must not
// outlive that method or be shared between threads.
struct CharSetMatch {
  CharIterator& members;
  bool ignoreCase;

  int operator()(int c) const {
    int folded = ignoreCase ? foldCase(c) : c;
    // Each test starts over at the first member, so the cost is the text's length times the size
    // of the set.
    members.seek(kBegin);
    for (int k = 0; members.next(); ++k) {
      int m = members.current();
      // The lowest member number wins: with the set "Aa", the character 'a' gives 1 in the exact
      // form but 0 when case is ignored, because 'A' already folds to it.
      if (m == c || (ignoreCase && foldCase(m) == folded)) return k;
    }
    return -1;
  }
};

// Callers that don't need the number pass null.
inline void setWhich(int* which, int value) {
  if (which) *which = value;
}

template <class Match>
StringPos findFirstMatching(IString* self, StringPos start, const Match& match, int* which) {
  CharIterator it(self, -1, start);
  while (it.next()) {
    int member = match(it.current());
    if (member >= 0) {
      setWhich(which, member);
      return it.position();
    }
  }
  // Written on failure too, so the caller never sees a number left over from an earlier search.
  setWhich(which, -1);
  return kNotFound;
}

// Backwards where the encoding allows, otherwise one forward pass remembering the last
// match; both give the same answer.
template <class Match>
StringPos findLastMatching(IString* self, StringPos start, const Match& match, int* which) {
  int length = self->getLength();
  // A start at the end mark or past the last character means no limit. Otherwise the character at
  // the start itself is still included in the search.
  bool fromEnd = start.charIndex == -1 || start.charIndex >= length;
  CharIterator it(self);
  StringPos best = kNotFound;
  int bestMember = -1;
  if (self->canMoveBackwards()) {
    it.setForward(false);
    // Reading backwards delivers the character before the iterator's place, so the seek goes one
    // beyond the start: for start 3 it goes to 4 and the first character read is number 3.
    it.seek(fromEnd ? StringPos::end() : self->movePosition(start, 1));
    while (it.next()) {
      int member = match(it.current());
      if (member >= 0) {
        best = it.position();
        bestMember = member;
        break;
      }
    }
  } else {
    // The encoding cannot be read backwards, so the whole stretch is read forwards and each later
    // match replaces the earlier one.
    while (it.next()) {
      StringPos here = it.position();
      // Characters beyond the start take no part. The comparison is by index, which grows by one
      // with each character.
      if (!fromEnd && here.charIndex > start.charIndex) break;
      int member = match(it.current());
      if (member >= 0) {
        best = here;
        bestMember = member;
      }
    }
  }
  setWhich(which, bestMember);
  return best;
}

// The earliest of several texts; at one place the earlier entry wins. With skipEmpty,
// empty entries take no part (the counting and replacing passes could not move on).
template <class Text>
StringPos findFirstOfTexts(IString* self, const TTextList<Text>& texts, StringPos start,
                           bool ignoreCase, int* which, int* matchLength = nullptr,
                           bool skipEmpty = false) {
  StringPos best = kNotFound;
  int bestEntry = -1;
  int bestLength = 0;
  int n = texts.resolveCount();
  for (int i = 0; i < n; ++i) {
    CharIterator pattern(texts[i]);
    int length = patternLength(pattern);
    // An empty text is found wherever the search starts, so without this it would win over every
    // real occurrence further on.
    if (skipEmpty && length == 0) continue;
    StringPos found = findChars(self, pattern, start, ignoreCase);
    if (found.isNotFound()) continue;
    // The strict comparison keeps the earlier entry on a tie, even if a later one is longer: for
    // "ab" and "abc" in "xabc" both are found at 1, and the result is entry 0 with length 2.
    if (best.isNotFound() || found.charIndex < best.charIndex) {
      best = found;
      bestEntry = i;
      bestLength = length;
    }
  }
  setWhich(which, bestEntry);
  // The winner's own length, or 0 when nothing was found; the token, count and replace operations
  // step over the occurrence with it.
  if (matchLength) *matchLength = bestLength;
  return best;
}

template <class Text>
StringPos findLastOfTexts(IString* self, const TTextList<Text>& texts, StringPos start,
                          bool ignoreCase, int* which) {
  StringPos best = kNotFound;
  int bestEntry = -1;
  int n = texts.resolveCount();
  for (int i = 0; i < n; ++i) {
    CharIterator pattern(texts[i]);
    StringPos found = findLastChars(self, pattern, start, ignoreCase);
    if (found.isNotFound()) continue;
    // Compares where the occurrences begin, not where they end. Being strict, it gives a tie to
    // the earlier entry, as the forward search does.
    if (best.isNotFound() || found.charIndex > best.charIndex) {
      best = found;
      bestEntry = i;
    }
  }
  setWhich(which, bestEntry);
  return best;
}

// ---- Occurrence searchers of the token, count and replace operations -----------------
// Each finds the next occurrence at or after `from`, its length in characters and the
// number of the entry or member found.

struct TextSearch {
  // Borrows the string and the pattern's iterator, so it may live no longer than the method that
  // made it. The same holds for the other searchers below.
  IString* self;
  CharIterator& pattern;
  bool ignoreCase;

  // The length is the pattern's, which is right for the text as well because folding maps one
  // character to one. The bytes may still differ: the Kelvin sign takes three in UTF-8 and matches
  // a "k" of one, so callers find the end with movePosition and not by adding bytes.
  StringPos operator()(StringPos from, int* length, int* which) const {
    *which = -1;
    *length = patternLength(pattern);
    return findChars(self, pattern, from, ignoreCase);
  }
};

template <class Match>
struct CharSearch {
  IString* self;
  Match match;

  // A set or code point search finds single characters, so the length is always 1; the number of
  // the member comes from the matcher.
  StringPos operator()(StringPos from, int* length, int* which) const {
    *length = 1;
    return findFirstMatching(self, from, match, which);
  }
};

// Lets the compiler deduce the matcher's type, which the callers would otherwise have to spell
// out.
template <class Match>
CharSearch<Match> charSearch(IString* self, const Match& match) {
  return CharSearch<Match>{self, match};
}

// Searches for several texts at once. The token operations leave skipEmpty off, while the count
// and replace operations turn it on, so that an empty entry does not end their passes early.
template <class Text>
struct TextListSearch {
  IString* self;
  const TTextList<Text>& texts;
  bool ignoreCase;
  bool skipEmpty;

  StringPos operator()(StringPos from, int* length, int* which) const {
    return findFirstOfTexts(self, texts, from, ignoreCase, which, length, skipEmpty);
  }
};

template <class Text>
TextListSearch<Text> textListSearch(IString* self, const TTextList<Text>& texts, bool ic,
                                    bool skipEmpty) {
  return TextListSearch<Text>{self, texts, ic, skipEmpty};
}

// ---- Tokens and counts ---------------------------------------------------------------

template <class Search>
P<IString> nextTokenImpl(IString* self, StringPos* pos, const Search& search, int* which) {
  // The end mark means that the last token has been delivered, and null tells the caller to stop.
  // For "a,b" the calls give "a", "b" and then null.
  if (pos->isEnd()) {
    setWhich(which, -1);
    return P<IString>();
  }
  int length = 0;
  int entry = -1;
  StringPos found = search(*pos, &length, &entry);
  if (found.isNotFound()) entry = -1;
  // With no delimiter left, the not-found position stands for the end, so the token is the rest of
  // the text. "a," therefore gives "a" and then an empty token before the null, since the position
  // after the comma is written in real numbers and is not yet the end mark.
  P<IString> token = self->substring(*pos, found);
  *pos = found.isNotFound() ? found : self->movePosition(found, length);
  setWhich(which, entry);
  return token;
}

// Occurrences from the left without overlap; an empty occurrence ends the count, so an
// empty text is counted 0 times.
template <class Search>
int countImpl(IString* self, const Search& search) {
  int n = 0;
  StringPos from = kBegin;
  for (;;) {
    int length = 0;
    int entry = -1;
    StringPos found = search(from, &length, &entry);
    // A length of 0 would leave the position where it is and the loop would never finish.
    if (found.isNotFound() || length == 0) return n;
    ++n;
    // Continues after the occurrence, not one character on: "aa" is counted twice in "aaaa", at 0
    // and 2, and not three times.
    from = self->movePosition(found, length);
  }
}

template <class Match>
int countMatching(IString* self, const Match& match) {
  // Single characters cannot overlap, so one pass over the text is enough and no positions have to
  // be moved.
  int n = 0;
  CharIterator it(self);
  while (it.next()) {
    if (match(it.current()) >= 0) ++n;
  }
  return n;
}

// ---- Building ------------------------------------------------------------------------

// The new text of an insertion or replacement: the characters of an iterator, or one
// code point.
class NewText {
 public:
  // Keeps a pointer to the caller's iterator, which must stay alive while the new text is in use.
  explicit NewText(CharIterator& chars) : m_chars(&chars), m_codePoint(0) {}
  explicit NewText(int codePoint) : m_chars(nullptr), m_codePoint(codePoint) {}

  template <class F>
  void forEach(F f) const {
    // The null pointer marks the code point form; the code point itself cannot do so, because 0 is
    // a character like any other.
    if (!m_chars) {
      f(m_codePoint);
      return;
    }
    // Rewound on each walk, because the text is read once to measure it and then again for each
    // place it is written to.
    m_chars->seek(kBegin);
    while (m_chars->next()) f(m_chars->current());
  }

 private:
  CharIterator* m_chars;
  int m_codePoint;
};

// The totals cover only characters the encoding can hold. Once needsUTF8 is set they are
// incomplete, and the callers drop them and start again on the UTF-8 string.
struct Measure {
  int bytes = 0;
  int chars = 0;
  bool needsUTF8 = false;
};

// Sizes the new text in the target encoding. A character the encoding cannot hold
// asks for the UTF-8 form; one that not even UTF-8 can hold (above U+10FFFF) is left
// out, since no form of the string could take it.
Measure measure(const NewText& text, const ICharEncoding* encoding) {
  Measure m;
  text.forEach([&](int c) {
    // A size of 0 means that the encoding cannot hold the character. For "é€" into Latin-1, the
    // first character adds one byte and one character, and the second sets needsUTF8.
    int size = encoding->getEncodedSize(c);
    if (size > 0) {
      m.bytes += size;
      ++m.chars;
    } else if (utf8EncodedSize(c) > 0) {
      m.needsUTF8 = true;
    }
  });
  return m;
}

// The bytes of a buffer for a text and its terminator, rounded up to whole terminator
// units, so that a reader taking the text unit by unit up to its terminator stays
// inside the buffer even when the byte length is not a multiple of the unit.
int terminatedBufferSize(int byteLength, int terminatorSize) {
  // For 5 bytes and a terminator of 2, the sum is 7 and the remainder 1, so the buffer gets 8
  // bytes. With a terminator of one byte no rounding is needed.
  int size = byteLength + terminatorSize;
  int partial = terminatorSize > 1 ? size % terminatorSize : 0;
  return partial ? size + terminatorSize - partial : size;
}

// Writes the terminator at pos and clears the rest of the buffer after it.
void writeTerminator(const ICharEncoding* encoding, unsigned char* buffer, int size, int pos) {
  // The terminator is the zero character in the string's own encoding, so its width follows the
  // encoding. The clearing covers the bytes that the rounding of the buffer added.
  int end = encoding->encodeChar(0, buffer, size, pos);
  if (end < size) std::memset(buffer + end, 0, size - end);
}

// A buffer for a built string: the text's bytes and room for the terminator.
class BuiltBuffer {
 public:
  // Expects the exact byte length, measured beforehand, as the buffer does not grow. The encoding
  // is kept as a plain pointer, so the caller has to hold a reference for as long as the buffer is
  // in use.
  BuiltBuffer(const ICharEncoding* encoding, int byteLength)
      : m_encoding(encoding),
        m_byteLength(byteLength),
        m_size(terminatedBufferSize(byteLength, encoding->getEncodedSize(0))),
        m_bytes(new unsigned char[m_size]),
        m_pos(0) {}

  void copy(const void* data, int from, int to) {
    // Replacements copy the gaps between occurrences this way, and between two adjoining ones the
    // gap is empty.
    if (to <= from) return;
    std::memcpy(m_bytes.get() + m_pos, static_cast<const unsigned char*>(data) + from, to - from);
    m_pos += to - from;
  }
  void encode(int codePoint) {
    // The limit passed is the measured byte length and not the size of the buffer, so the room for
    // the terminator is not offered to the text.
    m_pos = m_encoding->encodeChar(codePoint, m_bytes.get(), m_byteLength, m_pos);
  }
  void encode(const NewText& text) {
    text.forEach([this](int c) { encode(c); });
  }
  // The finished string: adopts the buffer, zero-terminated after what was written.
  P<IString> finish(const P<ICharEncoding>& encoding, int charCount) {
    writeTerminator(m_encoding, m_bytes.get(), m_size, m_pos);
    // The length given is what was really written. The buffer stays with the unique_ptr until the
    // string exists, so it is freed if making the string throws; releasing it first would leak it
    // then.
    P<IString> s = make<CString>(m_bytes.get(), m_pos, charCount, true, encoding, CString::kAdopt);
    m_bytes.release();
    return s;
  }

 private:
  const ICharEncoding* m_encoding;
  int m_byteLength;
  // Must stay declared before m_bytes: members are initialised in the order of their declaration,
  // and the allocation uses this size.
  int m_size;
  std::unique_ptr<unsigned char[]> m_bytes;
  int m_pos;
};

template <class Redo>
P<IString> replaceAtImpl(CString* self, StringPos at, int count, const NewText& text,
                         const Redo& redoOnUTF8) {
  // The position comes from the caller and is used for copying bytes, so it is brought inside the
  // text first.
  at = boundedPosition(self, at);
  int after = charsAfter(self, at);
  // A negative count means everything up to the end, and too large a count is cut to what is
  // there.
  if (count < 0 || count > after) count = after;
  P<ICharEncoding> encoding = self->getEncoding();
  Measure m = measure(text, encoding);
  // Only the character index is handed on, since byte offsets of this encoding mean nothing in the
  // UTF-8 form. The callback repeats the same public operation there.
  if (m.needsUTF8) return redoOnUTF8(self->toUTF8().get(), at.charIndex);
  StringPos end = self->movePosition(at, count);
  int byteLength = self->getByteLength();
  // What precedes the place, the new text, and what follows the replaced part. Replacing 3
  // characters at 1 of "hello" with "ipp" in Latin-1 needs 1 + 3 + (5 - 4) = 5 bytes and gives
  // "hippo".
  BuiltBuffer out(encoding, at.byteOffset + m.bytes + (byteLength - end.byteOffset));
  out.copy(self->getData(), 0, at.byteOffset);
  out.encode(text);
  out.copy(self->getData(), end.byteOffset, byteLength);
  return out.finish(encoding, self->getLength() - (end.charIndex - at.charIndex) + m.chars);
}

// Two passes: the first measures the occurrences, the second writes the result. No
// occurrence (an empty text is never one) gives this string itself.
template <class Search, class Redo>
P<IString> replaceImpl(CString* self, const Search& search, const NewText& to,
                       const Redo& redoOnUTF8) {
  int occurrences = 0;
  int occurrenceBytes = 0;
  int occurrenceChars = 0;
  // Both passes run the same walk, so the writing pass meets exactly the occurrences that were
  // measured. If they differed, the buffer size would be wrong.
  auto eachOccurrence = [&](auto visit) {
    StringPos from = kBegin;
    for (;;) {
      int length = 0;
      int entry = -1;
      StringPos found = search(from, &length, &entry);
      if (found.isNotFound() || length == 0) return from;
      StringPos end = self->movePosition(found, length);
      visit(found, end);
      from = end;
    }
  };
  eachOccurrence([&](StringPos found, StringPos end) {
    ++occurrences;
    // Summed from the text itself and not from the pattern, since a match that ignores case may
    // take a different number of bytes than the pattern.
    occurrenceBytes += end.byteOffset - found.byteOffset;
    occurrenceChars += end.charIndex - found.charIndex;
  });
  // Decided before the new text is measured, so a string without an occurrence keeps its encoding
  // even when the replacement could not be held in it.
  if (occurrences == 0) return selfRef(self);
  P<ICharEncoding> encoding = self->getEncoding();
  Measure m = measure(to, encoding);
  if (m.needsUTF8) return redoOnUTF8(self->toUTF8().get());
  int byteLength = self->getByteLength();
  const void* data = self->getData();
  // For "a-b-c" with "-" replaced by "::" this is 5 - 2 + 2 * 2 = 7 bytes, the length of
  // "a::b::c".
  BuiltBuffer out(encoding, byteLength - occurrenceBytes + occurrences * m.bytes);
  int copiedTo = 0;
  // copiedTo is the end of the previous occurrence, so each step writes the untouched text since
  // then, followed by the replacement.
  eachOccurrence([&](StringPos found, StringPos end) {
    out.copy(data, copiedTo, found.byteOffset);
    out.encode(to);
    copiedTo = end.byteOffset;
  });
  // The text after the last occurrence.
  out.copy(data, copiedTo, byteLength);
  return out.finish(encoding, self->getLength() - occurrenceChars + occurrences * m.chars);
}

// ---- Trimming and case conversion ----------------------------------------------------

P<IString> emptyLatin1String() { return make<CString>("", -1, CString::kBorrow); }

// Finds the first and the last character to keep, and returns the slice between them. A matcher
// says which characters go; those inside the text stay even if they match.
template <class Match>
P<IString> trimImpl(IString* self, const Match& match, bool left, bool right) {
  auto keeps = [&](int c) { return match(c) < 0; };
  StringPos start = kBegin;
  if (left) {
    CharIterator it(self);
    bool found = false;
    while (it.next()) {
      if (keeps(it.current())) {
        start = it.position();
        found = true;
        break;
      }
    }
    // Nothing is left to keep, which includes an empty text. The result is then an empty Latin-1
    // string, whatever the encoding of this one, so callers must not count on the encoding being
    // preserved.
    if (!found) return emptyLatin1String();
  }
  StringPos end = StringPos::end();
  if (right) {
    StringPos last = kNotFound;
    CharIterator it(self);
    // Backwards the first character kept ends the search; forwards the whole text must be read and
    // the last one remembered.
    if (self->canMoveBackwards()) {
      it.setForward(false);
      it.seek(StringPos::end());
      while (it.next()) {
        if (keeps(it.current())) {
          last = it.position();
          break;
        }
      }
    } else {
      while (it.next()) {
        if (keeps(it.current())) last = it.position();
      }
    }
    // Reached when only the right side is trimmed; with both sides, the pass from the left has
    // already found a character to keep.
    if (last.isNotFound()) return emptyLatin1String();
    // The end of a substring is exclusive, so it lies one past the last character kept. For "  ab
    // " trimmed of spaces, start is 2, the last one kept is 3, and the slice runs from 2 to 4.
    end = self->movePosition(last, 1);
  }
  return self->substring(start, end);
}

// How caseMap writes one character: its mapped code point, or its own one when the
// encoding cannot hold the mapped one. A size of 0 means that the encoding cannot
// write either (a code page character the C runtime's locale lacks): the character
// then keeps its own bytes, so that nothing is lost.
struct CaseMapped {
  int codePoint;
  int size;
};

CaseMapped caseMapped(const ICharEncoding* encoding, int (*map)(int), int c) {
  int mapped = map(c);
  int size = encoding->getEncodedSize(mapped);
  // The upper case of "ÿ" is U+0178, which Latin-1 cannot hold, so there the character keeps its
  // old code point rather than vanish.
  if (size == 0 && mapped != c) {
    mapped = c;
    size = encoding->getEncodedSize(c);
  }
  return CaseMapped{mapped, size};
}

// Bytes the current character takes in the source, needed when it is copied and not encoded.
inline int originalSize(const CharIterator& it) {
  return it.currentEnd() - it.position().byteOffset;
}

// Maps every character one to one; this string itself when nothing changes.
P<IString> caseMap(IString* self, int (*map)(int)) {
  if (self->isEmpty()) return selfRef(self);
  P<ICharEncoding> encoding = self->getEncoding();
  bool changed = false;
  int bytes = 0;
  int chars = 0;
  CharIterator it(self);
  while (it.next()) {
    // Set by the mapping alone, even if the encoding then refuses the mapped character. "ÿ" in
    // Latin-1 put into upper case thus gives a new string with the same content, so getting
    // another object does not prove that the text differs.
    if (map(it.current()) != it.current()) changed = true;
    CaseMapped m = caseMapped(encoding, map, it.current());
    // This must pick the same case as the writing loop below, or the buffer would not fit.
    bytes += m.size > 0 ? m.size : originalSize(it);
    ++chars;
  }
  if (!changed) return selfRef(self);
  BuiltBuffer out(encoding, bytes);
  it.seek(kBegin);
  while (it.next()) {
    CaseMapped m = caseMapped(encoding, map, it.current());
    if (m.size > 0) {
      out.encode(m.codePoint);
    } else {
      // Copies the raw bytes, since the encoding could not write this character again from its
      // code point.
      out.copy(self->getData(), it.position().byteOffset, it.currentEnd());
    }
  }
  return out.finish(encoding, chars);
}

}  // namespace

// ======================================================================================
// Storage
// ======================================================================================

CString::CString(const void* data, int byteLength, int charCount, bool zeroTerminated,
                 const P<ICharEncoding>& encoding, int mode) {
  initStorage(data, byteLength, charCount, zeroTerminated, encoding, mode);
}

// Makes a deep copy that owns its bytes and is zero-terminated, even where the other string
// borrows its bytes or lacks a terminator. The character count is passed along, so the text is not
// decoded again.
CString::CString(const CString& other) : IBase(), IComparable(), CObject(), IString() {
  initStorage(other.m_data, other.m_byteLength, other.m_charCount, true, other.m_encoding, kCopy);
}

CString::CString(const char* text, int length, int mode) {
  // Any negative length means that the text runs to its terminator. A Latin-1 character is one
  // byte, so a given length serves as both the byte length and the character count.
  if (length < 0) length = -1;
  initStorage(text, length, length, length == -1, getLatin1CharEncoding(), mode);
}

// Converts a text into another encoding. Characters that the encoding cannot hold are not counted
// in the size or in the length, so the result can be shorter than the source.
CString::CString(IString* source, const P<ICharEncoding>& encoding)
    : m_data(nullptr),
      m_byteLength(0),
      m_zeroTerminated(true),
      m_owns(true),
      m_encoding(encoding),
      m_charCount(0) {
  int bytes = 0;
  int chars = 0;
  CharIterator it(source);
  while (it.next()) {
    int size = encoding->getEncodedSize(it.current());
    if (size > 0) {
      bytes += size;
      ++chars;
    }
  }
  BuiltBuffer out(encoding, bytes);
  it.seek(kBegin);
  while (it.next()) out.encode(it.current());
  // The buffer is built as a temporary CString and then moved over by hand, because a constructor
  // cannot return another object. finish makes a CString, which is what allows the cast below.
  P<IString> built = out.finish(encoding, chars);
  // Take the built buffer over from the temporary string.
  CString* s = static_cast<CString*>(built.get());
  m_data = s->m_data;
  m_byteLength = s->m_byteLength;
  m_charCount = s->m_charCount;
  // Without this the temporary would free the buffer at the end of the constructor, and this
  // string would point at freed memory.
  s->m_owns = false;
}

void CString::initStorage(const void* data, int byteLength, int charCount, bool zeroTerminated,
                          const P<ICharEncoding>& encoding, int mode) {
  static const unsigned char kNoBytes[4] = {0, 0, 0, 0};
  // Null data makes an empty string. The mode is changed to a copy, because the static bytes must
  // not be adopted and later freed; m_inBlock is set after this, so it follows the changed mode.
  if (!data) {
    data = kNoBytes;
    byteLength = 0;
    mode = kCopy;
  }
  m_encoding = encoding;
  m_inBlock = mode == kInBlock;
  // A negative length asks the encoding to look for the terminator, so the data must have one.
  if (byteLength < 0) byteLength = encoding->getTerminatedSize(data);
  if (mode == kCopy) {
    // The copy gets its own terminator whatever the source had, which is why m_zeroTerminated is
    // true in this branch, without regard to the parameter.
    int size = terminatedBufferSize(byteLength, encoding->getEncodedSize(0));
    unsigned char* copy = new unsigned char[size];
    std::memcpy(copy, data, byteLength);
    writeTerminator(encoding.get(), copy, size, byteLength);
    m_data = copy;
    m_zeroTerminated = true;
    m_owns = true;
  } else {
    // The bytes are used where they are. Only in adopt mode does this object free them, with
    // delete[]; borrowed bytes must outlive the string, and bytes in a block go with the block.
    m_data = static_cast<const unsigned char*>(data);
    m_zeroTerminated = zeroTerminated;
    m_owns = mode == kAdopt;
  }
  m_byteLength = byteLength;
  // A count of -1 means unknown, and the text is decoded to find it. Any other count is stored
  // without a check, so it must agree with the bytes, since the bounds tests rely on it.
  m_charCount = charCount != -1 ? charCount : encoding->countChars(m_data, byteLength, 0);
}

namespace {
// The bytes of a block start past the object, at the alignment of any unit.
constexpr size_t kBlockHeader = (sizeof(CString) + 7) & ~static_cast<size_t>(7);
}  // namespace

void* CString::allocateBlock(size_t byteCapacity) {
  // A capacity the header would carry past the largest size has no block.
  if (byteCapacity > SIZE_MAX - kBlockHeader) throw std::bad_alloc();
  // One allocation holds the object first and then the bytes, so such a string needs no second
  // buffer. The header is rounded up to a multiple of 8: a size of 61 would become 64.
  return allocateSmallBlock(kBlockHeader + byteCapacity);
}

unsigned char* CString::blockBytes(void* block) {
  return static_cast<unsigned char*>(block) + kBlockHeader;
}

// The reverse of blockBytes, so it may be given only a pointer which that method returned.
void* CString::blockOfBytes(unsigned char* bytes) { return bytes - kBlockHeader; }

void CString::freeBlock(void* block) { freeSmallBlock(block); }

// The bytes are not the object's to free: its operator delete frees the block with it.
P<IString> CString::makeInBlock(void* block, int byteLength, int charCount,
                                const P<ICharEncoding>& encoding) {
  // The caller has already written the text and its terminator into the block: the constructor is
  // told that the text is zero-terminated and, in this mode, does not write any bytes.
  return P<IString>(new (block)
                        CString(blockBytes(block), byteLength, charCount, true, encoding, kInBlock),
                    AdoptTag());
}

void CString::deleteThis() const {
  // Memory comes from three sources: a block shared by a group, a block of the string's own, or
  // plain new. Each must go back where it came from. The group pointer is copied first, because
  // the member may not be read once the destructor has run.
  void* group = m_groupBlock;
  if (group) {
    this->~CString();
    WideStringGroup::releaseBlock(group);
    return;
  }
  if (m_inBlock) {
    // Made in place in its own block, not by new: the block goes with it.
    void* block = const_cast<CString*>(this);
    this->~CString();
    freeBlock(block);
    return;
  }
  CObject::deleteThis();
}

// Adopted buffers of every unit type are freed as bytes: the units have no destructors.
CString::~CString() {
  // Borrowed bytes and bytes inside a block are left alone. A string whose buffer was taken over
  // by another one has m_owns cleared for the same reason.
  if (m_owns && m_data) delete[] m_data;
}

// ======================================================================================
// Positions and characters
// ======================================================================================

StringPos CString::getPosition(int index) {
  // Only -1 stands for the end; other negative indexes give the beginning.
  if (index == -1) return StringPos::end();
  if (index <= 0) return kBegin;
  // An index beyond the count is not given to the encoding at all. In the UTF-8 text "aé€", with
  // characters of 1, 2 and 3 bytes, index 2 gives {2, 3} and index 9 gives {3, 6}.
  int offset = index > m_charCount ? -1 : m_encoding->getCharOffset(m_data, m_byteLength, index);
  // Past the characters there are: the end.
  if (offset < 0) return StringPos{m_charCount, m_byteLength};
  return StringPos{index, offset};
}

StringPos CString::movePosition(StringPos from, int n) {
  from = realPosition(this, from);
  if (n == 0) return from;
  // Moving back counts again from the beginning, which works for encodings that cannot be read
  // backwards too. The clamp to 0 matters: a sum of -1 would be taken for the end mark.
  if (n < 0) return getPosition(from.charIndex + n < 0 ? 0 : from.charIndex + n);
  from = boundedPosition(this, from);  // decoding starts inside the buffer
  // The offset is relative to the place where decoding starts and is added to it below. In "aé€",
  // one step from {1, 1} has offset 2 and leads to {2, 3}.
  int offset =
      m_encoding->getCharOffset(m_data + from.byteOffset, m_byteLength - from.byteOffset, n);
  if (offset < 0) return StringPos{m_charCount, m_byteLength};
  return StringPos{from.charIndex + n, from.byteOffset + offset};
}

bool CString::canMoveBackwards() { return m_encoding->canDecodeBackwards(); }

int CString::nextChar(StringPos* pos) {
  // At the end the result is 0 and the position does not move. A zero character within the text
  // gives 0 as well but does move it, so a caller who must tell them apart compares positions.
  if (pos->isEnd() || pos->charIndex >= m_charCount) return 0;
  int codePoint = 0;
  int next = m_encoding->decodeNextChar(&codePoint, m_data, m_byteLength, pos->byteOffset);
  if (next < 0) return 0;
  pos->charIndex += 1;
  pos->byteOffset = next;
  return codePoint;
}

int CString::previousChar(StringPos* pos) {
  // Tested before the encoding's ability, so a caller at the beginning gets 0 and no exception in
  // any encoding.
  if (pos->charIndex == 0) return 0;
  if (!m_encoding->canDecodeBackwards()) throw CMethodNotImplementedError(String(""));
  StringPos at = realPosition(this, *pos);
  int codePoint = 0;
  int start = m_encoding->decodePreviousChar(&codePoint, m_data, m_byteLength, at.byteOffset);
  // Bytes that cannot be decoded backwards send the position to the beginning, so a loop that runs
  // until index 0 still ends.
  if (start < 0) {
    *pos = kBegin;
    return 0;
  }
  *pos = StringPos{at.charIndex - 1, start};
  return codePoint;
}

int CString::charAtUnchecked(int index) { return charAtUnchecked(getPosition(index)); }

int CString::charAtUnchecked(StringPos pos) {
  int codePoint = 0;
  // A negative offset would be read from before the buffer. Beyond this the unchecked form leaves
  // the position to the caller.
  if (pos.byteOffset < 0) return 0;
  return m_encoding->decodeNextChar(&codePoint, m_data, m_byteLength, pos.byteOffset) < 0
             ? 0
             : codePoint;
}

int CString::charAt(int index) {
  // The range test has to come before getPosition, which would turn -1 into the end and clamp
  // other wrong indexes to a real character.
  if (index < 0 || index >= m_charCount) return 0;
  return charAtUnchecked(getPosition(index));
}

int CString::charAt(StringPos pos) {
  // Only the character index is tested; the byte offset is used as given and must belong to it.
  if (pos.charIndex < 0 || pos.charIndex >= m_charCount) return 0;
  return charAtUnchecked(pos);
}

// ======================================================================================
// Comparison, equality, collation and hashing
// ======================================================================================

int CString::hashCode() { return hashChars(this); }

int CString::compareTo(IBase* other) {
  // Null sorts before every string.
  if (!other) return 1;
  if (IString* s = cast<IString>(other)) return compare(s, 0, -1);
  // Objects that are not strings are ordered by the runtime's type names, which gives some fixed
  // order between classes but never 0. The names depend on the compiler, so this order must not be
  // stored.
  return std::strcmp(typeid(*this).name(), typeid(*other).name()) < 0 ? -1 : 1;
}

// The start applies to this string alone; the other text is read from its first character. The
// IString and narrow forms below differ just in how the iterator is made.
int CString::compare(const wchar_t* text, StringPos start, int count) {
  CharIterator other(text);
  return compareChars(this, other, start, count, false);
}

// Looks the index up once and goes on with the position form. The index overloads of the other
// operations follow the same pattern, so -1 means the end in all of them.
int CString::compare(const wchar_t* text, int index, int count) {
  return compare(text, getPosition(index), count);
}

int CString::compare(const char* text, StringPos start, int count) {
  CharIterator other(text);
  return compareChars(this, other, start, count, false);
}

int CString::compare(const char* text, int index, int count) {
  return compare(text, getPosition(index), count);
}

int CString::compare(IString* text, StringPos start, int count) {
  CharIterator other(text);
  return compareChars(this, other, start, count, false);
}

int CString::compare(IString* text, int index, int count) {
  return compare(text, getPosition(index), count);
}

// Folds character by character to the simple lower case, without the locale; collateIgnoreCase is
// the form that follows the locale.
int CString::compareIgnoreCase(const wchar_t* text, StringPos start, int count) {
  CharIterator other(text);
  return compareCharsIgnoreCase(this, other, start, count, false);
}

int CString::compareIgnoreCase(const wchar_t* text, int index, int count) {
  return compareIgnoreCase(text, getPosition(index), count);
}

int CString::compareIgnoreCase(const char* text, StringPos start, int count) {
  CharIterator other(text);
  return compareCharsIgnoreCase(this, other, start, count, false);
}

int CString::compareIgnoreCase(const char* text, int index, int count) {
  return compareIgnoreCase(text, getPosition(index), count);
}

int CString::compareIgnoreCase(IString* text, StringPos start, int count) {
  CharIterator other(text);
  return compareCharsIgnoreCase(this, other, start, count, false);
}

int CString::compareIgnoreCase(IString* text, int index, int count) {
  return compareIgnoreCase(text, getPosition(index), count);
}

int CString::collate(const wchar_t* text) {
  // The local string owns the converted, zero-terminated text and must stay alive until wcscoll
  // returns. The argument goes to wcscoll as it is, so it has to be zero-terminated too.
  String wide = String::toWCharZ(String(this));
  return std::wcscoll(static_cast<const wchar_t*>(wide.getData()), text);
}
// Converts through String instead of a CharIterator, so the bytes are decoded by String's rule for
// narrow text.
int CString::collate(const char* codePageText) { return collate(String(codePageText).get()); }
int CString::collate(IString* text) { return collateWide(String(this), String(text)); }
int CString::collateIgnoreCase(const wchar_t* text) {
  // Goes through the IString form because the argument must be put into lower case too, and that
  // is a method of IString.
  return collateIgnoreCase(String(text).get());
}
int CString::collateIgnoreCase(const char* codePageText) {
  return collateIgnoreCase(String(codePageText).get());
}
int CString::collateIgnoreCase(IString* text) {
  // Both texts are put into lower case first and then ordered by the locale. A character whose
  // lower case its encoding cannot hold keeps its case.
  return collateWide(String(toLowerCase()), String(text->toLowerCase()));
}

// Gives the same answer as compare being 0, but can refuse by length before decoding this text.
bool CString::equals(const wchar_t* text, StringPos start, int count) {
  CharIterator other(text);
  return equalChars(this, other, start, count, false);
}

bool CString::equals(const wchar_t* text, int index, int count) {
  return equals(text, getPosition(index), count);
}

bool CString::equals(const char* text, StringPos start, int count) {
  CharIterator other(text);
  return equalChars(this, other, start, count, false);
}

bool CString::equals(const char* text, int index, int count) {
  return equals(text, getPosition(index), count);
}

bool CString::equals(IString* text, StringPos start, int count) {
  CharIterator other(text);
  return equalChars(this, other, start, count, false);
}

bool CString::equals(IString* text, int index, int count) {
  return equals(text, getPosition(index), count);
}

// The length shortcut holds here as well, since folding never changes the number of characters.
bool CString::equalsIgnoreCase(const wchar_t* text, StringPos start, int count) {
  CharIterator other(text);
  return equalChars(this, other, start, count, true);
}

bool CString::equalsIgnoreCase(const wchar_t* text, int index, int count) {
  return equalsIgnoreCase(text, getPosition(index), count);
}

bool CString::equalsIgnoreCase(const char* text, StringPos start, int count) {
  CharIterator other(text);
  return equalChars(this, other, start, count, true);
}

bool CString::equalsIgnoreCase(const char* text, int index, int count) {
  return equalsIgnoreCase(text, getPosition(index), count);
}

bool CString::equalsIgnoreCase(IString* text, StringPos start, int count) {
  CharIterator other(text);
  return equalChars(this, other, start, count, true);
}

bool CString::equalsIgnoreCase(IString* text, int index, int count) {
  return equalsIgnoreCase(text, getPosition(index), count);
}

// ======================================================================================
// Search
// ======================================================================================

bool CString::startsWith(const wchar_t* text, StringPos start) {
  CharIterator other(text);
  // The prefix flag makes the end of the other text a success, so an empty text is a prefix at any
  // start, even at the end of the string.
  return compareChars(this, other, start, -1, true) == 0;
}

bool CString::startsWith(const wchar_t* text, int index) {
  return startsWith(text, getPosition(index));
}

bool CString::startsWith(const char* text, StringPos start) {
  CharIterator other(text);
  return compareChars(this, other, start, -1, true) == 0;
}

bool CString::startsWith(const char* text, int index) {
  return startsWith(text, getPosition(index));
}

bool CString::startsWith(IString* text, StringPos start) {
  CharIterator other(text);
  return compareChars(this, other, start, -1, true) == 0;
}

bool CString::startsWith(IString* text, int index) { return startsWith(text, getPosition(index)); }

bool CString::startsWithIgnoreCase(const wchar_t* text, StringPos start) {
  CharIterator other(text);
  return compareCharsIgnoreCase(this, other, start, -1, true) == 0;
}

bool CString::startsWithIgnoreCase(const wchar_t* text, int index) {
  return startsWithIgnoreCase(text, getPosition(index));
}

bool CString::startsWithIgnoreCase(const char* text, StringPos start) {
  CharIterator other(text);
  return compareCharsIgnoreCase(this, other, start, -1, true) == 0;
}

bool CString::startsWithIgnoreCase(const char* text, int index) {
  return startsWithIgnoreCase(text, getPosition(index));
}

bool CString::startsWithIgnoreCase(IString* text, StringPos start) {
  CharIterator other(text);
  return compareCharsIgnoreCase(this, other, start, -1, true) == 0;
}

bool CString::startsWithIgnoreCase(IString* text, int index) {
  return startsWithIgnoreCase(text, getPosition(index));
}

// Takes no start, because the place follows from the two lengths. The pattern is measured first
// and then rewound for the comparison.
bool CString::endsWith(const wchar_t* text) {
  CharIterator other(text);
  return endsWithChars(this, other, false);
}

bool CString::endsWith(const char* text) {
  CharIterator other(text);
  return endsWithChars(this, other, false);
}

bool CString::endsWith(IString* text) {
  CharIterator other(text);
  return endsWithChars(this, other, false);
}

bool CString::endsWithIgnoreCase(const wchar_t* text) {
  CharIterator other(text);
  return endsWithChars(this, other, true);
}

bool CString::endsWithIgnoreCase(const char* text) {
  CharIterator other(text);
  return endsWithChars(this, other, true);
}

bool CString::endsWithIgnoreCase(IString* text) {
  CharIterator other(text);
  return endsWithChars(this, other, true);
}

// A code point needs no pattern iterator: each character is tested in one pass, and the member
// number, always 0 here, is not asked for.
StringPos CString::find(int codePoint, StringPos start) {
  return findFirstMatching(this, start, CodePointMatch(codePoint, false), nullptr);
}

StringPos CString::find(int codePoint, int index) { return find(codePoint, getPosition(index)); }

// An empty text is found at the start position itself, which comes back unchanged.
StringPos CString::find(const wchar_t* text, StringPos start) {
  CharIterator pattern(text);
  return findChars(this, pattern, start, false);
}

StringPos CString::find(const wchar_t* text, int index) { return find(text, getPosition(index)); }

StringPos CString::find(const char* text, StringPos start) {
  CharIterator pattern(text);
  return findChars(this, pattern, start, false);
}

StringPos CString::find(const char* text, int index) { return find(text, getPosition(index)); }

StringPos CString::find(IString* text, StringPos start) {
  CharIterator pattern(text);
  return findChars(this, pattern, start, false);
}

StringPos CString::find(IString* text, int index) { return find(text, getPosition(index)); }

StringPos CString::findCharsIgnoreCase(CharIterator& pattern, StringPos start) {
  StringPos at = start;
  // Tries the scan over raw units first. On false the position may have moved forward to the first
  // place that needs real folding, which is why the general search continues from it and not from
  // the start. For "key" in the UTF-16 text "abcé-key" it resumes at {3, 6}.
  if (findASCIIIgnoreCase(m_data, m_byteLength, m_encoding->getId(), foldedASCII(pattern), &at)) {
    return at;
  }
  return findChars(this, pattern, at, true);
}

StringPos CString::findIgnoreCase(int codePoint, StringPos start) {
  return findFirstMatching(this, start, CodePointMatch(codePoint, true), nullptr);
}

StringPos CString::findIgnoreCase(int codePoint, int index) {
  return findIgnoreCase(codePoint, getPosition(index));
}

StringPos CString::findIgnoreCase(const wchar_t* text, StringPos start) {
  CharIterator pattern(text);
  return findCharsIgnoreCase(pattern, start);
}

StringPos CString::findIgnoreCase(const wchar_t* text, int index) {
  return findIgnoreCase(text, getPosition(index));
}

StringPos CString::findIgnoreCase(const char* text, StringPos start) {
  // An ASCII pattern is folded straight from its bytes.
  StringPos at = start;
  // A null text skips this road, since foldedASCII reads through the pointer. The pattern is not
  // decoded by an iterator unless the general search is needed.
  if (text &&
      findASCIIIgnoreCase(m_data, m_byteLength, m_encoding->getId(), foldedASCII(text), &at)) {
    return at;
  }
  CharIterator pattern(text);
  return findChars(this, pattern, at, true);
}

StringPos CString::findIgnoreCase(const char* text, int index) {
  return findIgnoreCase(text, getPosition(index));
}

StringPos CString::findIgnoreCase(IString* text, StringPos start) {
  CharIterator pattern(text);
  return findCharsIgnoreCase(pattern, start);
}

StringPos CString::findIgnoreCase(IString* text, int index) {
  return findIgnoreCase(text, getPosition(index));
}

// The start limits where an occurrence may begin, not where it ends: for "abc" in "abcabc", start
// 3 gives 3 and start 2 gives 0.
StringPos CString::findLast(const wchar_t* text, StringPos start) {
  CharIterator pattern(text);
  return findLastChars(this, pattern, start, false);
}

StringPos CString::findLast(const wchar_t* text, int index) {
  return findLast(text, getPosition(index));
}

StringPos CString::findLast(const char* text, StringPos start) {
  CharIterator pattern(text);
  return findLastChars(this, pattern, start, false);
}

StringPos CString::findLast(const char* text, int index) {
  return findLast(text, getPosition(index));
}

StringPos CString::findLast(IString* text, StringPos start) {
  CharIterator pattern(text);
  return findLastChars(this, pattern, start, false);
}

StringPos CString::findLast(IString* text, int index) { return findLast(text, getPosition(index)); }

// Unlike the text forms, this one reads backwards from the start if the encoding allows it, so a
// match near the end is found quickly.
StringPos CString::findLast(int codePoint, StringPos start) {
  return findLastMatching(this, start, CodePointMatch(codePoint, false), nullptr);
}

StringPos CString::findLast(int codePoint, int index) {
  return findLast(codePoint, getPosition(index));
}

StringPos CString::findLastIgnoreCase(const wchar_t* text, StringPos start) {
  CharIterator pattern(text);
  return findLastChars(this, pattern, start, true);
}

StringPos CString::findLastIgnoreCase(const wchar_t* text, int index) {
  return findLastIgnoreCase(text, getPosition(index));
}

StringPos CString::findLastIgnoreCase(const char* text, StringPos start) {
  CharIterator pattern(text);
  return findLastChars(this, pattern, start, true);
}

StringPos CString::findLastIgnoreCase(const char* text, int index) {
  return findLastIgnoreCase(text, getPosition(index));
}

StringPos CString::findLastIgnoreCase(IString* text, StringPos start) {
  CharIterator pattern(text);
  return findLastChars(this, pattern, start, true);
}

StringPos CString::findLastIgnoreCase(IString* text, int index) {
  return findLastIgnoreCase(text, getPosition(index));
}

// The character at the start position is included, as in the exact form.
StringPos CString::findLastIgnoreCase(int codePoint, StringPos start) {
  return findLastMatching(this, start, CodePointMatch(codePoint, true), nullptr);
}

StringPos CString::findLastIgnoreCase(int codePoint, int index) {
  return findLastIgnoreCase(codePoint, getPosition(index));
}

// Each text is searched for separately from the start and the leftmost hit wins, so the time grows
// with the number of texts. The parameter which receives the entry's number, or -1 when none is
// found.
StringPos CString::findFirstOf(const WideTextList& texts, StringPos start, int* which) {
  return findFirstOfTexts(this, texts, start, false, which);
}

StringPos CString::findFirstOf(const WideTextList& texts, int index, int* which) {
  return findFirstOf(texts, getPosition(index), which);
}

StringPos CString::findFirstOf(const Latin1TextList& texts, StringPos start, int* which) {
  return findFirstOfTexts(this, texts, start, false, which);
}

StringPos CString::findFirstOf(const Latin1TextList& texts, int index, int* which) {
  return findFirstOf(texts, getPosition(index), which);
}

StringPos CString::findFirstOf(const StringTextList& texts, StringPos start, int* which) {
  return findFirstOfTexts(this, texts, start, false, which);
}

StringPos CString::findFirstOf(const StringTextList& texts, int index, int* which) {
  return findFirstOf(texts, getPosition(index), which);
}

// Reads the text once and tests each character against the whole set; which receives the number of
// the member that matched. The iterator lives in this method because the matcher holds just a
// reference to it.
StringPos CString::findFirstOf(const WideCharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findFirstMatching(this, start, CharSetMatch{members, false}, which);
}

StringPos CString::findFirstOf(const WideCharSet& chars, int index, int* which) {
  return findFirstOf(chars, getPosition(index), which);
}

StringPos CString::findFirstOf(const Latin1CharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findFirstMatching(this, start, CharSetMatch{members, false}, which);
}

StringPos CString::findFirstOf(const Latin1CharSet& chars, int index, int* which) {
  return findFirstOf(chars, getPosition(index), which);
}

StringPos CString::findFirstOf(const UTF32CharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findFirstMatching(this, start, CharSetMatch{members, false}, which);
}

StringPos CString::findFirstOf(const UTF32CharSet& chars, int index, int* which) {
  return findFirstOf(chars, getPosition(index), which);
}

StringPos CString::findFirstOfIgnoreCase(const WideTextList& texts, StringPos start, int* which) {
  return findFirstOfTexts(this, texts, start, true, which);
}

StringPos CString::findFirstOfIgnoreCase(const WideTextList& texts, int index, int* which) {
  return findFirstOfIgnoreCase(texts, getPosition(index), which);
}

StringPos CString::findFirstOfIgnoreCase(const Latin1TextList& texts, StringPos start, int* which) {
  return findFirstOfTexts(this, texts, start, true, which);
}

StringPos CString::findFirstOfIgnoreCase(const Latin1TextList& texts, int index, int* which) {
  return findFirstOfIgnoreCase(texts, getPosition(index), which);
}

StringPos CString::findFirstOfIgnoreCase(const StringTextList& texts, StringPos start, int* which) {
  return findFirstOfTexts(this, texts, start, true, which);
}

StringPos CString::findFirstOfIgnoreCase(const StringTextList& texts, int index, int* which) {
  return findFirstOfIgnoreCase(texts, getPosition(index), which);
}

// When case is ignored, which may name a member that differs in case from the character found: the
// first one that folds to the same character.
StringPos CString::findFirstOfIgnoreCase(const WideCharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findFirstMatching(this, start, CharSetMatch{members, true}, which);
}

StringPos CString::findFirstOfIgnoreCase(const WideCharSet& chars, int index, int* which) {
  return findFirstOfIgnoreCase(chars, getPosition(index), which);
}

StringPos CString::findFirstOfIgnoreCase(const Latin1CharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findFirstMatching(this, start, CharSetMatch{members, true}, which);
}

StringPos CString::findFirstOfIgnoreCase(const Latin1CharSet& chars, int index, int* which) {
  return findFirstOfIgnoreCase(chars, getPosition(index), which);
}

StringPos CString::findFirstOfIgnoreCase(const UTF32CharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findFirstMatching(this, start, CharSetMatch{members, true}, which);
}

StringPos CString::findFirstOfIgnoreCase(const UTF32CharSet& chars, int index, int* which) {
  return findFirstOfIgnoreCase(chars, getPosition(index), which);
}

// The winner is the occurrence that begins furthest right, at or before the start; it may reach
// beyond the start.
StringPos CString::findLastOf(const WideTextList& texts, StringPos start, int* which) {
  return findLastOfTexts(this, texts, start, false, which);
}

StringPos CString::findLastOf(const WideTextList& texts, int index, int* which) {
  return findLastOf(texts, getPosition(index), which);
}

StringPos CString::findLastOf(const Latin1TextList& texts, StringPos start, int* which) {
  return findLastOfTexts(this, texts, start, false, which);
}

StringPos CString::findLastOf(const Latin1TextList& texts, int index, int* which) {
  return findLastOf(texts, getPosition(index), which);
}

StringPos CString::findLastOf(const StringTextList& texts, StringPos start, int* which) {
  return findLastOfTexts(this, texts, start, false, which);
}

StringPos CString::findLastOf(const StringTextList& texts, int index, int* which) {
  return findLastOf(texts, getPosition(index), which);
}

// Tests characters and not texts, so it can read backwards and stop at the first hit; the text
// list form above has to search forwards for each entry.
StringPos CString::findLastOf(const WideCharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findLastMatching(this, start, CharSetMatch{members, false}, which);
}

StringPos CString::findLastOf(const WideCharSet& chars, int index, int* which) {
  return findLastOf(chars, getPosition(index), which);
}

StringPos CString::findLastOf(const Latin1CharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findLastMatching(this, start, CharSetMatch{members, false}, which);
}

StringPos CString::findLastOf(const Latin1CharSet& chars, int index, int* which) {
  return findLastOf(chars, getPosition(index), which);
}

StringPos CString::findLastOf(const UTF32CharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findLastMatching(this, start, CharSetMatch{members, false}, which);
}

StringPos CString::findLastOf(const UTF32CharSet& chars, int index, int* which) {
  return findLastOf(chars, getPosition(index), which);
}

StringPos CString::findLastOfIgnoreCase(const WideTextList& texts, StringPos start, int* which) {
  return findLastOfTexts(this, texts, start, true, which);
}

StringPos CString::findLastOfIgnoreCase(const WideTextList& texts, int index, int* which) {
  return findLastOfIgnoreCase(texts, getPosition(index), which);
}

StringPos CString::findLastOfIgnoreCase(const Latin1TextList& texts, StringPos start, int* which) {
  return findLastOfTexts(this, texts, start, true, which);
}

StringPos CString::findLastOfIgnoreCase(const Latin1TextList& texts, int index, int* which) {
  return findLastOfIgnoreCase(texts, getPosition(index), which);
}

StringPos CString::findLastOfIgnoreCase(const StringTextList& texts, StringPos start, int* which) {
  return findLastOfTexts(this, texts, start, true, which);
}

StringPos CString::findLastOfIgnoreCase(const StringTextList& texts, int index, int* which) {
  return findLastOfIgnoreCase(texts, getPosition(index), which);
}

// The position is the same as searching for both cases of each member, without the caller having
// to list them.
StringPos CString::findLastOfIgnoreCase(const WideCharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findLastMatching(this, start, CharSetMatch{members, true}, which);
}

StringPos CString::findLastOfIgnoreCase(const WideCharSet& chars, int index, int* which) {
  return findLastOfIgnoreCase(chars, getPosition(index), which);
}

StringPos CString::findLastOfIgnoreCase(const Latin1CharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findLastMatching(this, start, CharSetMatch{members, true}, which);
}

StringPos CString::findLastOfIgnoreCase(const Latin1CharSet& chars, int index, int* which) {
  return findLastOfIgnoreCase(chars, getPosition(index), which);
}

StringPos CString::findLastOfIgnoreCase(const UTF32CharSet& chars, StringPos start, int* which) {
  CharIterator members(chars);
  return findLastMatching(this, start, CharSetMatch{members, true}, which);
}

StringPos CString::findLastOfIgnoreCase(const UTF32CharSet& chars, int index, int* which) {
  return findLastOfIgnoreCase(chars, getPosition(index), which);
}

// ======================================================================================
// Building
// ======================================================================================

P<IString> CString::substring(StringPos from, StringPos to) {
  // Both ends are brought inside the text, so wrong positions shorten the result and do not read
  // outside the buffer.
  from = boundedPosition(this, from);
  to = boundedPosition(this, to);
  // A range given in reverse becomes an empty one at its start; the ends are not swapped.
  if (to.byteOffset < from.byteOffset || to.charIndex < from.charIndex) to = from;
  // No bytes are copied. The slice points into this string's data, so it is also given this
  // string, without which the bytes could go away under it. A small slice can therefore keep a
  // large text in memory.
  return make<CStringSlice>(m_data + from.byteOffset, to.byteOffset - from.byteOffset,
                            to.charIndex - from.charIndex, m_encoding, this);
}
P<IString> CString::substring(int fromIndex, int toIndex) {
  // An upper index of -1 means the end, so substring(2, -1) of "hello" is "llo".
  return substring(getPosition(fromIndex), getPosition(toIndex));
}

// Appending replaces 0 characters at the end. The redo ignores the index it gets, as append on the
// UTF-8 form finds its own end.
P<IString> CString::append(const wchar_t* text) {
  CharIterator chars(text);
  return replaceAtImpl(this, endOf(this), 0, NewText(chars),
                       [&](IString* utf8, int) { return utf8->append(text); });
}

P<IString> CString::append(const char* text) {
  CharIterator chars(text);
  return replaceAtImpl(this, endOf(this), 0, NewText(chars),
                       [&](IString* utf8, int) { return utf8->append(text); });
}

P<IString> CString::append(IString* text) {
  CharIterator chars(text);
  return replaceAtImpl(this, endOf(this), 0, NewText(chars),
                       [&](IString* utf8, int) { return utf8->append(text); });
}

// Prepending replaces 0 characters at the beginning, so the whole of this text is copied after the
// new one.
P<IString> CString::prepend(const wchar_t* text) {
  CharIterator chars(text);
  return replaceAtImpl(this, kBegin, 0, NewText(chars),
                       [&](IString* utf8, int) { return utf8->prepend(text); });
}

P<IString> CString::prepend(const char* text) {
  CharIterator chars(text);
  return replaceAtImpl(this, kBegin, 0, NewText(chars),
                       [&](IString* utf8, int) { return utf8->prepend(text); });
}

P<IString> CString::prepend(IString* text) {
  CharIterator chars(text);
  return replaceAtImpl(this, kBegin, 0, NewText(chars),
                       [&](IString* utf8, int) { return utf8->prepend(text); });
}

// The redo gets the index after it was brought inside the text, but the original count; a negative
// or too large count is cut again in the same way by a string that follows the same rules.
P<IString> CString::replaceAt(StringPos at, int count, const wchar_t* text) {
  CharIterator chars(text);
  return replaceAtImpl(this, at, count, NewText(chars), [&](IString* utf8, int index) {
    return utf8->replaceAt(index, count, text);
  });
}

P<IString> CString::replaceAt(int index, int count, const wchar_t* text) {
  return replaceAt(getPosition(index), count, text);
}

P<IString> CString::replaceAt(StringPos at, int count, const char* text) {
  CharIterator chars(text);
  return replaceAtImpl(this, at, count, NewText(chars), [&](IString* utf8, int index) {
    return utf8->replaceAt(index, count, text);
  });
}

P<IString> CString::replaceAt(int index, int count, const char* text) {
  return replaceAt(getPosition(index), count, text);
}

P<IString> CString::replaceAt(StringPos at, int count, IString* text) {
  CharIterator chars(text);
  return replaceAtImpl(this, at, count, NewText(chars), [&](IString* utf8, int index) {
    return utf8->replaceAt(index, count, text);
  });
}

P<IString> CString::replaceAt(int index, int count, IString* text) {
  return replaceAt(getPosition(index), count, text);
}

// ======================================================================================
// Tokens and counts
// ======================================================================================

P<IString> CString::nextToken(StringPos* pos, const wchar_t* delimiter) {
  CharIterator pattern(delimiter);
  return nextTokenImpl(this, pos, TextSearch{this, pattern, false}, nullptr);
}

P<IString> CString::nextToken(StringPos* pos, const char* delimiter) {
  CharIterator pattern(delimiter);
  return nextTokenImpl(this, pos, TextSearch{this, pattern, false}, nullptr);
}

P<IString> CString::nextToken(StringPos* pos, IString* delimiter) {
  CharIterator pattern(delimiter);
  return nextTokenImpl(this, pos, TextSearch{this, pattern, false}, nullptr);
}

// The delimiter is one character, so the next start lies one character after it, however many
// bytes that takes.
P<IString> CString::nextToken(StringPos* pos, int delimiter) {
  return nextTokenImpl(this, pos, charSearch(this, CodePointMatch(delimiter, false)), nullptr);
}

P<IString> CString::nextTokenIgnoreCase(StringPos* pos, const wchar_t* delimiter) {
  CharIterator pattern(delimiter);
  return nextTokenImpl(this, pos, TextSearch{this, pattern, true}, nullptr);
}

P<IString> CString::nextTokenIgnoreCase(StringPos* pos, const char* delimiter) {
  CharIterator pattern(delimiter);
  return nextTokenImpl(this, pos, TextSearch{this, pattern, true}, nullptr);
}

P<IString> CString::nextTokenIgnoreCase(StringPos* pos, IString* delimiter) {
  CharIterator pattern(delimiter);
  return nextTokenImpl(this, pos, TextSearch{this, pattern, true}, nullptr);
}

P<IString> CString::nextTokenIgnoreCase(StringPos* pos, int delimiter) {
  return nextTokenImpl(this, pos, charSearch(this, CodePointMatch(delimiter, true)), nullptr);
}

// The parameter which tells what ended the token: the number of the delimiter found, or -1 for the
// last token and for the null after it.
P<IString> CString::nextTokenOf(StringPos* pos, const WideTextList& texts, int* which) {
  return nextTokenImpl(this, pos, textListSearch(this, texts, false, false), which);
}

P<IString> CString::nextTokenOf(StringPos* pos, const Latin1TextList& texts, int* which) {
  return nextTokenImpl(this, pos, textListSearch(this, texts, false, false), which);
}

P<IString> CString::nextTokenOf(StringPos* pos, const StringTextList& texts, int* which) {
  return nextTokenImpl(this, pos, textListSearch(this, texts, false, false), which);
}

// Any member of the set ends a token, so two delimiters in a row give an empty token between them:
// "a;,b" with the set ";," gives "a", an empty token and "b".
P<IString> CString::nextTokenOf(StringPos* pos, const WideCharSet& chars, int* which) {
  CharIterator members(chars);
  return nextTokenImpl(this, pos, charSearch(this, CharSetMatch{members, false}), which);
}

P<IString> CString::nextTokenOf(StringPos* pos, const Latin1CharSet& chars, int* which) {
  CharIterator members(chars);
  return nextTokenImpl(this, pos, charSearch(this, CharSetMatch{members, false}), which);
}

P<IString> CString::nextTokenOf(StringPos* pos, const UTF32CharSet& chars, int* which) {
  CharIterator members(chars);
  return nextTokenImpl(this, pos, charSearch(this, CharSetMatch{members, false}), which);
}

P<IString> CString::nextTokenOfIgnoreCase(StringPos* pos, const WideTextList& texts, int* which) {
  return nextTokenImpl(this, pos, textListSearch(this, texts, true, false), which);
}

P<IString> CString::nextTokenOfIgnoreCase(StringPos* pos, const Latin1TextList& texts, int* which) {
  return nextTokenImpl(this, pos, textListSearch(this, texts, true, false), which);
}

P<IString> CString::nextTokenOfIgnoreCase(StringPos* pos, const StringTextList& texts, int* which) {
  return nextTokenImpl(this, pos, textListSearch(this, texts, true, false), which);
}

P<IString> CString::nextTokenOfIgnoreCase(StringPos* pos, const WideCharSet& chars, int* which) {
  CharIterator members(chars);
  return nextTokenImpl(this, pos, charSearch(this, CharSetMatch{members, true}), which);
}

P<IString> CString::nextTokenOfIgnoreCase(StringPos* pos, const Latin1CharSet& chars, int* which) {
  CharIterator members(chars);
  return nextTokenImpl(this, pos, charSearch(this, CharSetMatch{members, true}), which);
}

P<IString> CString::nextTokenOfIgnoreCase(StringPos* pos, const UTF32CharSet& chars, int* which) {
  CharIterator members(chars);
  return nextTokenImpl(this, pos, charSearch(this, CharSetMatch{members, true}), which);
}

// Occurrences are counted without overlap, in the same way that replace finds them, so the number
// equals the replacements that replace would make.
int CString::count(const wchar_t* text) {
  CharIterator pattern(text);
  return countImpl(this, TextSearch{this, pattern, false});
}

int CString::count(const char* text) {
  CharIterator pattern(text);
  return countImpl(this, TextSearch{this, pattern, false});
}

int CString::count(IString* text) {
  CharIterator pattern(text);
  return countImpl(this, TextSearch{this, pattern, false});
}

// A single character goes through the simple counting pass, without the position steps that a text
// needs.
int CString::count(int codePoint) { return countMatching(this, CodePointMatch(codePoint, false)); }

int CString::countIgnoreCase(const wchar_t* text) {
  CharIterator pattern(text);
  return countImpl(this, TextSearch{this, pattern, true});
}

int CString::countIgnoreCase(const char* text) {
  CharIterator pattern(text);
  return countImpl(this, TextSearch{this, pattern, true});
}

int CString::countIgnoreCase(IString* text) {
  CharIterator pattern(text);
  return countImpl(this, TextSearch{this, pattern, true});
}

int CString::countIgnoreCase(int codePoint) {
  return countMatching(this, CodePointMatch(codePoint, true));
}

// Empty entries are skipped, since one of them would end the count at once. Where two entries
// begin at the same place the earlier one is counted, and the search goes on after it.
int CString::countOf(const WideTextList& texts) {
  return countImpl(this, textListSearch(this, texts, false, true));
}

int CString::countOf(const Latin1TextList& texts) {
  return countImpl(this, textListSearch(this, texts, false, true));
}

int CString::countOf(const StringTextList& texts) {
  return countImpl(this, textListSearch(this, texts, false, true));
}

// Each character counts at most once, even if several members match it.
int CString::countOf(const WideCharSet& chars) {
  CharIterator members(chars);
  return countMatching(this, CharSetMatch{members, false});
}

int CString::countOf(const Latin1CharSet& chars) {
  CharIterator members(chars);
  return countMatching(this, CharSetMatch{members, false});
}

int CString::countOf(const UTF32CharSet& chars) {
  CharIterator members(chars);
  return countMatching(this, CharSetMatch{members, false});
}

int CString::countOfIgnoreCase(const WideTextList& texts) {
  return countImpl(this, textListSearch(this, texts, true, true));
}

int CString::countOfIgnoreCase(const Latin1TextList& texts) {
  return countImpl(this, textListSearch(this, texts, true, true));
}

int CString::countOfIgnoreCase(const StringTextList& texts) {
  return countImpl(this, textListSearch(this, texts, true, true));
}

int CString::countOfIgnoreCase(const WideCharSet& chars) {
  CharIterator members(chars);
  return countMatching(this, CharSetMatch{members, true});
}

int CString::countOfIgnoreCase(const Latin1CharSet& chars) {
  CharIterator members(chars);
  return countMatching(this, CharSetMatch{members, true});
}

int CString::countOfIgnoreCase(const UTF32CharSet& chars) {
  CharIterator members(chars);
  return countMatching(this, CharSetMatch{members, true});
}

// ======================================================================================
// Trimming
// ======================================================================================

P<IString> CString::trim(int codePoint) {
  // The two flags say which sides are trimmed. If there is nothing to trim, the result is still a
  // slice of this string and not the string itself.
  return trimImpl(this, CodePointMatch(codePoint, false), true, true);
}

P<IString> CString::trimIgnoreCase(int codePoint) {
  return trimImpl(this, CodePointMatch(codePoint, true), true, true);
}

// With the right side left alone, the slice runs to the end mark, which substring turns into the
// real end.
P<IString> CString::trimLeft(int codePoint) {
  return trimImpl(this, CodePointMatch(codePoint, false), true, false);
}

P<IString> CString::trimLeftIgnoreCase(int codePoint) {
  return trimImpl(this, CodePointMatch(codePoint, true), true, false);
}

// The left pass is skipped and the slice starts at the beginning, so matching characters in front
// are kept.
P<IString> CString::trimRight(int codePoint) {
  return trimImpl(this, CodePointMatch(codePoint, false), false, true);
}

P<IString> CString::trimRightIgnoreCase(int codePoint) {
  return trimImpl(this, CodePointMatch(codePoint, true), false, true);
}

// The members are tested one by one at each character, so trimming with a set removes any mixture
// of them: "-+ab+-" with the set "+-" gives "ab".
P<IString> CString::trimOf(const WideCharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, false}, true, true);
}

P<IString> CString::trimOf(const Latin1CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, false}, true, true);
}

P<IString> CString::trimOf(const UTF32CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, false}, true, true);
}

P<IString> CString::trimOfIgnoreCase(const WideCharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, true}, true, true);
}

P<IString> CString::trimOfIgnoreCase(const Latin1CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, true}, true, true);
}

P<IString> CString::trimOfIgnoreCase(const UTF32CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, true}, true, true);
}

// The order of the members has no effect on the result, since trimming only asks whether any of
// them matches.
P<IString> CString::trimLeftOf(const WideCharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, false}, true, false);
}

P<IString> CString::trimLeftOf(const Latin1CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, false}, true, false);
}

P<IString> CString::trimLeftOf(const UTF32CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, false}, true, false);
}

P<IString> CString::trimLeftOfIgnoreCase(const WideCharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, true}, true, false);
}

P<IString> CString::trimLeftOfIgnoreCase(const Latin1CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, true}, true, false);
}

P<IString> CString::trimLeftOfIgnoreCase(const UTF32CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, true}, true, false);
}

// In an encoding that cannot be read backwards this reads the whole text, not just its end.
P<IString> CString::trimRightOf(const WideCharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, false}, false, true);
}

P<IString> CString::trimRightOf(const Latin1CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, false}, false, true);
}

P<IString> CString::trimRightOf(const UTF32CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, false}, false, true);
}

P<IString> CString::trimRightOfIgnoreCase(const WideCharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, true}, false, true);
}

P<IString> CString::trimRightOfIgnoreCase(const Latin1CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, true}, false, true);
}

P<IString> CString::trimRightOfIgnoreCase(const UTF32CharSet& chars) {
  CharIterator members(chars);
  return trimImpl(this, CharSetMatch{members, true}, false, true);
}

// ======================================================================================
// Replacement
// ======================================================================================

P<IString> CString::replace(const wchar_t* from, const wchar_t* to) {
  // Two iterators are needed, because the writing pass goes on searching for the pattern while the
  // new text is read again at each occurrence. An empty pattern replaces nothing, and an empty
  // replacement removes the occurrences.
  CharIterator pattern(from);
  CharIterator replacement(to);
  return replaceImpl(this, TextSearch{this, pattern, false}, NewText(replacement),
                     [&](IString* utf8) { return utf8->replace(from, to); });
}

P<IString> CString::replace(const char* from, const char* to) {
  CharIterator pattern(from);
  CharIterator replacement(to);
  return replaceImpl(this, TextSearch{this, pattern, false}, NewText(replacement),
                     [&](IString* utf8) { return utf8->replace(from, to); });
}

P<IString> CString::replace(IString* from, IString* to) {
  CharIterator pattern(from);
  CharIterator replacement(to);
  return replaceImpl(this, TextSearch{this, pattern, false}, NewText(replacement),
                     [&](IString* utf8) { return utf8->replace(from, to); });
}

// Two code points may differ in byte size, so even this form measures first and builds a new
// buffer instead of writing over the old bytes.
P<IString> CString::replace(int fromCodePoint, int toCodePoint) {
  return replaceImpl(this, charSearch(this, CodePointMatch(fromCodePoint, false)),
                     NewText(toCodePoint),
                     [&](IString* utf8) { return utf8->replace(fromCodePoint, toCodePoint); });
}

// Ignoring case affects the search only: the new text is inserted as given and does not take on
// the case of what it replaces.
P<IString> CString::replaceIgnoreCase(const wchar_t* from, const wchar_t* to) {
  CharIterator pattern(from);
  CharIterator replacement(to);
  return replaceImpl(this, TextSearch{this, pattern, true}, NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceIgnoreCase(from, to); });
}

P<IString> CString::replaceIgnoreCase(const char* from, const char* to) {
  CharIterator pattern(from);
  CharIterator replacement(to);
  return replaceImpl(this, TextSearch{this, pattern, true}, NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceIgnoreCase(from, to); });
}

P<IString> CString::replaceIgnoreCase(IString* from, IString* to) {
  CharIterator pattern(from);
  CharIterator replacement(to);
  return replaceImpl(this, TextSearch{this, pattern, true}, NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceIgnoreCase(from, to); });
}

P<IString> CString::replaceIgnoreCase(int fromCodePoint, int toCodePoint) {
  return replaceImpl(
      this, charSearch(this, CodePointMatch(fromCodePoint, true)), NewText(toCodePoint),
      [&](IString* utf8) { return utf8->replaceIgnoreCase(fromCodePoint, toCodePoint); });
}

// All entries get the same replacement, and the text inserted is not searched again, because the
// search runs over the old string.
P<IString> CString::replaceOf(const WideTextList& texts, const wchar_t* to) {
  CharIterator replacement(to);
  return replaceImpl(this, textListSearch(this, texts, false, true), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOf(texts, to); });
}

P<IString> CString::replaceOf(const Latin1TextList& texts, const char* to) {
  CharIterator replacement(to);
  return replaceImpl(this, textListSearch(this, texts, false, true), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOf(texts, to); });
}

P<IString> CString::replaceOf(const StringTextList& texts, IString* to) {
  CharIterator replacement(to);
  return replaceImpl(this, textListSearch(this, texts, false, true), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOf(texts, to); });
}

// Each matching character is replaced on its own, so a run of three members gives the new text
// three times.
P<IString> CString::replaceOf(const WideCharSet& chars, IString* to) {
  CharIterator members(chars);
  CharIterator replacement(to);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, false}), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOf(chars, to); });
}

P<IString> CString::replaceOf(const Latin1CharSet& chars, IString* to) {
  CharIterator members(chars);
  CharIterator replacement(to);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, false}), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOf(chars, to); });
}

P<IString> CString::replaceOf(const UTF32CharSet& chars, IString* to) {
  CharIterator members(chars);
  CharIterator replacement(to);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, false}), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOf(chars, to); });
}

// The redo passes the same set and code point on; the matcher and its iterator are made anew by
// the method called on the UTF-8 form.
P<IString> CString::replaceOf(const WideCharSet& chars, int toCodePoint) {
  CharIterator members(chars);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, false}), NewText(toCodePoint),
                     [&](IString* utf8) { return utf8->replaceOf(chars, toCodePoint); });
}

P<IString> CString::replaceOf(const Latin1CharSet& chars, int toCodePoint) {
  CharIterator members(chars);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, false}), NewText(toCodePoint),
                     [&](IString* utf8) { return utf8->replaceOf(chars, toCodePoint); });
}

P<IString> CString::replaceOf(const UTF32CharSet& chars, int toCodePoint) {
  CharIterator members(chars);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, false}), NewText(toCodePoint),
                     [&](IString* utf8) { return utf8->replaceOf(chars, toCodePoint); });
}

P<IString> CString::replaceOfIgnoreCase(const WideTextList& texts, const wchar_t* to) {
  CharIterator replacement(to);
  return replaceImpl(this, textListSearch(this, texts, true, true), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOfIgnoreCase(texts, to); });
}

P<IString> CString::replaceOfIgnoreCase(const Latin1TextList& texts, const char* to) {
  CharIterator replacement(to);
  return replaceImpl(this, textListSearch(this, texts, true, true), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOfIgnoreCase(texts, to); });
}

P<IString> CString::replaceOfIgnoreCase(const StringTextList& texts, IString* to) {
  CharIterator replacement(to);
  return replaceImpl(this, textListSearch(this, texts, true, true), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOfIgnoreCase(texts, to); });
}

// The set and the replacement have separate iterators, since the matcher rewinds its own at every
// character tested.
P<IString> CString::replaceOfIgnoreCase(const WideCharSet& chars, IString* to) {
  CharIterator members(chars);
  CharIterator replacement(to);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, true}), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOfIgnoreCase(chars, to); });
}

P<IString> CString::replaceOfIgnoreCase(const Latin1CharSet& chars, IString* to) {
  CharIterator members(chars);
  CharIterator replacement(to);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, true}), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOfIgnoreCase(chars, to); });
}

P<IString> CString::replaceOfIgnoreCase(const UTF32CharSet& chars, IString* to) {
  CharIterator members(chars);
  CharIterator replacement(to);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, true}), NewText(replacement),
                     [&](IString* utf8) { return utf8->replaceOfIgnoreCase(chars, to); });
}

// A code point that not even UTF-8 can hold is left out by measure, so the matching characters are
// then removed.
P<IString> CString::replaceOfIgnoreCase(const WideCharSet& chars, int toCodePoint) {
  CharIterator members(chars);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, true}), NewText(toCodePoint),
                     [&](IString* utf8) { return utf8->replaceOfIgnoreCase(chars, toCodePoint); });
}

P<IString> CString::replaceOfIgnoreCase(const Latin1CharSet& chars, int toCodePoint) {
  CharIterator members(chars);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, true}), NewText(toCodePoint),
                     [&](IString* utf8) { return utf8->replaceOfIgnoreCase(chars, toCodePoint); });
}

P<IString> CString::replaceOfIgnoreCase(const UTF32CharSet& chars, int toCodePoint) {
  CharIterator members(chars);
  return replaceImpl(this, charSearch(this, CharSetMatch{members, true}), NewText(toCodePoint),
                     [&](IString* utf8) { return utf8->replaceOfIgnoreCase(chars, toCodePoint); });
}

// ======================================================================================
// Case conversion and accessors
// ======================================================================================

P<IString> CString::toLowerCase() { return caseMap(this, &lowerCaseOf); }
// Works character for character, so no character becomes two and the length stays the same. An
// empty text, or one without a character to change, comes back as this object.
P<IString> CString::toUpperCase() { return caseMap(this, &upperCaseOf); }

// An object always holds a text, if only an empty one: null data was turned into an empty string
// when it was made.
bool CString::isNull() { return false; }
int CString::getEncodingId() { return m_encoding->getId(); }
bool CString::isEncoding(int idTag) { return m_encoding->getId() == idTag; }
P<ICharEncoding> CString::getEncoding() { return m_encoding; }
int CString::getLength() { return m_charCount; }
bool CString::isEmpty() { return m_charCount == 0; }
bool CString::isZeroTerminated() { return m_zeroTerminated; }
P<IString> CString::toZeroTerminated() {
  if (m_zeroTerminated) return selfRef(this);
  // The copy constructor adds the terminator. This is needed only for bytes that were borrowed or
  // adopted without one; a copied string already has it.
  return make<CString>(*this);
}
// The pointer belongs to the string, or to whoever lent it the bytes, so the caller must keep the
// string alive while using it and must not free it.
const void* CString::getData() { return m_data; }
int CString::getByteLength() { return m_byteLength; }

// Makes a new string on each call, even when this one is already UTF-8, so the replacement code
// asks for it only when a character does not fit. The cast presents this object as a general
// string to convert from.
P<IString> CString::toUTF8() { return make<CUTF8String>(static_cast<IString*>(this)); }

}  // namespace vemo

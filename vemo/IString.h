/*
 * Declares the contract for immutable text as one abstract class, with overloads that take the
 * other text as a UTF-16 pointer, a Latin-1 pointer or a string object, and in many searches also
 * as one code point, a list of texts or a set of characters. A caller typically gets a StringPos
 * from a position or search method, passes it to a comparison, slice, replacement or token method,
 * and carries on with the returned string. Every method is pure virtual, so a concrete class must
 * supply them all, and adding one here leaves each implementing class abstract until it defines
 * it. Each IgnoreCase method has a case-sensitive twin with the same parameters, and the two
 * families have to be kept in step.
 */
#pragma once
#include "vemo/ICharEncoding.h"
#include "vemo/IComparable.h"
#include "vemo/P.h"
#include "vemo/StringPos.h"
#include "vemo/TCharArray.h"
#include "vemo/TTextList.h"

namespace vemo {

// Declared ahead of the class because StringTextList below needs the name IString* before the
// class body has been seen.
class IString;

// The element type decides how the characters are read, so these are distinct types that select
// different overloads. The same bytes filed in the narrow list are taken as Latin-1, so UTF-8 text
// put there would be read one byte per character.
typedef TTextList<const wchar_t*> WideTextList;  // UTF-16 texts
typedef TTextList<const char*> Latin1TextList;   // Latin-1 texts
typedef TTextList<IString*> StringTextList;
typedef TCharArray<wchar_t> WideCharSet;        // UTF-16 units
typedef TCharArray<char> Latin1CharSet;         // Latin-1 bytes
// One element holds any code point, while a code point above U+FFFF needs two UTF-16 units and one
// above U+00FF has no Latin-1 byte. The element is unsigned int, although the methods for a single
// character take and return int.
typedef TCharArray<unsigned int> UTF32CharSet;  // code points

// An immutable text over a byte buffer and a character encoding. Every operation works
// on code points whatever the encoding. Narrow texts are Latin-1 (except for collate,
// which reads the C runtime's code page), wide texts UTF-16; text pointers must not be
// null. Start positions move only this string; the other text is read from its
// beginning. An index of -1 and the position {-1, -1} mean the end. Operations that
// "change" the string return a new one (or this one, where nothing changes).
class IString : public virtual IComparable {
 public:
  // Positions and characters.
  virtual StringPos getPosition(int index) = 0;
  // Counts in code points, not bytes or UTF-16 units. In a variable-width encoding such as UTF-8,
  // code point n has no fixed byte offset, so stepping on from a known position saves finding the
  // place again from an index.
  virtual StringPos movePosition(StringPos from, int n) = 0;
  // Takes no position, so the answer holds for the string as a whole and not for one place in it.
  virtual bool canMoveBackwards() = 0;
  // The position is passed by pointer because the step is written back to it, so one variable can
  // drive a whole scan. Keep a copy first if the place before the step is still needed, for
  // example as the start of a slice.
  virtual int nextChar(StringPos* pos) = 0;
  virtual int previousChar(StringPos* pos) = 0;
  // Leaves it to the caller to know that the place lies inside the string; use charAt when that
  // has not been established. A literal index such as 0 selects this int form, while a StringPos
  // selects the one below.
  virtual int charAtUnchecked(int index) = 0;
  virtual int charAtUnchecked(StringPos pos) = 0;
  virtual int charAt(int index) = 0;
  virtual int charAt(StringPos pos) = 0;

  // Comparison, equality and hashing; count -1 compares to the end of both texts.
  virtual int hashCode() = 0;
  // The position form has no default arguments, so the count must be written out. That also keeps
  // a call with the text alone unambiguous, because only the index form can accept it.
  virtual int compare(const wchar_t* text, StringPos start, int count) = 0;
  // Default arguments are chosen by the static type of the object in the call, not by the
  // overrider that runs. An implementing class that declares other defaults would make the same
  // call behave differently through the class and through this interface, so the 0 and -1 have to
  // be repeated there.
  virtual int compare(const wchar_t* text, int index = 0, int count = -1) = 0;
  virtual int compare(const char* text, StringPos start, int count) = 0;
  virtual int compare(const char* text, int index = 0, int count = -1) = 0;
  virtual int compare(IString* text, StringPos start, int count) = 0;
  // A class that declares only some of these overloads hides the rest for callers who use the
  // class type directly, since name lookup stops at the first scope that has the name.
  virtual int compare(IString* text, int index = 0, int count = -1) = 0;
  virtual int compareIgnoreCase(const wchar_t* text, StringPos start, int count) = 0;
  virtual int compareIgnoreCase(const wchar_t* text, int index = 0, int count = -1) = 0;
  virtual int compareIgnoreCase(const char* text, StringPos start, int count) = 0;
  virtual int compareIgnoreCase(const char* text, int index = 0, int count = -1) = 0;
  virtual int compareIgnoreCase(IString* text, StringPos start, int count) = 0;
  virtual int compareIgnoreCase(IString* text, int index = 0, int count = -1) = 0;
  virtual int collate(const wchar_t* text) = 0;
  // The parameter is code page text, unlike the narrow texts of the other methods. The byte E9
  // hex, for instance, is é in Latin-1 but й in Windows code page 1251, so a literal with bytes
  // above 7F hex can order differently here than in compare.
  virtual int collate(const char* codePageText) = 0;
  // Collation has no start or count and takes both texts whole. To order by a part of a string,
  // collate the result of substring.
  virtual int collate(IString* text) = 0;
  virtual int collateIgnoreCase(const wchar_t* text) = 0;
  virtual int collateIgnoreCase(const char* codePageText) = 0;
  virtual int collateIgnoreCase(IString* text) = 0;
  virtual bool equals(const wchar_t* text, StringPos start, int count) = 0;
  // With the default count both texts must end together: "abcd" at index 2 equals "cd", but at
  // index 0 it does not, because the start moves only this string. A count limits the test, so
  // "abc" equals "abd" with a count of 2.
  virtual bool equals(const wchar_t* text, int index = 0, int count = -1) = 0;
  virtual bool equals(const char* text, StringPos start, int count) = 0;
  virtual bool equals(const char* text, int index = 0, int count = -1) = 0;
  virtual bool equals(IString* text, StringPos start, int count) = 0;
  virtual bool equals(IString* text, int index = 0, int count = -1) = 0;
  virtual bool equalsIgnoreCase(const wchar_t* text, StringPos start, int count) = 0;
  virtual bool equalsIgnoreCase(const wchar_t* text, int index = 0, int count = -1) = 0;
  virtual bool equalsIgnoreCase(const char* text, StringPos start, int count) = 0;
  virtual bool equalsIgnoreCase(const char* text, int index = 0, int count = -1) = 0;
  virtual bool equalsIgnoreCase(IString* text, StringPos start, int count) = 0;
  virtual bool equalsIgnoreCase(IString* text, int index = 0, int count = -1) = 0;

  // Prefix and suffix tests.
  virtual bool startsWith(const wchar_t* text, StringPos start) = 0;
  // Tests for the text at the start without asking that this string end there, which is how it
  // differs from equals with count -1. "abcde" at index 2 starts with "cd" but does not equal it.
  virtual bool startsWith(const wchar_t* text, int index = 0) = 0;
  virtual bool startsWith(const char* text, StringPos start) = 0;
  virtual bool startsWith(const char* text, int index = 0) = 0;
  virtual bool startsWith(IString* text, StringPos start) = 0;
  virtual bool startsWith(IString* text, int index = 0) = 0;
  virtual bool startsWithIgnoreCase(const wchar_t* text, StringPos start) = 0;
  virtual bool startsWithIgnoreCase(const wchar_t* text, int index = 0) = 0;
  virtual bool startsWithIgnoreCase(const char* text, StringPos start) = 0;
  virtual bool startsWithIgnoreCase(const char* text, int index = 0) = 0;
  virtual bool startsWithIgnoreCase(IString* text, StringPos start) = 0;
  virtual bool startsWithIgnoreCase(IString* text, int index = 0) = 0;
  // Takes no start, since the place to compare follows from the end of this string and the length
  // of the text.
  virtual bool endsWith(const wchar_t* text) = 0;
  virtual bool endsWith(const char* text) = 0;
  virtual bool endsWith(IString* text) = 0;
  virtual bool endsWithIgnoreCase(const wchar_t* text) = 0;
  virtual bool endsWithIgnoreCase(const char* text) = 0;
  virtual bool endsWithIgnoreCase(IString* text) = 0;

  // Forward search: the place of the first match at or after the start.
  virtual StringPos find(int codePoint, StringPos start) = 0;
  // A char or wchar_t argument converts to int and lands here, not in the text overloads. Where
  // char is signed, a Latin-1 byte such as E9 hex arrives as -23 instead of 233, so cast it to
  // unsigned char first.
  virtual StringPos find(int codePoint, int index = 0) = 0;
  virtual StringPos find(const wchar_t* text, StringPos start) = 0;
  // The start is included in the search. To find the next match, start past the last one: in
  // "abcabc" the text "abc" is found at 0 from index 0, and at 3 from index 1.
  virtual StringPos find(const wchar_t* text, int index = 0) = 0;
  virtual StringPos find(const char* text, StringPos start) = 0;
  virtual StringPos find(const char* text, int index = 0) = 0;
  virtual StringPos find(IString* text, StringPos start) = 0;
  virtual StringPos find(IString* text, int index = 0) = 0;
  virtual StringPos findIgnoreCase(int codePoint, StringPos start) = 0;
  virtual StringPos findIgnoreCase(int codePoint, int index = 0) = 0;
  virtual StringPos findIgnoreCase(const wchar_t* text, StringPos start) = 0;
  virtual StringPos findIgnoreCase(const wchar_t* text, int index = 0) = 0;
  virtual StringPos findIgnoreCase(const char* text, StringPos start) = 0;
  virtual StringPos findIgnoreCase(const char* text, int index = 0) = 0;
  virtual StringPos findIgnoreCase(IString* text, StringPos start) = 0;
  virtual StringPos findIgnoreCase(IString* text, int index = 0) = 0;
  // The earliest of several texts or characters; `which` (may be null) receives the
  // number of the entry or member found, or -1.
  virtual StringPos findFirstOf(const WideTextList& texts, StringPos start, int* which) = 0;
  // The index stands before `which`, so a caller who wants the entry number has to write the start
  // too, as in findFirstOf(texts, 0, &which). Earliest refers to the place in this string, not to
  // the order of the list: for the entries "b" and "a" in "xab" the match is "a" at index 1, and
  // `which` is 1.
  virtual StringPos findFirstOf(const WideTextList& texts, int index = 0, int* which = nullptr) = 0;
  virtual StringPos findFirstOf(const Latin1TextList& texts, StringPos start, int* which) = 0;
  virtual StringPos findFirstOf(const Latin1TextList& texts, int index = 0,
                                int* which = nullptr) = 0;
  virtual StringPos findFirstOf(const StringTextList& texts, StringPos start, int* which) = 0;
  virtual StringPos findFirstOf(const StringTextList& texts, int index = 0,
                                int* which = nullptr) = 0;
  // With a set, a match is a single character, so the number in `which` is that of a member of the
  // set and not a place in this string.
  virtual StringPos findFirstOf(const WideCharSet& chars, StringPos start, int* which) = 0;
  virtual StringPos findFirstOf(const WideCharSet& chars, int index = 0, int* which = nullptr) = 0;
  virtual StringPos findFirstOf(const Latin1CharSet& chars, StringPos start, int* which) = 0;
  virtual StringPos findFirstOf(const Latin1CharSet& chars, int index = 0,
                                int* which = nullptr) = 0;
  virtual StringPos findFirstOf(const UTF32CharSet& chars, StringPos start, int* which) = 0;
  virtual StringPos findFirstOf(const UTF32CharSet& chars, int index = 0, int* which = nullptr) = 0;
  virtual StringPos findFirstOfIgnoreCase(const WideTextList& texts, StringPos start,
                                          int* which) = 0;
  virtual StringPos findFirstOfIgnoreCase(const WideTextList& texts, int index = 0,
                                          int* which = nullptr) = 0;
  virtual StringPos findFirstOfIgnoreCase(const Latin1TextList& texts, StringPos start,
                                          int* which) = 0;
  virtual StringPos findFirstOfIgnoreCase(const Latin1TextList& texts, int index = 0,
                                          int* which = nullptr) = 0;
  virtual StringPos findFirstOfIgnoreCase(const StringTextList& texts, StringPos start,
                                          int* which) = 0;
  virtual StringPos findFirstOfIgnoreCase(const StringTextList& texts, int index = 0,
                                          int* which = nullptr) = 0;
  virtual StringPos findFirstOfIgnoreCase(const WideCharSet& chars, StringPos start,
                                          int* which) = 0;
  virtual StringPos findFirstOfIgnoreCase(const WideCharSet& chars, int index = 0,
                                          int* which = nullptr) = 0;
  virtual StringPos findFirstOfIgnoreCase(const Latin1CharSet& chars, StringPos start,
                                          int* which) = 0;
  virtual StringPos findFirstOfIgnoreCase(const Latin1CharSet& chars, int index = 0,
                                          int* which = nullptr) = 0;
  virtual StringPos findFirstOfIgnoreCase(const UTF32CharSet& chars, StringPos start,
                                          int* which) = 0;
  virtual StringPos findFirstOfIgnoreCase(const UTF32CharSet& chars, int index = 0,
                                          int* which = nullptr) = 0;

  // Backward search: the last match that begins at or before the start.
  virtual StringPos findLast(const wchar_t* text, StringPos start) = 0;
  // The default start is -1, the end, where the forward searches default to 0. The start limits
  // where a match begins, not where it ends: in "abcabc" a search for "abc" from index 3 gives 3,
  // though the match runs on to index 5, while from index 2 it gives 0.
  virtual StringPos findLast(const wchar_t* text, int index = -1) = 0;
  virtual StringPos findLast(const char* text, StringPos start) = 0;
  virtual StringPos findLast(const char* text, int index = -1) = 0;
  virtual StringPos findLast(IString* text, StringPos start) = 0;
  virtual StringPos findLast(IString* text, int index = -1) = 0;
  virtual StringPos findLast(int codePoint, StringPos start) = 0;
  virtual StringPos findLast(int codePoint, int index = -1) = 0;
  virtual StringPos findLastIgnoreCase(const wchar_t* text, StringPos start) = 0;
  virtual StringPos findLastIgnoreCase(const wchar_t* text, int index = -1) = 0;
  virtual StringPos findLastIgnoreCase(const char* text, StringPos start) = 0;
  virtual StringPos findLastIgnoreCase(const char* text, int index = -1) = 0;
  virtual StringPos findLastIgnoreCase(IString* text, StringPos start) = 0;
  virtual StringPos findLastIgnoreCase(IString* text, int index = -1) = 0;
  virtual StringPos findLastIgnoreCase(int codePoint, StringPos start) = 0;
  virtual StringPos findLastIgnoreCase(int codePoint, int index = -1) = 0;
  virtual StringPos findLastOf(const WideTextList& texts, StringPos start, int* which) = 0;
  // To receive `which` while searching the whole string, pass -1 as the index. Passing 0, as one
  // would for findFirstOf, leaves only matches that begin at the first character.
  virtual StringPos findLastOf(const WideTextList& texts, int index = -1, int* which = nullptr) = 0;
  virtual StringPos findLastOf(const Latin1TextList& texts, StringPos start, int* which) = 0;
  virtual StringPos findLastOf(const Latin1TextList& texts, int index = -1,
                               int* which = nullptr) = 0;
  virtual StringPos findLastOf(const StringTextList& texts, StringPos start, int* which) = 0;
  virtual StringPos findLastOf(const StringTextList& texts, int index = -1,
                               int* which = nullptr) = 0;
  virtual StringPos findLastOf(const WideCharSet& chars, StringPos start, int* which) = 0;
  virtual StringPos findLastOf(const WideCharSet& chars, int index = -1, int* which = nullptr) = 0;
  virtual StringPos findLastOf(const Latin1CharSet& chars, StringPos start, int* which) = 0;
  virtual StringPos findLastOf(const Latin1CharSet& chars, int index = -1,
                               int* which = nullptr) = 0;
  virtual StringPos findLastOf(const UTF32CharSet& chars, StringPos start, int* which) = 0;
  virtual StringPos findLastOf(const UTF32CharSet& chars, int index = -1, int* which = nullptr) = 0;
  virtual StringPos findLastOfIgnoreCase(const WideTextList& texts, StringPos start,
                                         int* which) = 0;
  virtual StringPos findLastOfIgnoreCase(const WideTextList& texts, int index = -1,
                                         int* which = nullptr) = 0;
  virtual StringPos findLastOfIgnoreCase(const Latin1TextList& texts, StringPos start,
                                         int* which) = 0;
  virtual StringPos findLastOfIgnoreCase(const Latin1TextList& texts, int index = -1,
                                         int* which = nullptr) = 0;
  virtual StringPos findLastOfIgnoreCase(const StringTextList& texts, StringPos start,
                                         int* which) = 0;
  virtual StringPos findLastOfIgnoreCase(const StringTextList& texts, int index = -1,
                                         int* which = nullptr) = 0;
  virtual StringPos findLastOfIgnoreCase(const WideCharSet& chars, StringPos start, int* which) = 0;
  virtual StringPos findLastOfIgnoreCase(const WideCharSet& chars, int index = -1,
                                         int* which = nullptr) = 0;
  virtual StringPos findLastOfIgnoreCase(const Latin1CharSet& chars, StringPos start,
                                         int* which) = 0;
  virtual StringPos findLastOfIgnoreCase(const Latin1CharSet& chars, int index = -1,
                                         int* which = nullptr) = 0;
  virtual StringPos findLastOfIgnoreCase(const UTF32CharSet& chars, StringPos start,
                                         int* which) = 0;
  virtual StringPos findLastOfIgnoreCase(const UTF32CharSet& chars, int index = -1,
                                         int* which = nullptr) = 0;

  // Building: a substring is a slice sharing this string's bytes; the other results
  // are new strings in this string's encoding (UTF-8 when a new character does not fit).
  virtual P<IString> substring(StringPos from, StringPos to) = 0;
  // As a slice shares the bytes of its source, the byte after its last one may belong to the rest
  // of the source. Read getData of a slice only up to getByteLength, or go through
  // toZeroTerminated before handing it to code that looks for a terminator.
  virtual P<IString> substring(int fromIndex, int toIndex) = 0;
  // The result must be used, as this string stays as it was. Its encoding can differ from this
  // string's: Latin-1 "é" is one byte, but with "€" appended the result is UTF-8 with two bytes
  // for "é" and three for "€", so byte offsets worked out on the old string no longer apply.
  virtual P<IString> append(const wchar_t* text) = 0;
  virtual P<IString> append(const char* text) = 0;
  virtual P<IString> append(IString* text) = 0;
  // Every index into the old text moves up by the length of the new one: with "ab" put before
  // "xyz", the "x" goes from index 0 to index 2.
  virtual P<IString> prepend(const wchar_t* text) = 0;
  virtual P<IString> prepend(const char* text) = 0;
  virtual P<IString> prepend(IString* text) = 0;
  virtual P<IString> replaceAt(StringPos at, int count, const wchar_t* text) = 0;
  // The count says how many code points of this string give way, and the text may be longer or
  // shorter than that. For "abcde", index 1, count 2 and the text "X" the result is "aXde".
  virtual P<IString> replaceAt(int index, int count, const wchar_t* text) = 0;
  virtual P<IString> replaceAt(StringPos at, int count, const char* text) = 0;
  virtual P<IString> replaceAt(int index, int count, const char* text) = 0;
  virtual P<IString> replaceAt(StringPos at, int count, IString* text) = 0;
  virtual P<IString> replaceAt(int index, int count, IString* text) = 0;

  // Tokens: each call returns the piece from *pos to the next delimiter and moves *pos
  // past it; {-1, -1} means no token is left (and gives an empty pointer).
  virtual P<IString> nextToken(StringPos* pos, const wchar_t* delimiter) = 0;
  // Begin with the position of the first character and loop until the pointer returned is empty.
  // For "a,b" and "," the calls give "a", then "b", then an empty pointer. An empty string is a
  // token and not the end: "a,,b" has one between its two commas.
  virtual P<IString> nextToken(StringPos* pos, const char* delimiter) = 0;
  virtual P<IString> nextToken(StringPos* pos, IString* delimiter) = 0;
  virtual P<IString> nextToken(StringPos* pos, int delimiter) = 0;
  virtual P<IString> nextTokenIgnoreCase(StringPos* pos, const wchar_t* delimiter) = 0;
  virtual P<IString> nextTokenIgnoreCase(StringPos* pos, const char* delimiter) = 0;
  virtual P<IString> nextTokenIgnoreCase(StringPos* pos, IString* delimiter) = 0;
  virtual P<IString> nextTokenIgnoreCase(StringPos* pos, int delimiter) = 0;
  // `which` has no default here, unlike in findFirstOf, so each call must pass it. It tells the
  // delimiters apart when the caller has to know which one ended the token.
  virtual P<IString> nextTokenOf(StringPos* pos, const WideTextList& texts, int* which) = 0;
  virtual P<IString> nextTokenOf(StringPos* pos, const Latin1TextList& texts, int* which) = 0;
  virtual P<IString> nextTokenOf(StringPos* pos, const StringTextList& texts, int* which) = 0;
  virtual P<IString> nextTokenOf(StringPos* pos, const WideCharSet& chars, int* which) = 0;
  virtual P<IString> nextTokenOf(StringPos* pos, const Latin1CharSet& chars, int* which) = 0;
  virtual P<IString> nextTokenOf(StringPos* pos, const UTF32CharSet& chars, int* which) = 0;
  virtual P<IString> nextTokenOfIgnoreCase(StringPos* pos, const WideTextList& texts,
                                           int* which) = 0;
  virtual P<IString> nextTokenOfIgnoreCase(StringPos* pos, const Latin1TextList& texts,
                                           int* which) = 0;
  virtual P<IString> nextTokenOfIgnoreCase(StringPos* pos, const StringTextList& texts,
                                           int* which) = 0;
  virtual P<IString> nextTokenOfIgnoreCase(StringPos* pos, const WideCharSet& chars,
                                           int* which) = 0;
  virtual P<IString> nextTokenOfIgnoreCase(StringPos* pos, const Latin1CharSet& chars,
                                           int* which) = 0;
  virtual P<IString> nextTokenOfIgnoreCase(StringPos* pos, const UTF32CharSet& chars,
                                           int* which) = 0;

  // Counts of occurrences, from the left without overlap.
  virtual int count(const wchar_t* text) = 0;
  // Counting resumes after each match, so "aaaa" contains "aa" twice, not three times.
  virtual int count(const char* text) = 0;
  virtual int count(IString* text) = 0;
  virtual int count(int codePoint) = 0;
  virtual int countIgnoreCase(const wchar_t* text) = 0;
  virtual int countIgnoreCase(const char* text) = 0;
  virtual int countIgnoreCase(IString* text) = 0;
  virtual int countIgnoreCase(int codePoint) = 0;
  virtual int countOf(const WideTextList& texts) = 0;
  virtual int countOf(const Latin1TextList& texts) = 0;
  virtual int countOf(const StringTextList& texts) = 0;
  // Each character of this string that is in the set counts once: "banana" with the set a, n gives
  // 5.
  virtual int countOf(const WideCharSet& chars) = 0;
  virtual int countOf(const Latin1CharSet& chars) = 0;
  virtual int countOf(const UTF32CharSet& chars) = 0;
  virtual int countOfIgnoreCase(const WideTextList& texts) = 0;
  virtual int countOfIgnoreCase(const Latin1TextList& texts) = 0;
  virtual int countOfIgnoreCase(const StringTextList& texts) = 0;
  virtual int countOfIgnoreCase(const WideCharSet& chars) = 0;
  virtual int countOfIgnoreCase(const Latin1CharSet& chars) = 0;
  virtual int countOfIgnoreCase(const UTF32CharSet& chars) = 0;

  // Trimming: a slice without the matching characters at the chosen ends.
  virtual P<IString> trim(int codePoint) = 0;
  // There is no form without an argument, so a caller who wants white space removed has to name
  // the characters, usually through one of the sets.
  virtual P<IString> trimIgnoreCase(int codePoint) = 0;
  // Only the unbroken run at the chosen end goes, and the first character that does not match
  // stops it. For "--a-b--" and "-", trimLeft gives "a-b--", trimRight "--a-b" and trim "a-b".
  virtual P<IString> trimLeft(int codePoint) = 0;
  virtual P<IString> trimLeftIgnoreCase(int codePoint) = 0;
  virtual P<IString> trimRight(int codePoint) = 0;
  virtual P<IString> trimRightIgnoreCase(int codePoint) = 0;
  virtual P<IString> trimOf(const WideCharSet& chars) = 0;
  virtual P<IString> trimOf(const Latin1CharSet& chars) = 0;
  virtual P<IString> trimOf(const UTF32CharSet& chars) = 0;
  virtual P<IString> trimOfIgnoreCase(const WideCharSet& chars) = 0;
  virtual P<IString> trimOfIgnoreCase(const Latin1CharSet& chars) = 0;
  virtual P<IString> trimOfIgnoreCase(const UTF32CharSet& chars) = 0;
  virtual P<IString> trimLeftOf(const WideCharSet& chars) = 0;
  virtual P<IString> trimLeftOf(const Latin1CharSet& chars) = 0;
  virtual P<IString> trimLeftOf(const UTF32CharSet& chars) = 0;
  virtual P<IString> trimLeftOfIgnoreCase(const WideCharSet& chars) = 0;
  virtual P<IString> trimLeftOfIgnoreCase(const Latin1CharSet& chars) = 0;
  virtual P<IString> trimLeftOfIgnoreCase(const UTF32CharSet& chars) = 0;
  virtual P<IString> trimRightOf(const WideCharSet& chars) = 0;
  virtual P<IString> trimRightOf(const Latin1CharSet& chars) = 0;
  virtual P<IString> trimRightOf(const UTF32CharSet& chars) = 0;
  virtual P<IString> trimRightOfIgnoreCase(const WideCharSet& chars) = 0;
  virtual P<IString> trimRightOfIgnoreCase(const Latin1CharSet& chars) = 0;
  virtual P<IString> trimRightOfIgnoreCase(const UTF32CharSet& chars) = 0;

  // Replacement of every occurrence; this string itself when there is none.
  virtual P<IString> replace(const wchar_t* from, const wchar_t* to) = 0;
  // Both texts must be of the same kind; a wide text to find and a narrow replacement do not
  // compile together. As the result can be this very string, do not rely on it being a separate
  // object.
  virtual P<IString> replace(const char* from, const char* to) = 0;
  virtual P<IString> replace(IString* from, IString* to) = 0;
  // Replaces one character by one character, so the length in code points stays the same. The
  // length in bytes need not: in UTF-8 "a" takes one byte and "é" two.
  virtual P<IString> replace(int fromCodePoint, int toCodePoint) = 0;
  virtual P<IString> replaceIgnoreCase(const wchar_t* from, const wchar_t* to) = 0;
  virtual P<IString> replaceIgnoreCase(const char* from, const char* to) = 0;
  virtual P<IString> replaceIgnoreCase(IString* from, IString* to) = 0;
  virtual P<IString> replaceIgnoreCase(int fromCodePoint, int toCodePoint) = 0;
  virtual P<IString> replaceOf(const WideTextList& texts, const wchar_t* to) = 0;
  virtual P<IString> replaceOf(const Latin1TextList& texts, const char* to) = 0;
  virtual P<IString> replaceOf(const StringTextList& texts, IString* to) = 0;
  // With a set, the replacement is a string object or a code point; a plain text pointer converts
  // to neither and does not compile. Each matching character is replaced by the whole text, so the
  // result can be longer than this string.
  virtual P<IString> replaceOf(const WideCharSet& chars, IString* to) = 0;
  virtual P<IString> replaceOf(const Latin1CharSet& chars, IString* to) = 0;
  virtual P<IString> replaceOf(const UTF32CharSet& chars, IString* to) = 0;
  // A literal 0 as the second argument selects this overload and means code point 0, while nullptr
  // selects the string object form.
  virtual P<IString> replaceOf(const WideCharSet& chars, int toCodePoint) = 0;
  virtual P<IString> replaceOf(const Latin1CharSet& chars, int toCodePoint) = 0;
  virtual P<IString> replaceOf(const UTF32CharSet& chars, int toCodePoint) = 0;
  virtual P<IString> replaceOfIgnoreCase(const WideTextList& texts, const wchar_t* to) = 0;
  virtual P<IString> replaceOfIgnoreCase(const Latin1TextList& texts, const char* to) = 0;
  virtual P<IString> replaceOfIgnoreCase(const StringTextList& texts, IString* to) = 0;
  virtual P<IString> replaceOfIgnoreCase(const WideCharSet& chars, IString* to) = 0;
  virtual P<IString> replaceOfIgnoreCase(const Latin1CharSet& chars, IString* to) = 0;
  virtual P<IString> replaceOfIgnoreCase(const UTF32CharSet& chars, IString* to) = 0;
  virtual P<IString> replaceOfIgnoreCase(const WideCharSet& chars, int toCodePoint) = 0;
  virtual P<IString> replaceOfIgnoreCase(const Latin1CharSet& chars, int toCodePoint) = 0;
  virtual P<IString> replaceOfIgnoreCase(const UTF32CharSet& chars, int toCodePoint) = 0;

  // Case conversion through the Unicode tables; this string itself when nothing changes.
  virtual P<IString> toLowerCase() = 0;
  // Case partners do not always lie in the same small encoding: the upper case of ÿ (U+00FF) is
  // U+0178, which Latin-1 cannot hold. Ask the result for its encoding instead of assuming that of
  // this string.
  virtual P<IString> toUpperCase() = 0;

  // Accessors.
  virtual bool isNull() = 0;
  // Needed to make sense of getData, which returns untyped bytes. Ask the same object for both,
  // since a result can have another encoding than the string it was made from.
  virtual int getEncodingId() = 0;
  virtual bool isEncoding(int idTag) = 0;
  virtual P<ICharEncoding> getEncoding() = 0;
  // Counts code points, while getByteLength counts bytes. For "é€" this is 2 in any encoding that
  // holds both, but the bytes are 5 in UTF-8 and 4 in UTF-16.
  virtual int getLength() = 0;
  virtual bool isEmpty() = 0;
  virtual bool isZeroTerminated() = 0;
  // Hold the returned pointer in a variable for as long as its data is in use. In a chained call
  // to getData the temporary pointer is destroyed at the end of the full expression, and the bytes
  // may go with it.
  virtual P<IString> toZeroTerminated() = 0;
  virtual const void* getData() = 0;
  // Goes with getData: the size of the buffer in bytes, so a loop over UTF-16 units has to divide
  // it by two.
  virtual int getByteLength() = 0;
};

}  // namespace vemo

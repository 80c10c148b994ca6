#pragma once

namespace vemo {

// A place in a string: a character index and the byte offset of that character's
// first byte. {-1, -1} is the end of the string and also the result of a search
// that finds nothing; both numbers are always compared.
struct StringPos {
  int charIndex;
  int byteOffset;

  static constexpr StringPos begin() { return StringPos{0, 0}; }
  static constexpr StringPos end() { return StringPos{-1, -1}; }
  static constexpr StringPos notFound() { return StringPos{-1, -1}; }

  constexpr bool isEnd() const { return charIndex == -1 && byteOffset == -1; }
  constexpr bool isNotFound() const { return isEnd(); }
};

constexpr bool operator==(const StringPos& a, const StringPos& b) {
  return a.charIndex == b.charIndex && a.byteOffset == b.byteOffset;
}
constexpr bool operator!=(const StringPos& a, const StringPos& b) { return !(a == b); }

}  // namespace vemo

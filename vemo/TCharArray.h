#pragma once

namespace vemo {

// A set of characters passed to the Of-operations of IString: wchar_t units are read
// as UTF-16 (a surrogate pair is one member), char units as Latin-1, unsigned int
// units as UTF-32 code points. A count of -1 means zero-terminated; the first
// operation that meets -1 counts the units and keeps the count, so a set is counted
// once however often it is used.
template <class Unit>
struct TCharArray {
  const Unit* units;
  mutable int count;

  TCharArray(const Unit* units, int count = -1) : units(units), count(count) {}

  // The number of units, counted (and kept) on first use.
  int resolveCount() const {
    if (!units) count = 0;
    if (count < 0) {
      int n = 0;
      while (units && units[n] != 0) ++n;
      count = n;
    }
    return count;
  }
};

}  // namespace vemo

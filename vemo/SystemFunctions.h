#pragma once

namespace vemo {

// Gives up the processor for about one millisecond.
void yieldProcessor();

// The facts of the running system the version tests decide on.
struct OSVersionFacts {
  int platformId;  // 2 for the NT family
  int major;
  int minor;
};

// Asks the system once per process, since the version does not change while it runs; a
// failed query leaves the facts at 0.
OSVersionFacts queryOSVersionFacts();

// True when the system's version is at least the given one: the first pair applies on
// the NT family, the second elsewhere; -1 in the pair that applies gives false.
bool isOSVersionAtLeast(int ntMajor, int ntMinor, int win9xMajor, int win9xMinor);
bool isOSVersionAtLeast(const OSVersionFacts& facts, int ntMajor, int ntMinor, int win9xMajor,
                        int win9xMinor);

// True on the NT family when the major version equals the given one and the minor
// version is at least the given one ((5, 1): XP and Server 2003, not 2000, not Vista).
bool isNTVersionInFamily(int major, int minor);
bool isNTVersionInFamily(const OSVersionFacts& facts, int major, int minor);

// True on the NT family.
bool isWindowsNT();
bool isWindowsNT(const OSVersionFacts& facts);

}  // namespace vemo

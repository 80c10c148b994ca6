#pragma once

namespace vemo {

// Gives up the processor for about one millisecond.
void yieldProcessor();

// True when the running system's version is at least the given one: the first pair
// applies on the NT family, the second elsewhere; -1 in the pair that applies gives false.
bool isOSVersionAtLeast(int ntMajor, int ntMinor, int win9xMajor, int win9xMinor);

}  // namespace vemo

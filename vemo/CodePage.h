#pragma once

namespace vemo {

// The UTF-16 unit that the system's ANSI code page makes of one byte (low byte of the
// argument); 0 when the conversion produces no unit.
int cpCharToWChar(int byte);

}  // namespace vemo

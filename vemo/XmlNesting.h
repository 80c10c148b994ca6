#pragma once

namespace vemo {

// Whether the elements of the zero-terminated XML text nest more than limit levels deep
// (the outermost element is level 1), as the XML reader of the stores would read them.
// The reader descends recursively, so a text that nests deeper must not reach it. The
// buffer must hold at least four zero bytes at its end, as the reader needs too.
bool xmlNestsDeeperThan(const char* text, int limit);

}  // namespace vemo

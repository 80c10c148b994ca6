#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cwchar>

namespace vemo {

// The C runtime's formatted printing, always through one family: mingw's own, whose
// exponents have two digits as C99 asks (the system runtime's have three). Both write
// at most size units including the terminating zero and return what printf returns.
inline int runtimePrint(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
#ifdef __MINGW32__
  int written = __mingw_vsnprintf(buffer, size, format, args);
#else
  int written = std::vsnprintf(buffer, size, format, args);
#endif
  va_end(args);
  return written;
}

inline int runtimePrint(wchar_t* buffer, size_t size, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
#ifdef __MINGW32__
  int written = __mingw_vsnwprintf(buffer, size, format, args);
#else
  int written = std::vswprintf(buffer, size, format, args);
#endif
  va_end(args);
  return written;
}

}  // namespace vemo

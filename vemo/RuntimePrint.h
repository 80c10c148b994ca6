#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cwchar>

namespace vemo {

// The C runtime's formatted printing, always through one family: mingw's own, whose
// exponents have two digits as C99 asks (the system runtime's have three).
inline int runtimePrintList(char* buffer, size_t size, const char* format, va_list args) {
#ifdef __MINGW32__
  return __mingw_vsnprintf(buffer, size, format, args);
#else
  return std::vsnprintf(buffer, size, format, args);
#endif
}

inline int runtimePrintList(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
#ifdef __MINGW32__
  return __mingw_vsnwprintf(buffer, size, format, args);
#else
  return std::vswprintf(buffer, size, format, args);
#endif
}

// Writes at most size units including the terminating zero; returns what printf does.
template <class Char>
int runtimePrint(Char* buffer, size_t size, const Char* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = runtimePrintList(buffer, size, format, args);
  va_end(args);
  return written;
}

}  // namespace vemo

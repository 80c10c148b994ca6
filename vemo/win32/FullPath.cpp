#include "vemo/win32/FullPath.h"

#include <windows.h>

namespace vemo {
namespace win32 {

std::wstring fullPathOf(const std::wstring& path) {
  if (path.empty() || path.compare(0, 4, L"\\\\?\\") == 0) return path;
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

}  // namespace win32
}  // namespace vemo

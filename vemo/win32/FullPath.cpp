#include "vemo/win32/FullPath.h"

#include <windows.h>

#include <cwchar>

namespace vemo {
namespace win32 {

namespace {

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

}  // namespace

std::wstring fullPathOf(const std::wstring& path) {
  if (path.empty() || startsWith(path, L"\\\\?\\")) return path;
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

std::wstring ntPathOf(const std::wstring& path) {
  const std::wstring full = fullPathOf(path);
  if (startsWith(full, L"\\\\?\\") || startsWith(full, L"\\\\.\\")) {
    return L"\\??\\" + full.substr(4);
  }
  if (startsWith(full, L"\\\\")) return L"\\??\\UNC\\" + full.substr(2);
  if (full.size() < 3 || full[1] != L':' || full[2] != L'\\') return std::wstring();
  return L"\\??\\" + full;
}

}  // namespace win32
}  // namespace vemo

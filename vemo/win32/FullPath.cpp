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
  // Most paths fit the first try, which spares the call that asks for the size.
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, &full[0], nullptr);
  if (length >= MAX_PATH) {
    full.assign(length, L'\0');
    const DWORD room = length;
    length = GetFullPathNameW(path.c_str(), room, &full[0], nullptr);
    if (length >= room) return path;
  }
  if (length == 0) return path;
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

std::wstring deviceNamedBy(const std::wstring& path) {
  if (path.empty() || startsWith(path, L"\\\\?\\") || startsWith(path, L"\\\\.\\")) {
    return std::wstring();
  }
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  // Windows makes a device's name into a short path of the device form; a path that does
  // not fit names a file.
  if (length <= 4 || length >= MAX_PATH || std::wcsncmp(full, L"\\\\.\\", 4) != 0) {
    return std::wstring();
  }
  return std::wstring(full + 4, length - 4);
}

}  // namespace win32
}  // namespace vemo

#pragma once
#include <shlwapi.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "../support/TestText.h"
#include "vemo/IConstEnum.h"
#include "vemo/IString.h"
#include "vemo/NextAs.h"
#include "vemo/String.h"

namespace valuestorestest {

using testsupport::text;
using testsupport::utf8;

// The number of entries of the folder.
inline int filesIn(const testsupport::TempFolder& folder) {
  int count = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder.path(""))) {
    (void)entry;
    ++count;
  }
  return count;
}

// Every name of an enumeration, in its order.
inline std::vector<std::string> namesOf(vemo::IConstEnum* names) {
  std::vector<std::string> result;
  while (names->hasNext()) result.push_back(text(vemo::String(vemo::nextAs<vemo::IString>(names))));
  return result;
}

// A key of its own under HKEY_CURRENT_USER\Software with a name no other run uses,
// deleted with everything below it when the test ends, passed or failed.
class RegistryTestKey {
 public:
  RegistryTestKey() {
    static int counter = 0;
    m_path = L"Software\\zeb2_valuestores_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
             std::to_wstring(GetTickCount()) + L"_" + std::to_wstring(++counter);
  }
  ~RegistryTestKey() { SHDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str()); }
  RegistryTestKey(const RegistryTestKey&) = delete;
  RegistryTestKey& operator=(const RegistryTestKey&) = delete;

  // The path below HKEY_CURRENT_USER, "\" separated.
  const std::wstring& path() const { return m_path; }
  // The "registry:" URI of the key or of a path below it ("/" separated).
  std::string uri(const std::string& below = std::string()) const {
    std::string path(m_path.begin(), m_path.end());
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return "registry:HKEY_CURRENT_USER/" + path + (below.empty() ? "" : "/" + below);
  }
  bool exists(const std::wstring& below = std::wstring()) const {
    HKEY key = nullptr;
    std::wstring full = below.empty() ? m_path : m_path + L"\\" + below;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, full.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }
  // Writes a raw value below the key, creating it.
  void setRaw(const std::wstring& name, DWORD type, const void* data, DWORD size,
              const std::wstring& below = std::wstring()) const {
    std::wstring full = below.empty() ? m_path : m_path + L"\\" + below;
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, full.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                    nullptr);
    setRawData(key, name, type, data, size);
    RegCloseKey(key);
  }
  // The raw type and bytes of a value; false when it cannot be read.
  bool getRaw(const std::wstring& name, DWORD& type, std::vector<BYTE>& data,
              const std::wstring& below = std::wstring()) const {
    std::wstring full = below.empty() ? m_path : m_path + L"\\" + below;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, full.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    DWORD size = 0;
    bool read =
        RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    data.resize(size);
    read = read &&
           RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read;
  }

 private:
  // The native call stores the bytes as given; the registry function of some systems
  // adds a terminator to text data that lacks one.
  static void setRawData(HKEY key, const std::wstring& name, DWORD type, const void* data,
                         DWORD size) {
    struct CountedName {
      USHORT length;
      USHORT maximumLength;
      const wchar_t* buffer;
    };
    typedef LONG(WINAPI * SetValueKey)(HANDLE, CountedName*, ULONG, ULONG, const void*, ULONG);
    auto setValueKey = reinterpret_cast<SetValueKey>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetValueKey")));
    CountedName counted = {static_cast<USHORT>(name.size() * 2),
                           static_cast<USHORT>(name.size() * 2), name.c_str()};
    if (setValueKey) {
      setValueKey(key, &counted, 0, type, data, size);
    } else {
      RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    }
  }

  std::wstring m_path;
};

}  // namespace valuestorestest

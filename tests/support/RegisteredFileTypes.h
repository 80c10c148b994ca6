#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// File types registered under HKEY_CLASSES_ROOT for the life of one test and removed
// after it, also when it fails. They go there directly: the shell's association queries
// under Wine do not read the user's own classes.
class RegisteredFileTypes {
 public:
  RegisteredFileTypes() = default;
  RegisteredFileTypes(const RegisteredFileTypes&) = delete;
  RegisteredFileTypes& operator=(const RegisteredFileTypes&) = delete;
  ~RegisteredFileTypes() {
    for (const std::wstring& key : m_keys) RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  }

  // The extension key names the type's key, which holds its description and, when given,
  // its default icon and open command.
  void add(const wchar_t* extension, const wchar_t* progId, const wchar_t* description,
           const wchar_t* icon = nullptr, const wchar_t* command = nullptr) {
    m_keys.push_back(extension);
    m_keys.push_back(progId);
    setDefault(extension, progId);
    setDefault(progId, description);
    if (icon) setDefault(std::wstring(progId) + L"\\DefaultIcon", icon);
    if (command) setDefault(std::wstring(progId) + L"\\shell\\open\\command", command);
  }

 private:
  static void setDefault(const std::wstring& key, const wchar_t* value) {
    HKEY handle = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &handle, nullptr));
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  }

  std::vector<std::wstring> m_keys;
};

}  // namespace testsupport

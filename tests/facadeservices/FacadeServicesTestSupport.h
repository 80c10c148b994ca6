#pragma once
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "tests/support/TestText.h"
#include "vemo/CURI.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/win32/CItemIDList.h"

namespace facadetest {

using testsupport::text;
using vemo::CURI;
using vemo::IURI;
using vemo::make;
using vemo::P;
using vemo::String;

// A URI's text; a null URI reads "<null>".
inline std::string text(const vemo::IURI* uri) { return uri ? text(uri->toString()) : "<null>"; }

inline std::wstring wide(const vemo::String& s) {
  vemo::String z = vemo::String::toWCharZ(s);
  return std::wstring(static_cast<const wchar_t*>(z.getData()));
}

// COM for the thread while the object lives.
class ComScope {
 public:
  ComScope() : m_result(CoInitialize(nullptr)) {}
  ~ComScope() {
    if (SUCCEEDED(m_result)) CoUninitialize();
  }

 private:
  HRESULT m_result;
};

// An item-id list made of items whose data are the given byte strings.
inline vemo::win32::CItemIDList makeItemIDList(const std::vector<std::string>& items) {
  std::string bytes;
  for (const std::string& data : items) {
    const USHORT size = USHORT(data.size() + 2);
    bytes.append(reinterpret_cast<const char*>(&size), 2);
    bytes += data;
  }
  bytes.append(2, '\0');
  return vemo::win32::CItemIDList(reinterpret_cast<const ITEMIDLIST*>(bytes.data()), true);
}

// The data bytes of each item of a list.
inline std::vector<std::string> itemsOf(const ITEMIDLIST* list) {
  std::vector<std::string> items;
  for (const SHITEMID* item = &list->mkid; item->cb != 0;
       item = reinterpret_cast<const SHITEMID*>(reinterpret_cast<const BYTE*>(item) + item->cb)) {
    items.emplace_back(reinterpret_cast<const char*>(item->abID), item->cb - 2);
  }
  return items;
}

// The shell's list of a path or parse name; no list when the shell cannot parse it.
inline vemo::win32::CItemIDList parseDisplayName(const std::wstring& name) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHParseDisplayName(name.c_str(), nullptr, &list, 0, nullptr))) {
    return vemo::win32::CItemIDList();
  }
  return vemo::win32::CItemIDList(list, false);
}

// A registry key of its own under HKEY_CURRENT_USER\Software, with string values the
// test sets, deleted with everything below it when the test ends.
class ShellFoldersTestKey {
 public:
  ShellFoldersTestKey() {
    static int counter = 0;
    m_path = L"Software\\zeb2_facadeservices_test_" + std::to_wstring(GetCurrentProcessId()) +
             L"_" + std::to_wstring(++counter);
    RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &m_key,
                    nullptr);
  }
  ~ShellFoldersTestKey() {
    if (m_key) RegCloseKey(m_key);
    SHDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
  }
  ShellFoldersTestKey(const ShellFoldersTestKey&) = delete;
  ShellFoldersTestKey& operator=(const ShellFoldersTestKey&) = delete;

  void set(const std::wstring& name, const std::wstring& value) const {
    RegSetValueExW(m_key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(wchar_t)));
  }
  // The path below HKEY_CURRENT_USER.
  vemo::String path() const { return vemo::String::fromWChar(m_path.c_str()); }

 private:
  std::wstring m_path;
  HKEY m_key = nullptr;
};

}  // namespace facadetest

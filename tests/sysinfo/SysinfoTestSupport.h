#pragma once
// clang-format off
#include <winsock2.h>
#include <iphlpapi.h>
// clang-format on
#include <shlwapi.h>

#include <string>
#include <vector>

#include "../support/TestText.h"
#include "vemo/String.h"

namespace sysinfotest {

using testsupport::text;
using testsupport::utf8;

// The network adapter device class below HKEY_LOCAL_MACHINE.
const wchar_t kAdapterClassPath[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// An adapter identifier no other run and no installed adapter uses, in braces.
inline std::string uniqueAdapterName() {
  static int counter = 0;
  return "{zeb2-sysinfo-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount()) + "-" + std::to_string(++counter) + "}";
}

// Entries of the test's own below the network adapter class key. Every entry made is
// deleted when the object goes, passed or failed, and so is the class key when the
// test had to create it.
class AdapterClassEntries {
 public:
  AdapterClassEntries() {
    HKEY key = nullptr;
    m_classKeyExisted =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAdapterClassPath, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
  }
  ~AdapterClassEntries() {
    for (const std::wstring& entry : m_entries) {
      SHDeleteKeyW(HKEY_LOCAL_MACHINE, (std::wstring(kAdapterClassPath) + L"\\" + entry).c_str());
    }
    if (!m_classKeyExisted) SHDeleteKeyW(HKEY_LOCAL_MACHINE, kAdapterClassPath);
  }
  AdapterClassEntries(const AdapterClassEntries&) = delete;
  AdapterClassEntries& operator=(const AdapterClassEntries&) = delete;

  // Creates an entry under a fresh name and returns the name; values are added with
  // the setters below.
  std::wstring add(const std::string& instanceId) {
    static int counter = 0;
    std::wstring name = L"zeb2_sysinfo_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                        std::to_wstring(GetTickCount()) + L"_" + std::to_wstring(++counter);
    m_entries.push_back(name);
    setString(name, L"NetCfgInstanceId", instanceId);
    return name;
  }
  void setString(const std::wstring& entry, const wchar_t* value, const std::string& data) {
    std::wstring wide(data.begin(), data.end());
    set(entry, value, REG_SZ, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * 2));
  }
  void setDword(const std::wstring& entry, const wchar_t* value, DWORD data) {
    set(entry, value, REG_DWORD, &data, sizeof(data));
  }
  const std::vector<std::wstring>& entries() const { return m_entries; }
  bool exists(const std::wstring& entry) const {
    HKEY key = nullptr;
    std::wstring path = std::wstring(kAdapterClassPath) + L"\\" + entry;
    bool found =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
    return found;
  }

 private:
  void set(const std::wstring& entry, const wchar_t* value, DWORD type, const void* data,
           DWORD size) {
    std::wstring path = std::wstring(kAdapterClassPath) + L"\\" + entry;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
      RegSetValueExW(key, value, 0, type, static_cast<const BYTE*>(data), size);
      RegCloseKey(key);
    }
  }

  bool m_classKeyExisted = false;
  std::vector<std::wstring> m_entries;
};

// An adapter record as GetAdaptersAddresses returns it, with its texts kept beside it.
// Texts left empty are passed as empty strings; the "null" forms pass null pointers.
class SyntheticAdapter {
 public:
  std::string adapterName = "{00000000-0000-0000-0000-000000000000}";
  std::wstring description = L"Test Ethernet Controller";
  std::wstring friendlyName = L"Local Area Connection";
  std::wstring dnsSuffix = L"example.org";
  std::vector<BYTE> physicalAddress = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  DWORD flags = IP_ADAPTER_DHCP_ENABLED;
  IFTYPE type = IF_TYPE_ETHERNET_CSMACD;
  bool nullTexts = false;

  const IP_ADAPTER_ADDRESSES* record() {
    m_record = IP_ADAPTER_ADDRESSES{};
    m_record.Length = sizeof(m_record);
    m_record.AdapterName = const_cast<char*>(adapterName.c_str());
    m_record.Description = nullTexts ? nullptr : const_cast<wchar_t*>(description.c_str());
    m_record.FriendlyName = nullTexts ? nullptr : const_cast<wchar_t*>(friendlyName.c_str());
    m_record.DnsSuffix = nullTexts ? nullptr : const_cast<wchar_t*>(dnsSuffix.c_str());
    m_record.PhysicalAddressLength = static_cast<DWORD>(physicalAddress.size());
    for (size_t i = 0; i < physicalAddress.size() && i < MAX_ADAPTER_ADDRESS_LENGTH; ++i) {
      m_record.PhysicalAddress[i] = physicalAddress[i];
    }
    m_record.Flags = flags;
    m_record.IfType = type;
    return &m_record;
  }

 private:
  IP_ADAPTER_ADDRESSES m_record = {};
};

}  // namespace sysinfotest

/*
 * Turns a registry URI into a value store by splitting its path at the first slash into root key
 * name and sub-key; an unknown root name throws CError.
 */
#include "vemo/win32/CRegistryValueStoreFactory.h"

#include <algorithm>
#include <string>

#include "vemo/WideText.h"
#include "vemo/win32/CRegistryValueStore.h"

namespace vemo {
namespace win32 {

P<IValueStore> CRegistryValueStoreFactory::createValueStore(IURI* uri, int mode) {
  if (!uri || !uri->isScheme(String("registry"))) return nullptr;
  std::wstring path = toWideText(uri->getPath());
  size_t separator = path.find(L'/');
  std::wstring rootName = path.substr(0, separator);
  // Without a slash the whole path names the root and the sub-key stays empty, which opens the
  // root itself.
  std::wstring subKey =
      separator == std::wstring::npos ? std::wstring() : path.substr(separator + 1);
  std::replace(subKey.begin(), subKey.end(), L'/', L'\\');
  HKEY root = CRegistryValueStore::parseRootKey(fromWideText(rootName));
  return make<CRegistryValueStore>(root, fromWideText(subKey), mode);
}

}  // namespace win32
}  // namespace vemo

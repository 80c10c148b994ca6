/*
 * Builds file types from the Windows associations in two separate ways. enumerateFileTypes reads
 * the extension keys of the registry into m_types, adds groups gathered through m_perceivedIndex,
 * and replays that list on later calls. getFileType and getFileTypeForURI ask the shell about one
 * extension or path and keep the answer in m_cache, which the enumeration neither reads nor fills.
 * Both ways produce CFileType objects.
 */
#include "vemo/win32/CFileTypesManager.h"

#include <shlwapi.h>

#include <string>
#include <unordered_set>
#include <utility>

#include "vemo/CException.h"
#include "vemo/CURI.h"
#include "vemo/Cast.h"
#include "vemo/IIconFactory.h"
#include "vemo/IPathes.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/WideText.h"
#include "vemo/win32/CFileType.h"
#include "vemo/win32/CRegistryValueStore.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// The first number is matched with the values the perceived type lookup returns, and the order
// here is the order in which groups are reported. A value missing from the table, such as 6, gets
// no group, though its extensions are still listed one by one.
const CFileTypesManager::Group CFileTypesManager::kGroups[6] = {
    {2, "vemo.CFileTypesManager.ImageFiles", "Image Files"},
    {3, "vemo.CFileTypesManager.AudioFiles", "Audio Files"},
    {4, "vemo.CFileTypesManager.VideoFiles", "Video Files"},
    {1, "vemo.CFileTypesManager.TextFiles", "Text Files"},
    {5, "vemo.CFileTypesManager.CompressedFiles", "Compressed Files"},
    {7, "vemo.CFileTypesManager.SystemFiles", "System Files"},
};

namespace {

// SHGFI_USEFILEATTRIBUTES makes the shell go by the name and attributes it is given without
// looking at the disk, so a bare extension or a pattern works as a path.
const UINT kShellInfoFlags =
    SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
const int kAssocBufferLength = 1024;
const int kKeyNameLength = 512;

typedef HRESULT(WINAPI* AssocGetPerceivedTypeFunction)(PCWSTR, PERCEIVED*, PERCEIVEDFLAG*, PWSTR*);

// The returned pointer points into keep, so keep must outlive its use; that is why callers declare
// it as a local beside the call.
const wchar_t* wide(const String& text, String& keep) {
  keep = String::toWCharZ(text);
  return static_cast<const wchar_t*>(keep.getData());
}

// The record is cleared first, so a call that fills in nothing leaves an empty type name and icon
// index 0. loadExtensionTypes relies on this, as it does not test the result.
DWORD_PTR shellFileInfo(const String& path, DWORD attributes, SHFILEINFOW& info) {
  info = SHFILEINFOW();
  String keep;
  return SHGetFileInfoW(wide(path, keep), attributes, &info, sizeof info, kShellInfoFlags);
}

// One association text of the extension; null when the query fails.
String assocString(const String& extension, ASSOCF flags, ASSOCSTR what) {
  wchar_t buffer[kAssocBufferLength] = L"";
  DWORD length = kAssocBufferLength;
  String keep;
  // length goes in as the buffer's capacity in characters. Only S_OK counts; another success code
  // such as S_FALSE gives the null string too.
  if (AssocQueryStringW(flags, what, wide(extension, keep), nullptr, buffer, &length) != S_OK)
    return String(null);
  return String::fromWChar(buffer);
}

P<IURI> executableURIOf(const String& extension) {
  String path = assocString(extension, 0, ASSOCSTR_EXECUTABLE);
  if (path.isNull()) return P<IURI>();
  try {
    return windowsPathToURI(path);
  } catch (const CException&) {
    // An application path the conversion refuses just leaves the type without one.
    return P<IURI>();
  }
}

// Turns an icon location such as "C:\My App\app.exe",0 into C:\My App\app.exe,0 before it is
// converted to a URI.
String withoutQuotes(const String& text) { return text.replace("\"", "").replace("'", ""); }

String defaultIconPath(int id) { return getIconFactory()->getDefaultIconURI(id)->getPath(); }

}  // namespace

CFileTypesManager::CFileTypesManager() : CFileTypesManager(systemPerceivedTypeLookup()) {}

CFileTypesManager::CFileTypesManager(PerceivedTypeLookup lookup)
    : m_perceivedTypeLookup(std::move(lookup)) {}

CFileTypesManager::PerceivedTypeLookup CFileTypesManager::systemPerceivedTypeLookup() {
  // GetModuleHandleW finds the library only if the process has it loaded already, and it adds no
  // reference. The function pointer kept in the lookup is valid as long as the library stays
  // loaded.
  HMODULE shlwapi = GetModuleHandleW(L"shlwapi.dll");
  if (!shlwapi) return PerceivedTypeLookup();
  auto query = reinterpret_cast<AssocGetPerceivedTypeFunction>(
      reinterpret_cast<void*>(GetProcAddress(shlwapi, "AssocGetPerceivedType")));
  if (!query) return PerceivedTypeLookup();
  return [query](const String& extension, int* perceivedType) {
    PERCEIVED perceived = PERCEIVED_TYPE_UNSPECIFIED;
    PERCEIVEDFLAG flags = 0;
    String keep;
    // On failure the caller's variable is left as it was.
    if (FAILED(query(wide(extension, keep), &perceived, &flags, nullptr))) return false;
    *perceivedType = perceived;
    return true;
  };
}

// The first complete run reports types while it loads them; later calls replay the stored list. A
// callback that returns false stops the run and makes the result false. A null callback just
// loads.
bool CFileTypesManager::enumerateFileTypes(IFileTypeEnumCallback* callback, intptr_t userValue) {
  if (!m_loaded) return load(callback, userValue);
  for (const P<IFileType>& type : m_types) {
    if (callback && !callback->onFileType(type.get(), userValue)) return false;
  }
  return true;
}

bool CFileTypesManager::load(IFileTypeEnumCallback* callback, intptr_t userValue) {
  // Both containers are cleared together because the index holds positions in m_types. After a run
  // the callback stopped, old positions would otherwise point at the wrong types.
  m_types.clear();
  m_perceivedIndex.clear();
  if (!loadExtensionTypes(callback, userValue)) return false;
  for (const Group& group : kGroups) {
    P<CFileType> type = buildGroup(group);
    if (type->getExtensions()->getCount() == 0) continue;
    // Groups are appended after all extension types, so the positions in m_perceivedIndex stay
    // valid while the remaining groups are built.
    m_types.push_back(type);
    if (callback && !callback->onFileType(type.get(), userValue)) return false;
  }
  // Reached only when no callback stopped the run; a stopped load starts again from the beginning
  // on the next call.
  m_loaded = true;
  return true;
}

bool CFileTypesManager::loadExtensionTypes(IFileTypeEnumCallback* callback, intptr_t userValue) {
  // The keys are listed by index: a key another program adds before the current one
  // while the list is read gives the one before it again, which is offered only once.
  std::unordered_set<std::wstring> seen;
  for (DWORD index = 0;; ++index) {
    wchar_t name[kKeyNameLength];
    // Set anew on each turn, since the call replaces the capacity with the length of the name it
    // read.
    DWORD length = kKeyNameLength;
    if (RegEnumKeyExW(HKEY_CLASSES_ROOT, index, name, &length, nullptr, nullptr, nullptr,
                      nullptr) != ERROR_SUCCESS)
      break;
    // Has to come before the test for the dot: a one-character key such as "*" is passed over
    // here, while there it would end the whole listing.
    if (length < 2) continue;
    // The extension keys come first in the registry's order.
    if (name[0] != L'.') break;
    if (!seen.insert(CRegistryValueStore::comparedName(std::wstring(name, length))).second) {
      continue;
    }
    String extension = String::fromWChar(name, static_cast<int>(length));
    SHFILEINFOW info;
    shellFileInfo(extension, FILE_ATTRIBUTE_NORMAL, info);
    P<CFileType> type = make<CFileType>();
    type->addExtension(extension);
    type->setDescription(String::fromWChar(info.szTypeName));
    type->setSystemIconIndex(info.iIcon);
    int perceived = 0;
    // The lookup may be empty, and calling an empty std::function throws, so it is tested first.
    if (m_perceivedTypeLookup && m_perceivedTypeLookup(extension, &perceived)) {
      type->setPerceivedType(perceived);
      // Taken before the push_back below, so the current size is the position this type is about
      // to get: 0 for the first one.
      m_perceivedIndex[perceived].push_back(m_types.size());
    }
    m_types.push_back(type);
    if (callback && !callback->onFileType(type.get(), userValue)) return false;
  }
  return true;
}

// Gathers the extensions of all types with the group's perceived type. Without members the result
// has no extensions, which is how load knows to leave it out.
P<CFileType> CFileTypesManager::buildGroup(const Group& group) {
  P<CFileType> result = make<CFileType>();
  result->setDescription(localize(String(group.key), String(group.englishName)));
  result->setPerceivedType(group.perceivedType);
  result->setGroup(true);
  auto members = m_perceivedIndex.find(group.perceivedType);
  if (members == m_perceivedIndex.end()) return result;
  for (size_t position : members->second) {
    CFileType* member = castOrThrow<CFileType>(m_types[position].get());
    // The group shows the first member icon that is a real index.
    if (result->getSystemIconIndex() <= 0) result->setSystemIconIndex(member->getSystemIconIndex());
    P<IEnum> extensions = member->getExtensions();
    extensions->reset();
    while (extensions->hasNext()) {
      P<IBase> item;
      extensions->next(item);
      result->addExtension(String(castOrThrow<IString>(item.get())));
    }
  }
  return result;
}

// The lower-case key lets ".TXT" and ".txt" share one type, which carries the extension as the
// first caller spelt it. A null answer is not kept, so an extension without a type is queried
// again next time.
P<IFileType> CFileTypesManager::getFileType(const String& extension) {
  String key = extension.toLowerCase();
  auto cached = m_cache.find(key);
  if (cached != m_cache.end()) return cached->second;
  P<IFileType> type = queryFileType(extension);
  if (type) m_cache[key] = type;
  return type;
}

P<IFileType> CFileTypesManager::queryFileType(const String& extension) {
  String description = assocString(extension, ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_FRIENDLYDOCNAME);
  if (description.isNull()) return P<IFileType>();
  P<IURI> executable = executableURIOf(extension);
  String applicationName = assocString(extension, 0, ASSOCSTR_FRIENDLYAPPNAME);
  if (applicationName.isNull()) applicationName = String("");

  String iconLocation;
  if (extension.equalsIgnoreCase(".exe")) {
    iconLocation = defaultIconPath(2);
  } else {
    // With ASSOCF_INIT_IGNOREUNKNOWN the query does not fall back to the icon of the "Unknown"
    // class. An extension without an icon of its own gives null and goes on to the shell lookup
    // below.
    iconLocation = assocString(extension, ASSOCF_INIT_DEFAULTTOSTAR | ASSOCF_INIT_IGNOREUNKNOWN,
                               ASSOCSTR_DEFAULTICON);
    if (!iconLocation.isNull()) {
      iconLocation = withoutQuotes(iconLocation);
    } else {
      String lower = extension.toLowerCase();
      // ".abc" becomes "*.abc"; text that already starts with "*" is used as it is.
      String pattern = lower.charAt(0) == '*' ? lower : lower.prepend("*");
      SHFILEINFOW info;
      // Index 0 counts as no icon, as it does in buildGroup. A type made here takes its
      // description from the shell's record, not from the association queried above.
      if (shellFileInfo(pattern, FILE_ATTRIBUTE_NORMAL, info) && info.iIcon > 0) {
        P<CFileType> type = make<CFileType>(info);
        type->addExtension(extension);
        type->setApplicationName(applicationName);
        if (executable) type->setExecutableURI(executable.get());
        return type;
      }
      iconLocation = defaultIconPath(1);
    }
  }
  if (description.isEmpty() || iconLocation.isNull() || iconLocation.isEmpty())
    return P<IFileType>();

  P<CFileType> type = make<CFileType>();
  type->addExtension(extension);
  type->setDescription(description);
  type->setApplicationName(applicationName);
  if (executable) type->setExecutableURI(executable.get());
  P<IURI> location = windowsPathToURI(iconLocation);
  // Puts the path of the icon location under the winresicon scheme. No system icon index is set on
  // this type, so getIconURI returns this URI.
  P<IURI> icon = make<CURI>(String("winresicon"), location->getPath());
  type->setIconURI(icon.get());
  return type;
}

P<IFileType> CFileTypesManager::getFileTypeForURI(const IURI* uri) {
  if (!uri) return P<IFileType>();
  String extension = uri->getExtension();
  if (!extension.isNull()) extension = extension.toLowerCase();
  bool folder = uri->isFolder();
  // Folders, .exe and .lnk are looked up and cached by their whole path; other files share one
  // type per extension. The extension is in lower case by now, so plain comparison is enough.
  if (!folder && !extension.equals(".exe") && !extension.equals(".lnk"))
    return getFileType(extension);

  String path = uriToWindowsPath(uri, false);
  String key = path.toLowerCase();
  auto cached = m_cache.find(key);
  if (cached != m_cache.end()) return cached->second;
  SHFILEINFOW info;
  if (!shellFileInfo(path, folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, info))
    return P<IFileType>();
  P<CFileType> type = make<CFileType>();
  type->addExtension(folder ? String(null) : extension);
  type->setDescription(String::fromWChar(info.szTypeName));
  type->setSystemIconIndex(info.iIcon);
  // An empty key would be shared by unrelated URIs without a path, so such a type is returned but
  // not kept.
  if (!key.isEmpty()) m_cache[key] = type;
  return type;
}

}  // namespace win32

// Fills the caller's pointer and returns the same address. Each call makes a new manager with its
// own list and cache.
P<IFileTypesManager>* createFileTypesManager(P<IFileTypesManager>* out) {
  *out = make<win32::CFileTypesManager>();
  return out;
}

}  // namespace vemo

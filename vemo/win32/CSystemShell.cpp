// The facade's Windows shell services: DLL versions, item-id lists, shell folders.
#include <shlobj.h>
#include <shlwapi.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "vemo/IPathes.h"
#include "vemo/WideText.h"
#include "vemo/win32/CItemIDList.h"
#include "vemo/win32/CSystem.h"
#include "vemo/win32/ComPointer.h"
#include "vemo/win32/ShellIdURI.h"

namespace vemo {
namespace win32 {

namespace {

// Marks a cache that has not been asked yet. It has to differ from zero, which getDllVersion uses
// for failure.
const uint32_t kUnknownVersion = 0xFFFFFFFFu;
// A DLL that tells no version is taken for 4.0.
const uint32_t kVersionWithoutAnswer = 0x40000;
const DWORD kDllVersionInfoSize = 20;
// SHGetPathFromIDListW is not told the buffer's size and may write up to MAX_PATH (260)
// characters, so neither path length may drop below that.
const size_t kItemPathLength = 521;
const size_t kShellFolderPathLength = 1040;
const CLSID kRecycleBinClass = {
    0x645FF040, 0x5081, 0x101B, {0x9F, 0x08, 0x00, 0xAA, 0x00, 0x2F, 0x95, 0x4E}};
const IID kShellFolderInterface = {
    0x000214E6, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kShellLinkInterface = {
    0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

typedef HRESULT(CALLBACK* DllGetVersionFunction)(DLLVERSIONINFO* info);

// An item-id list ends with an item whose 16-bit size is zero. The sizes measured below leave this
// terminator out.
const USHORT kTerminatorSize = sizeof(USHORT);

// The sizes of the list's items: of all of them but the last, and of the last alone.
void measureItems(const ITEMIDLIST* list, size_t& allButLast, size_t& last) {
  // Each size is added to allButLast only when a further item follows. Items of 20, 30 and 10
  // bytes give 50 and 10; an empty list gives 0 and 0. The list must not be null.
  allButLast = 0;
  last = 0;
  const BYTE* item = reinterpret_cast<const BYTE*>(list);
  for (USHORT size = list->mkid.cb; size != 0; size = reinterpret_cast<const SHITEMID*>(item)->cb) {
    allButLast += last;
    last = size;
    item += size;
  }
}

bool endsWithSeparator(const std::wstring& path) {
  return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

}  // namespace

// --- DLL versions ---

uint32_t CSystem::getDllVersion(const String& dllName) {
  WinModule library(LoadLibraryW(toWideText(dllName).c_str()));
  if (!library) return 0;
  DllGetVersionFunction dllGetVersion = reinterpret_cast<DllGetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(library.get(), "DllGetVersion")));
  if (!dllGetVersion) return 0;
  DLLVERSIONINFO info = {};
  // The DLL reads cbSize to learn which form of the structure it was given, so it must be set
  // before the call.
  info.cbSize = kDllVersionInfoSize;
  if (dllGetVersion(&info) != S_OK) return 0;
  return (info.dwMajorVersion << 16) | info.dwMinorVersion;
}

// Asks the DLL once and keeps the answer in the caller's field. A failure is stored as 4.0 rather
// than zero, so the DLL is not loaded again on later calls.
uint32_t CSystem::cachedDllVersion(uint32_t& cache, const char* dllName) {
  if (cache == kUnknownVersion) {
    const uint32_t version = getDllVersion(String(dllName));
    cache = version == 0 ? kVersionWithoutAnswer : version;
  }
  return cache;
}

// With major in the high half, a plain comparison orders by major first: 6.0 (0x60000) is above
// 5.82 (0x50052). The minor number must fit in 16 bits.
bool CSystem::isVersionAtLeast(uint32_t version, int major, int minor) {
  return version >= ((static_cast<uint32_t>(major) << 16) | static_cast<uint32_t>(minor));
}

uint32_t CSystem::getShell32Version() { return cachedDllVersion(m_shell32Version, "shell32.dll"); }
uint32_t CSystem::getShlwapiVersion() { return cachedDllVersion(m_shlwapiVersion, "shlwapi.dll"); }
uint32_t CSystem::getComctl32Version() {
  return cachedDllVersion(m_comctl32Version, "comctl32.dll");
}
bool CSystem::isShell32VersionAtLeast(int major, int minor) {
  return isVersionAtLeast(getShell32Version(), major, minor);
}
bool CSystem::isShlwapiVersionAtLeast(int major, int minor) {
  return isVersionAtLeast(getShlwapiVersion(), major, minor);
}
bool CSystem::isComctl32VersionAtLeast(int major, int minor) {
  return isVersionAtLeast(getComctl32Version(), major, minor);
}

// --- Item-id lists in shell memory ---

void* CSystem::allocItemIDList(uint32_t bytes) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return nullptr;
  WinComPointer<IMalloc> held(allocator);
  return held.get()->Alloc(bytes);
}

// Returns the failure code when the allocator cannot be had, and then the list is not freed.
// Otherwise the result is the allocator's remaining reference count, not a status.
int CSystem::freeItemIDList(ITEMIDLIST* list) {
  IMalloc* allocator = nullptr;
  const HRESULT result = SHGetMalloc(&allocator);
  if (FAILED(result)) return result;
  allocator->Free(list);
  return static_cast<int>(allocator->Release());
}

// Copies whole items and appends the terminator, so the bytes passed in need none. A count of zero
// gives a valid empty list. The caller frees the result with freeItemIDList.
ITEMIDLIST* CSystem::listOfBytes(const void* bytes, size_t count) {
  BYTE* block = static_cast<BYTE*>(allocItemIDList(static_cast<uint32_t>(count + 3)));
  if (!block) return nullptr;
  std::memcpy(block, bytes, count);
  std::memset(block + count, 0, kTerminatorSize);
  return reinterpret_cast<ITEMIDLIST*>(block);
}

ITEMIDLIST* CSystem::copyItemIDList(ITEMIDLIST* list) {
  size_t allButLast = 0;
  size_t last = 0;
  measureItems(list, allButLast, last);
  return listOfBytes(list, allButLast + last);
}

// Returns a new list of all items but the last and stores the last one as a list of its own; the
// original stays untouched. Items of 20, 30 and 10 bytes split at offset 50. A single item leaves
// an empty parent, which bindToFolder takes for the desktop. The caller frees both lists.
ITEMIDLIST* CSystem::splitItemIDList(ITEMIDLIST* list, ITEMIDLIST** lastItem) {
  size_t allButLast = 0;
  size_t last = 0;
  measureItems(list, allButLast, last);
  ITEMIDLIST* parent = listOfBytes(list, allButLast);
  if (lastItem) *lastItem = listOfBytes(reinterpret_cast<const BYTE*>(list) + allButLast, last);
  return parent;
}

// --- Shell folders and items ---

IShellFolder* CSystem::getDesktopShellFolder() {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop))) return nullptr;
  return desktop;
}

void* CSystem::bindToFolder(ITEMIDLIST* list, REFIID iid) {
  if (!list) return nullptr;
  WinComPointer<IShellFolder> desktop(getDesktopShellFolder());
  if (!desktop) return nullptr;
  void* folder = nullptr;
  // An empty list stands for the desktop itself, which is queried directly because BindToObject
  // needs at least one item to descend into.
  const HRESULT result = list->mkid.cb == 0
                             ? desktop.get()->QueryInterface(iid, &folder)
                             : desktop.get()->BindToObject(list, nullptr, iid, &folder);
  return SUCCEEDED(result) ? folder : nullptr;
}

// On success the caller owns both the interface and the child list. On failure the child is freed
// here and set to null, so there is nothing to clean up.
void* CSystem::bindToParentFolder(ITEMIDLIST* list, REFIID iid, ITEMIDLIST** child) {
  if (child) *child = nullptr;
  if (!list) return nullptr;
  ITEMIDLIST* parent = splitItemIDList(list, child);
  void* folder = bindToFolder(parent, iid);
  freeItemIDList(parent);
  if (!folder && child && *child) {
    freeItemIDList(*child);
    *child = nullptr;
  }
  return folder;
}

void* CSystem::getUIObjectOf(ITEMIDLIST* item, REFIID iid, HWND owner) {
  ITEMIDLIST* child = nullptr;
  WinComPointer<IShellFolder> parent(
      static_cast<IShellFolder*>(bindToParentFolder(item, kShellFolderInterface, &child)));
  if (!parent) return nullptr;
  // GetUIObjectOf takes items relative to their parent folder, hence the single-item child and not
  // the full list.
  LPCITEMIDLIST children[] = {child};
  void* object = nullptr;
  const HRESULT result = parent.get()->GetUIObjectOf(owner, 1, children, iid, nullptr, &object);
  freeItemIDList(child);
  return SUCCEEDED(result) ? object : nullptr;
}

ITEMIDLIST* CSystem::getShortcutTarget(ITEMIDLIST* item, bool copyWhenNoTarget) {
  WinComPointer<IShellLinkW> link(
      static_cast<IShellLinkW*>(getUIObjectOf(item, kShellLinkInterface, nullptr)));
  ITEMIDLIST* target = nullptr;
  // GetIDList can succeed and still give no list, so the target itself is tested below, not just
  // the result code.
  if (link && FAILED(link.get()->GetIDList(&target))) target = nullptr;
  if (target) return target;
  return copyWhenNoTarget && item ? copyItemIDList(item) : nullptr;
}

String CSystem::getPathFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) {
  // Only a list made here is freed later. Without resolving, the caller's own list is used and
  // stays the caller's.
  ITEMIDLIST* resolved = resolveShortcut ? getShortcutTarget(item, true) : nullptr;
  ITEMIDLIST* list = resolveShortcut ? resolved : item;
  if (!list) return String(null);
  WinComPointer<IShellFolder> folder(
      static_cast<IShellFolder*>(bindToFolder(list, kShellFolderInterface)));
  // An item that binds as a folder gets a trailing backslash, which tells folders from files in
  // the returned path.
  const bool isFolder = folder.isValid();
  folder.reset();
  wchar_t buffer[kItemPathLength] = {};
  const bool found = SHGetPathFromIDListW(list, buffer) != FALSE;
  if (resolved) freeItemIDList(resolved);
  std::wstring path(buffer);
  if (!found || path.empty()) return String(null);
  if (isFolder && !endsWithSeparator(path)) path += L'\\';
  return fromWideText(path);
}

P<IURI> CSystem::getURIFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) {
  const String path = getPathFromItemIDList(item, resolveShortcut);
  if (path.isNull()) return P<IURI>();
  return pathToURI(path);
}

// These locations are folders by definition, so the separator is added without the binding test of
// getPathFromItemIDList.
P<IURI> CSystem::getShellFolderURI(int csidl) {
  ITEMIDLIST* found = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &found)) || !found) return P<IURI>();
  WinTaskMemory<ITEMIDLIST> list(found);
  wchar_t buffer[kShellFolderPathLength] = {};
  if (!SHGetPathFromIDListW(list.get(), buffer)) {
    // A virtual folder without a path.
    return itemIDListToShellIdURI(CItemIDList(list.get(), true), true);
  }
  std::wstring path(buffer);
  if (path.empty()) return P<IURI>();
  if (!endsWithSeparator(path)) path += L'/';
  return pathToURI(fromWideText(path));
}

bool CSystem::isRecycleBin(IURI* uri) {
  const std::wstring path = toWideText(uriToWindowsPath(uri, false));
  ITEMIDLIST* parsed = nullptr;
  if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &parsed, 0, nullptr)) || !parsed) {
    return false;
  }
  WinTaskMemory<ITEMIDLIST> list(parsed);
  IShellFolder* parent = nullptr;
  // SHBindToParent points child into the parsed list instead of allocating it. It must not be
  // freed, and the list has to outlive its use below.
  LPCITEMIDLIST child = nullptr;
  if (FAILED(SHBindToParent(list.get(), kShellFolderInterface, reinterpret_cast<void**>(&parent),
                            &child))) {
    return false;
  }
  WinComPointer<IShellFolder> folder(parent);
  SHDESCRIPTIONID description = {};
  if (FAILED(SHGetDataFromIDListW(folder.get(), child, SHGDFIL_DESCRIPTIONID, &description,
                                  sizeof(description)))) {
    return false;
  }
  // Comparing the class id recognises the folder whatever its path or localized name.
  return IsEqualCLSID(description.clsid, kRecycleBinClass) != FALSE;
}

}  // namespace win32
}  // namespace vemo

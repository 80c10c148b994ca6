/*
 * Wraps the Windows shell for the rest of the program: versions of its DLLs, item-id lists, the
 * folders and objects behind them, and their paths and URIs. Most list work rests on
 * splitItemIDList and bindToFolder, which together reach an item through its parent folder. Raw
 * lists and interface pointers that are returned belong to the caller, who frees lists with
 * freeItemIDList. Failure shows as null, false or a failing HRESULT. The closing functions test
 * the version of the system.
 */
#include "vemo/win32/ShellServices.h"

#include <shlwapi.h>

#include <cstring>

#include "vemo/IPathes.h"
#include "vemo/win32/CItemIDList.h"
#include "vemo/win32/ComPtr.h"
#include "vemo/win32/ShellIdURI.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

const CLSID kRecycleBinClassId = {
    0x645FF040, 0x5081, 0x101B, {0x9F, 0x08, 0x00, 0xAA, 0x00, 0x2F, 0x95, 0x4E}};

namespace {

const char kShell32Dll[] = "shell32.dll";
const char kShlwapiDll[] = "shlwapi.dll";
const char kComctl32Dll[] = "comctl32.dll";
const char kDllGetVersionName[] = "DllGetVersion";
// DLLVERSIONINFO as the oldest DllGetVersion knows it.
const DWORD kDllVersionInfoSize = 20;
// Room for the terminator and one spare unit, as the shell's own copies leave.
const uint32_t kListSlack = 3;
const int kItemPathLength = 521;
const int kFolderPathLength = 1040;

typedef HRESULT(CALLBACK* DllGetVersionFunction)(DLLVERSIONINFO*);

// Copied bytewise because items may have odd sizes, which leaves the terminator at an address not
// aligned for a USHORT.
void writeTerminator(BYTE* at) {
  const USHORT zero = 0;
  std::memcpy(at, &zero, sizeof zero);
}

// A new list of the given item bytes followed by a terminator; null without memory.
ITEMIDLIST* newListOf(const BYTE* items, uint32_t byteCount) {
  BYTE* block = static_cast<BYTE*>(allocItemIDList(byteCount + kListSlack));
  if (!block) return nullptr;
  if (byteCount > 0) std::memcpy(block, items, byteCount);
  writeTerminator(block + byteCount);
  return reinterpret_cast<ITEMIDLIST*>(block);
}

const BYTE* bytesOf(const ITEMIDLIST* list) { return reinterpret_cast<const BYTE*>(list); }

bool isEmptyList(const ITEMIDLIST* list) { return list->mkid.cb == 0; }

// Either kind of slash counts as a separator: "C:\" stays as it is, while "C:\Temp" gets the given
// one.
String withTrailingSeparator(const String& path, const char* separator) {
  if (path->endsWith("/") || path->endsWith("\\")) return path;
  return path + separator;
}

}  // namespace

// Packs the version with the major part in the upper 16 bits, so 6.10 becomes 0x0006000A. A DLL
// that cannot be loaded, lacks the function or reports anything but S_OK gives kUnknownDllVersion.
uint32_t getDllVersion(const String& dllName) {
  WinModule dll(LoadLibraryW(static_cast<const wchar_t*>(String::toWCharZ(dllName).getData())));
  if (!dll) return kUnknownDllVersion;
  DllGetVersionFunction getVersion = reinterpret_cast<DllGetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(dll.get(), kDllGetVersionName)));
  if (!getVersion) return kUnknownDllVersion;
  DLLVERSIONINFO info = {};
  info.cbSize = kDllVersionInfoSize;
  if (getVersion(&info) != S_OK) return kUnknownDllVersion;
  return (info.dwMajorVersion << 16) | info.dwMinorVersion;
}

// Takes no lock: threads that meet an empty cache together may each ask the DLL, and each stores
// its answer. A failed query is stored as kAssumedDllVersion, so the failure itself is not passed
// on.
uint32_t getCachedDllVersion(std::atomic<uint32_t>& cache, const char* dllName) {
  uint32_t version = cache.load();
  if (version != ShellDllVersions::kNotAsked) return version;
  version = getDllVersion(String(dllName));
  if (version == kUnknownDllVersion) version = kAssumedDllVersion;
  cache.store(version);
  return version;
}

uint32_t getShell32Version(ShellDllVersions& versions) {
  return getCachedDllVersion(versions.shell32, kShell32Dll);
}

uint32_t getShlwapiVersion(ShellDllVersions& versions) {
  return getCachedDllVersion(versions.shlwapi, kShlwapiDll);
}

uint32_t getComctl32Version(ShellDllVersions& versions) {
  return getCachedDllVersion(versions.comctl32, kComctl32Dll);
}

bool isDllVersionAtLeast(uint32_t version, int major, int minor) {
  // The minor version is not masked: a minor above 0xFFFF reaches into the major part.
  return version >= ((static_cast<uint32_t>(major) << 16) | static_cast<uint32_t>(minor));
}

// Uses the shell's own allocator, so that the shell and CoTaskMemFree can release the block as
// well as freeItemIDList.
void* allocItemIDList(uint32_t bytes) {
  ComPtr<IMalloc> allocator;
  if (FAILED(SHGetMalloc(allocator.out())) || !allocator) return nullptr;
  return allocator->Alloc(bytes);
}

// A null list is allowed, since IMalloc::Free ignores it. The result is the HRESULT when there is
// no allocator, and otherwise the count Release returned, so a nonzero value does not by itself
// mean failure.
int freeItemIDList(ITEMIDLIST* list) {
  IMalloc* allocator = nullptr;
  HRESULT result = SHGetMalloc(&allocator);
  if (FAILED(result) || !allocator) return result;
  allocator->Free(list);
  return static_cast<int>(allocator->Release());
}

ITEMIDLIST* copyItemIDList(const ITEMIDLIST* list) {
  if (!list) return nullptr;
  // The terminator is left out of the count because newListOf writes one of its own.
  const uint32_t itemBytes = CItemIDList::byteSize(list) - sizeof(USHORT);
  return newListOf(bytesOf(list), itemBytes);
}

// Copies the list in two parts, all items but the last and the last alone; both copies are the
// caller's. An empty list gives two empty lists, and the source is not changed.
ITEMIDLIST* splitItemIDList(const ITEMIDLIST* list, ITEMIDLIST** lastItem) {
  if (lastItem) *lastItem = nullptr;
  if (!list) return nullptr;
  uint32_t parentBytes = 0;
  uint32_t lastBytes = 0;
  for (const BYTE* item = bytesOf(list); reinterpret_cast<const SHITEMID*>(item)->cb != 0;) {
    const USHORT size = reinterpret_cast<const SHITEMID*>(item)->cb;
    // The parent's size runs one item behind. Items of 20, 30 and 10 bytes take it through 0, 20
    // and 50, leaving 10 for the last item, which therefore starts at byte 50.
    parentBytes += lastBytes;
    lastBytes = size;
    item += size;
  }
  ITEMIDLIST* parent = newListOf(bytesOf(list), parentBytes);
  if (lastItem) *lastItem = newListOf(bytesOf(list) + parentBytes, lastBytes);
  return parent;
}

IShellFolder* getDesktopShellFolder() {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop))) return nullptr;
  return desktop;
}

// Returns the interface with a reference the caller must release. The empty list means the desktop
// itself, which is queried directly because there is no item to bind to.
void* bindToFolder(const ITEMIDLIST* list, REFIID iid) {
  if (!list) return nullptr;
  ComPtr<IShellFolder> desktop(getDesktopShellFolder());
  if (!desktop) return nullptr;
  void* folder = nullptr;
  HRESULT result = isEmptyList(list) ? desktop->QueryInterface(iid, &folder)
                                     : desktop->BindToObject(list, nullptr, iid, &folder);
  return SUCCEEDED(result) ? folder : nullptr;
}

// When child is given, the caller gets the last item's list along with the folder and must free
// it. If no folder is returned, *child is null and there is nothing to free.
void* bindToParentFolder(const ITEMIDLIST* list, REFIID iid, ITEMIDLIST** child) {
  if (child) *child = nullptr;
  if (!list) return nullptr;
  ITEMIDLIST* parent = splitItemIDList(list, child);
  void* folder = parent ? bindToFolder(parent, iid) : nullptr;
  freeItemIDList(parent);
  // The split may have succeeded although the binding failed; the child is then freed here, as the
  // caller sees only null.
  if (!folder && child && *child) {
    freeItemIDList(*child);
    *child = nullptr;
  }
  return folder;
}

void* getUIObjectOf(const ITEMIDLIST* item, REFIID iid, HWND owner) {
  ITEMIDLIST* child = nullptr;
  // The holder takes over the reference that bindToParentFolder returned. The early return below
  // needs no cleanup, because a failed binding leaves child null.
  ComPtr<IShellFolder> parent(
      static_cast<IShellFolder*>(bindToParentFolder(item, IID_IShellFolder, &child)));
  if (!parent) return nullptr;
  void* object = nullptr;
  LPCITEMIDLIST children[] = {child};
  // The object pointer is reset on failure, so that the caller never gets a value left behind by a
  // failed call.
  if (FAILED(parent->GetUIObjectOf(owner, 1, children, iid, nullptr, &object))) object = nullptr;
  freeItemIDList(child);
  return object;
}

// The result is a new list for the caller to free, whether it is the target or a copy of the item.
// An item that offers no shell link is treated like a link without a target.
ITEMIDLIST* getShortcutTarget(const ITEMIDLIST* item, bool copyWhenNoTarget) {
  ITEMIDLIST* target = nullptr;
  ComPtr<IShellLinkW> link(
      static_cast<IShellLinkW*>(getUIObjectOf(item, IID_IShellLinkW, nullptr)));
  if (link && FAILED(link->GetIDList(&target))) target = nullptr;
  if (target) return target;
  return copyWhenNoTarget ? copyItemIDList(item) : nullptr;
}

String getPathFromItemIDList(const ITEMIDLIST* item, bool resolveShortcut) {
  // A resolved target is a list of our own, freed once its path is known.
  ITEMIDLIST* resolved = resolveShortcut ? getShortcutTarget(item, true) : nullptr;
  const ITEMIDLIST* list = resolveShortcut ? resolved : item;
  String path(null);
  if (list) {
    // Bound only to learn whether the item is a folder, which decides on the trailing backslash;
    // the folder itself is not used.
    ComPtr<IUnknown> folder(static_cast<IUnknown*>(bindToFolder(list, IID_IShellFolder)));
    const bool isFolder = static_cast<bool>(folder);
    // On the heap because adoptWChar takes the buffer over; when there is no path it is deleted
    // here instead.
    wchar_t* buffer = new wchar_t[kItemPathLength]();
    if (SHGetPathFromIDListW(list, buffer) && buffer[0] != 0) {
      path = String::adoptWChar(buffer);
      if (isFolder) path = withTrailingSeparator(path, "\\");
    } else {
      delete[] buffer;
    }
  }
  if (resolved) freeItemIDList(resolved);
  return path;
}

P<IURI> getURIFromItemIDList(ISystem& facade, const ITEMIDLIST* item, bool resolveShortcut) {
  String path = getPathFromItemIDList(item, resolveShortcut);
  // A null path means the item has no place in the file system, so there is no URI to make.
  if (path.isNull()) return nullptr;
  return facade.pathToURI(path);
}

P<IURI> getShellFolderURI(ISystem& facade, int csidl) {
  LPITEMIDLIST location = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &location)) || !location) return nullptr;
  // Held (and freed with CoTaskMemFree) from here on.
  CItemIDList list(location, false);
  wchar_t buffer[kFolderPathLength] = {0};
  // A folder that has a list but no path, such as a purely virtual one, is given as a shellid URI.
  // A conversion that succeeds with an empty path gives null instead.
  if (!SHGetPathFromIDListW(list.getList(), buffer)) return itemIDListToShellIdURI(list, true);
  if (buffer[0] == 0) return nullptr;
  return facade.pathToURI(withTrailingSeparator(String::fromWChar(buffer), "/"));
}

HRESULT getItemDescription(const ITEMIDLIST* list, SHDESCRIPTIONID& description,
                           ItemDataFunction describe) {
  ComPtr<IShellFolder> folder;
  LPCITEMIDLIST child = nullptr;
  // The child points into the given list and is not a copy: it must not be freed, and it is valid
  // only while the list lives.
  HRESULT result = SHBindToParent(list, IID_IShellFolder, folder.outVoid(), &child);
  if (FAILED(result)) return result;
  description = SHDESCRIPTIONID();
  return describe(folder.get(), child, SHGDFIL_DESCRIPTIONID, &description, sizeof description);
}

// Parses the path into a list first; that list must stay alive until the description has been
// read, as the child item lies inside it.
HRESULT getShellItemDescription(const String& path, SHDESCRIPTIONID& description) {
  LPITEMIDLIST parsed = nullptr;
  HRESULT result = SHParseDisplayName(static_cast<const wchar_t*>(String::toWCharZ(path).getData()),
                                      nullptr, &parsed, 0, nullptr);
  if (FAILED(result)) return result;
  CItemIDList list(parsed, false);
  return getItemDescription(list.getList(), description);
}

// Recognises the bin by its class id, so a translated or changed display name does not matter.
// Null and an item without a description count as not the bin.
bool isRecycleBinItem(const ITEMIDLIST* list, ItemDataFunction describe) {
  SHDESCRIPTIONID description = {};
  if (!list || FAILED(getItemDescription(list, description, describe))) return false;
  return IsEqualCLSID(description.clsid, kRecycleBinClassId);
}

bool isRecycleBin(const IURI* uri) {
  if (!uri) return false;
  LPITEMIDLIST parsed = nullptr;
  const String path = uriToWindowsPath(uri, false);
  // A path the shell cannot parse is answered with false, not reported as an error.
  if (FAILED(SHParseDisplayName(static_cast<const wchar_t*>(String::toWCharZ(path).getData()),
                                nullptr, &parsed, 0, nullptr))) {
    return false;
  }
  CItemIDList list(parsed, false);
  return isRecycleBinItem(list.getList());
}

// Windows 98 is version 4.10 and Windows ME 4.90, which is where the last two numbers here and in
// the next function come from.
bool isWin98OrNT5(const OSVersionFacts& facts) { return isOSVersionAtLeast(facts, 5, 0, 4, 10); }

bool isWinMeOrNT5(const OSVersionFacts& facts) { return isOSVersionAtLeast(facts, 5, 0, 4, 90); }

bool isWindows2000OrLater(const OSVersionFacts& facts) {
  return isOSVersionAtLeast(facts, 5, 0, -1, -1);
}

// Asks for the 5.1 family and not for a minimum version, unlike isWindowsXPOrLater.
bool isWindowsXPFamily(const OSVersionFacts& facts) { return isNTVersionInFamily(facts, 5, 1); }

bool isWindowsXPOrLater(const OSVersionFacts& facts) {
  return isOSVersionAtLeast(facts, 5, 1, -1, -1);
}

bool isWindowsVistaOrLater(const OSVersionFacts& facts) {
  return isOSVersionAtLeast(facts, 6, 0, -1, -1);
}

// The product name is not the version number: Vista is 6.0, Windows 7 is 6.1 and Windows 8 is 6.2.
bool isWindows7OrLater(const OSVersionFacts& facts) {
  return isOSVersionAtLeast(facts, 6, 1, -1, -1);
}

bool isWindows8OrLater(const OSVersionFacts& facts) {
  return isOSVersionAtLeast(facts, 6, 2, -1, -1);
}

}  // namespace win32
}  // namespace vemo

#pragma once
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <shlobj.h>

#include <atomic>
#include <cstdint>

#include "vemo/ISystem.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/SystemFunctions.h"

namespace vemo {
namespace win32 {

// The Windows shell services of the system facade: versions of the shell DLLs, item-id
// lists of the shell allocator, binding to shell folders, shortcut targets, paths and
// URIs of items and special folders, the Recycle Bin test and the Windows version
// tests. Failures are answered by results (0, null, false or an HRESULT); nothing here
// throws, apart from what the facade's pathToURI raises for a path.

// A DLL version: the major version in the upper 16 bits, the minor one in the lower 16.
// 0 means unknown.
const uint32_t kUnknownDllVersion = 0;
// What a DLL that tells no version is taken for: 4.0.
const uint32_t kAssumedDllVersion = 0x40000;

// The versions of the three shell DLLs, learnt on first use and kept by the facade.
struct ShellDllVersions {
  static const uint32_t kNotAsked = 0xFFFFFFFF;
  std::atomic<uint32_t> shell32{kNotAsked};
  std::atomic<uint32_t> shlwapi{kNotAsked};
  std::atomic<uint32_t> comctl32{kNotAsked};
};

// The version the DLL's DllGetVersion reports; 0 when the DLL does not load, has no
// DllGetVersion or its call fails. The DLL is unloaded again.
uint32_t getDllVersion(const String& dllName);
// The cached version of the DLL, asked once; a DLL that tells none counts as 4.0.
uint32_t getCachedDllVersion(std::atomic<uint32_t>& cache, const char* dllName);
uint32_t getShell32Version(ShellDllVersions& versions);
uint32_t getShlwapiVersion(ShellDllVersions& versions);
uint32_t getComctl32Version(ShellDllVersions& versions);
// version >= (major << 16) | minor, compared unsigned.
bool isDllVersionAtLeast(uint32_t version, int major, int minor);

// Item-id lists from the shell allocator. allocItemIDList answers null when the
// allocator is not available; freeItemIDList answers the HRESULT of SHGetMalloc when it
// fails, else the allocator's remaining reference count.
void* allocItemIDList(uint32_t bytes);
int freeItemIDList(ITEMIDLIST* list);
// A copy of a valid list; null for no list and when no memory is left.
ITEMIDLIST* copyItemIDList(const ITEMIDLIST* list);
// The list without its last item (empty for a one-item list); when lastItem is given it
// receives that item as a list of its own (empty for an empty list). Both belong to the
// caller.
ITEMIDLIST* splitItemIDList(const ITEMIDLIST* list, ITEMIDLIST** lastItem);

// Shell folders: every interface pointer answered carries one reference for the caller.
IShellFolder* getDesktopShellFolder();
// The folder of the absolute list asked for the interface; the empty list is the desktop.
void* bindToFolder(const ITEMIDLIST* list, REFIID iid);
// The folder that holds the list's last item; child, when given, receives that item
// relative to the folder (null when the bind failed).
void* bindToParentFolder(const ITEMIDLIST* list, REFIID iid, ITEMIDLIST** child);
// An interface of the item got from its parent folder.
void* getUIObjectOf(const ITEMIDLIST* item, REFIID iid, HWND owner);
// The target of a shortcut item; an item that is no shortcut gives a copy of itself
// with copyWhenNoTarget, else null.
ITEMIDLIST* getShortcutTarget(const ITEMIDLIST* item, bool copyWhenNoTarget);
// The item's file-system path, a folder's with a trailing backslash; the null string
// for an item without a path.
String getPathFromItemIDList(const ITEMIDLIST* item, bool resolveShortcut);
// The "file" URI of the item's path through the facade; null without a path.
P<IURI> getURIFromItemIDList(ISystem& facade, const ITEMIDLIST* item, bool resolveShortcut);

// A special folder (CSIDL): the folder URI of its path through the facade, or its
// "shellid:" folder URI when it has no path; null when the shell does not know it.
P<IURI> getShellFolderURI(ISystem& facade, int csidl);

// The shell's question for the data of an item in its folder: SHGetDataFromIDListW's
// form.
typedef HRESULT(WINAPI* ItemDataFunction)(IShellFolder* folder, LPCITEMIDLIST child, int format,
                                          void* data, int size);
// The shell's description of the item of a list, asked of its parent folder about the
// list's last item; the first failing HRESULT otherwise.
HRESULT getItemDescription(const ITEMIDLIST* list, SHDESCRIPTIONID& description,
                           ItemDataFunction describe = &SHGetDataFromIDListW);
// The same for the item at a path or parse name.
HRESULT getShellItemDescription(const String& path, SHDESCRIPTIONID& description);
// The list's item is described as the Recycle Bin; false for no list and for one the
// shell cannot describe.
bool isRecycleBinItem(const ITEMIDLIST* list, ItemDataFunction describe = &SHGetDataFromIDListW);
// The URI's item is the Recycle Bin; false for anything the shell cannot parse or
// describe.
bool isRecycleBin(const IURI* uri);
// The Recycle Bin's class identifier, {645FF040-5081-101B-9F08-00AA002F954E}.
extern const CLSID kRecycleBinClassId;

// The Windows version tests of the facade, on given facts or on the running system.
bool isWin98OrNT5(const OSVersionFacts& facts = queryOSVersionFacts());
bool isWinMeOrNT5(const OSVersionFacts& facts = queryOSVersionFacts());
bool isWindows2000OrLater(const OSVersionFacts& facts = queryOSVersionFacts());
// XP and Server 2003 (5.1 and 5.2).
bool isWindowsXPFamily(const OSVersionFacts& facts = queryOSVersionFacts());
bool isWindowsXPOrLater(const OSVersionFacts& facts = queryOSVersionFacts());
bool isWindowsVistaOrLater(const OSVersionFacts& facts = queryOSVersionFacts());
bool isWindows7OrLater(const OSVersionFacts& facts = queryOSVersionFacts());
bool isWindows8OrLater(const OSVersionFacts& facts = queryOSVersionFacts());

}  // namespace win32
}  // namespace vemo

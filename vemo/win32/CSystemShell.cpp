// The facade's Windows shell services: DLL versions, item-id lists, shell folders and
// the Windows version tests, answered by the shell services.
#include "vemo/SystemFunctions.h"
#include "vemo/win32/CSystem.h"
#include "vemo/win32/ShellServices.h"

namespace vemo {
namespace win32 {

// --- DLL versions ---

uint32_t CSystem::getDllVersion(const String& dllName) { return win32::getDllVersion(dllName); }
uint32_t CSystem::getShell32Version() { return win32::getShell32Version(m_dllVersions); }
uint32_t CSystem::getShlwapiVersion() { return win32::getShlwapiVersion(m_dllVersions); }
uint32_t CSystem::getComctl32Version() { return win32::getComctl32Version(m_dllVersions); }
bool CSystem::isShell32VersionAtLeast(int major, int minor) {
  return isDllVersionAtLeast(getShell32Version(), major, minor);
}
bool CSystem::isShlwapiVersionAtLeast(int major, int minor) {
  return isDllVersionAtLeast(getShlwapiVersion(), major, minor);
}
bool CSystem::isComctl32VersionAtLeast(int major, int minor) {
  return isDllVersionAtLeast(getComctl32Version(), major, minor);
}

// --- Item-id lists in shell memory ---

void* CSystem::allocItemIDList(uint32_t bytes) { return win32::allocItemIDList(bytes); }
int CSystem::freeItemIDList(ITEMIDLIST* list) { return win32::freeItemIDList(list); }
ITEMIDLIST* CSystem::copyItemIDList(ITEMIDLIST* list) { return win32::copyItemIDList(list); }
ITEMIDLIST* CSystem::splitItemIDList(ITEMIDLIST* list, ITEMIDLIST** lastItem) {
  return win32::splitItemIDList(list, lastItem);
}

// --- Shell folders and items ---

IShellFolder* CSystem::getDesktopShellFolder() { return win32::getDesktopShellFolder(); }
void* CSystem::bindToFolder(ITEMIDLIST* list, REFIID iid) { return win32::bindToFolder(list, iid); }
void* CSystem::bindToParentFolder(ITEMIDLIST* list, REFIID iid, ITEMIDLIST** child) {
  return win32::bindToParentFolder(list, iid, child);
}
void* CSystem::getUIObjectOf(ITEMIDLIST* item, REFIID iid, HWND owner) {
  return win32::getUIObjectOf(item, iid, owner);
}
ITEMIDLIST* CSystem::getShortcutTarget(ITEMIDLIST* item, bool copyWhenNoTarget) {
  return win32::getShortcutTarget(item, copyWhenNoTarget);
}
String CSystem::getPathFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) {
  return win32::getPathFromItemIDList(item, resolveShortcut);
}
P<IURI> CSystem::getURIFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) {
  return win32::getURIFromItemIDList(*this, item, resolveShortcut);
}
P<IURI> CSystem::getShellFolderURI(int csidl) { return win32::getShellFolderURI(*this, csidl); }
bool CSystem::isRecycleBin(IURI* uri) { return win32::isRecycleBin(uri); }

// --- Windows versions ---

bool CSystem::isWindowsNT() { return vemo::isWindowsNT(); }
bool CSystem::isWin98OrNT5() { return win32::isWin98OrNT5(); }
bool CSystem::isWinMeOrNT5() { return win32::isWinMeOrNT5(); }
bool CSystem::isWindows2000OrLater() { return win32::isWindows2000OrLater(); }
bool CSystem::isWindowsXPFamily() { return win32::isWindowsXPFamily(); }
bool CSystem::isWindowsXPOrLater() { return win32::isWindowsXPOrLater(); }
bool CSystem::isWindowsVistaOrLater() { return win32::isWindowsVistaOrLater(); }
bool CSystem::isWindows7OrLater() { return win32::isWindows7OrLater(); }
bool CSystem::isWindows8OrLater() { return win32::isWindows8OrLater(); }

}  // namespace win32
}  // namespace vemo

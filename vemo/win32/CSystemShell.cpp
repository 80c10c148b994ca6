// The facade's Windows shell services: DLL versions, item-id lists, shell folders.
#include "vemo/win32/CSystem.h"

namespace vemo {
namespace win32 {

uint32_t CSystem::getDllVersion(const String&) { notImplemented("getDllVersion"); }
uint32_t CSystem::getShell32Version() { notImplemented("getShell32Version"); }
uint32_t CSystem::getShlwapiVersion() { notImplemented("getShlwapiVersion"); }
uint32_t CSystem::getComctl32Version() { notImplemented("getComctl32Version"); }
bool CSystem::isShell32VersionAtLeast(int, int) { notImplemented("isShell32VersionAtLeast"); }
bool CSystem::isShlwapiVersionAtLeast(int, int) { notImplemented("isShlwapiVersionAtLeast"); }
bool CSystem::isComctl32VersionAtLeast(int, int) { notImplemented("isComctl32VersionAtLeast"); }
ITEMIDLIST* CSystem::splitItemIDList(ITEMIDLIST*, ITEMIDLIST**) {
  notImplemented("splitItemIDList");
}
void* CSystem::bindToParentFolder(ITEMIDLIST*, REFIID, ITEMIDLIST**) {
  notImplemented("bindToParentFolder");
}
void* CSystem::bindToFolder(ITEMIDLIST*, REFIID) { notImplemented("bindToFolder"); }
void* CSystem::getUIObjectOf(ITEMIDLIST*, REFIID, HWND) { notImplemented("getUIObjectOf"); }
ITEMIDLIST* CSystem::getShortcutTarget(ITEMIDLIST*, bool) { notImplemented("getShortcutTarget"); }
IShellFolder* CSystem::getDesktopShellFolder() { notImplemented("getDesktopShellFolder"); }
String CSystem::getPathFromItemIDList(ITEMIDLIST*, bool) {
  notImplemented("getPathFromItemIDList");
}
P<IURI> CSystem::getURIFromItemIDList(ITEMIDLIST*, bool) { notImplemented("getURIFromItemIDList"); }
ITEMIDLIST* CSystem::copyItemIDList(ITEMIDLIST*) { notImplemented("copyItemIDList"); }
int CSystem::freeItemIDList(ITEMIDLIST*) { notImplemented("freeItemIDList"); }
void* CSystem::allocItemIDList(uint32_t) { notImplemented("allocItemIDList"); }
P<IURI> CSystem::getShellFolderURI(int) { notImplemented("getShellFolderURI"); }
bool CSystem::isRecycleBin(IURI*) { notImplemented("isRecycleBin"); }
}  // namespace win32
}  // namespace vemo

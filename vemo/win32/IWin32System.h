#pragma once
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <shlobj.h>

#include <cstdint>

#include "vemo/ISystem.h"

namespace vemo {
namespace win32 {

// The Windows-only services of the system: DLL versions, shell item-id lists and the
// Windows version tests. Interface pointers returned by the binding operations carry
// one reference for the caller; item-id lists returned belong to the caller, who frees
// them with freeItemIDList.
class IWin32System : public virtual ISystem {
 public:
  virtual uint32_t getDllVersion(const String& dllName) = 0;
  virtual uint32_t getShell32Version() = 0;
  virtual uint32_t getShlwapiVersion() = 0;
  virtual uint32_t getComctl32Version() = 0;
  virtual bool isShell32VersionAtLeast(int major, int minor) = 0;
  virtual bool isShlwapiVersionAtLeast(int major, int minor) = 0;
  virtual bool isComctl32VersionAtLeast(int major, int minor) = 0;

  // Item-id lists. lastItem and child may be null.
  virtual ITEMIDLIST* splitItemIDList(ITEMIDLIST* list, ITEMIDLIST** lastItem) = 0;
  virtual void* bindToParentFolder(ITEMIDLIST* list, REFIID iid, ITEMIDLIST** child) = 0;
  virtual void* bindToFolder(ITEMIDLIST* list, REFIID iid) = 0;
  virtual void* getUIObjectOf(ITEMIDLIST* item, REFIID iid, HWND owner) = 0;
  virtual ITEMIDLIST* getShortcutTarget(ITEMIDLIST* item, bool copyWhenNoTarget) = 0;
  virtual IShellFolder* getDesktopShellFolder() = 0;
  virtual String getPathFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) = 0;
  virtual P<IURI> getURIFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) = 0;
  virtual ITEMIDLIST* copyItemIDList(ITEMIDLIST* list) = 0;
  virtual int freeItemIDList(ITEMIDLIST* list) = 0;
  virtual void* allocItemIDList(uint32_t bytes) = 0;

  // Windows version tests.
  virtual bool isWindowsNT() = 0;
  virtual bool isWin98OrNT5() = 0;
  virtual bool isWinMeOrNT5() = 0;
  virtual bool isWindows2000OrLater() = 0;
  virtual bool isWindowsXPFamily() = 0;
  virtual bool isWindowsXPOrLater() = 0;
  virtual bool isWindowsVistaOrLater() = 0;
  virtual bool isWindows7OrLater() = 0;
  virtual bool isWindows8OrLater() = 0;

  virtual P<IURI> getShellFolderURI(int csidl) = 0;
  virtual bool isRecycleBin(IURI* uri) = 0;
};

}  // namespace win32
}  // namespace vemo

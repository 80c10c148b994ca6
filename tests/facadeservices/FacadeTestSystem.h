#pragma once
#include <functional>

#include "vemo/win32/CSystem.h"

namespace facadetest {

// The system facade itself, with its choices open to the tests: the shell folders key,
// the launcher, the own file system, the file system manager, the move of Windows and
// the pacing of local copies, the temporary-file list and the cached DLL versions. Only
// what Wine cannot be made to answer is put in place of the system's own answer: a
// system that is not NT, and a shell that answers special folders its own way.
class CFacadeTestSystem : public vemo::win32::CSystem {
 public:
  CFacadeTestSystem()
      : shellFoldersKey(choices().shellFoldersKey),
        launcher(choices().launcher),
        manager(choices().manager),
        mover(choices().mover),
        localCopyPacing(choices().localCopyPacing),
        ownFileSystem(CSystem::ownFileSystem()),
        tempFiles(CSystem::tempFiles()),
        dllVersions(CSystem::dllVersions()),
        userNameEx(CSystem::userNameEx()) {}

  vemo::String& shellFoldersKey;
  vemo::win32::ShellLauncher& launcher;
  vemo::IFileSystemManager*& manager;
  vemo::win32::CFacadeFileOperations::MoveFunction& mover;
  vemo::win32::LocalCopyPacing& localCopyPacing;
  vemo::P<vemo::IFileSystem>& ownFileSystem;
  vemo::P<vemo::IArray>& tempFiles;
  vemo::win32::ShellDllVersions& dllVersions;
  vemo::win32::UserNameExFunction& userNameEx;

  // Steering where Wine always answers the same: the NT test, and special folders.
  bool windowsNT = vemo::isWindowsNT();
  std::function<vemo::P<vemo::IURI>(int csidl)> shellFolders;

  bool isWindowsNT() override { return windowsNT; }
  vemo::P<vemo::IURI> getShellFolderURI(int csidl) override {
    if (shellFolders) return shellFolders(csidl);
    return CSystem::getShellFolderURI(csidl);
  }
};

}  // namespace facadetest

#pragma once
#include <functional>

#include "vemo/CArray.h"
#include "vemo/CObject.h"
#include "vemo/IMutexFactory.h"
#include "vemo/IPathes.h"
#include "vemo/win32/CFacadeFileOperations.h"
#include "vemo/win32/FolderServices.h"
#include "vemo/win32/IWin32System.h"
#include "vemo/win32/ShellServices.h"
#include "vemo/win32/TempFiles.h"

namespace facadetest {

// A facade that answers the services under test the way the system facade does: each
// operation is the one call the facade makes. Tests make their own instance and may
// override single operations to steer the algorithms (a shell that knows no folder, a
// system that is not NT).
class CFacadeTestSystem : public vemo::CObject, public virtual vemo::win32::IWin32System {
 public:
  vemo::String uriToPath(vemo::IURI* uri, bool passOtherSchemes) override {
    return vemo::getPathes()->uriToWindowsPath(uri, passOtherSchemes);
  }
  vemo::P<vemo::IURI> pathToURI(const vemo::String& path) override {
    return vemo::getPathes()->windowsPathToURI(path);
  }
  bool isRelativePath(const vemo::String& path) override {
    return vemo::getPathes()->isRelativePath(path);
  }
  vemo::win32::ShellDllVersions dllVersions;
  vemo::win32::UserNameExFunction userNameEx = vemo::win32::findUserNameExFunction();
  // Steering of the tests: the registry key read for shell folders, a shell that answers
  // special folders its own way (when set), the NT test, the launcher of openWithShell.
  vemo::String shellFoldersKey = vemo::String(vemo::win32::kExplorerShellFoldersKey);
  std::function<vemo::P<vemo::IURI>(int csidl)> shellFolders;
  bool windowsNT = vemo::isWindowsNT();
  vemo::win32::ShellLauncher launcher = &ShellExecuteW;
  // The facade's own file system, the manager (null: the singleton) and the move of
  // Windows its file operations use.
  vemo::P<vemo::IFileSystem> ownFileSystem;
  vemo::IFileSystemManager* manager = nullptr;
  vemo::win32::CFacadeFileOperations::MoveFunction mover = &MoveFileExW;

  // The temporary files made, and how local copies wait for a stalled stream.
  vemo::P<vemo::IArray> tempFiles = vemo::make<vemo::CArray>(10);
  vemo::P<vemo::IMutex> tempFilesLock = [] {
    vemo::P<vemo::IMutex> lock;
    vemo::createMutex(lock);
    return lock;
  }();
  vemo::win32::LocalCopyPacing localCopyPacing;

  vemo::P<vemo::IURI> createUniqueFile(vemo::IURI* folder, const vemo::String& prefix,
                                       const vemo::String& suffix) override {
    return vemo::win32::createUniqueFile(*this, folder, prefix, suffix);
  }
  vemo::P<vemo::IURI> createUniqueFolder(vemo::IURI* folder, const vemo::String& prefix,
                                         const vemo::String& suffix) override {
    return vemo::win32::createUniqueFolder(*this, folder, prefix, suffix);
  }
  vemo::P<vemo::IURI> createTempFile(const vemo::String& prefix,
                                     const vemo::String& suffix) override {
    return vemo::win32::createTempFile(*this, *tempFiles, *tempFilesLock, prefix, suffix);
  }
  vemo::P<vemo::IURI> createTempFolder(const vemo::String& prefix,
                                       const vemo::String& suffix) override {
    return vemo::win32::createTempFolder(*this, prefix, suffix);
  }
  void deleteTempFiles() override {
    vemo::win32::deleteTempFiles(*this, *tempFiles, *tempFilesLock);
  }
  vemo::P<vemo::IURI> makeLocalCopy(vemo::IURI* folder, vemo::IURI* source,
                                    vemo::ICopyProgressListener* progress) override {
    return vemo::win32::makeLocalCopy(*this, folder, source, progress, manager, localCopyPacing);
  }
  vemo::String makeValidFileName(const vemo::String& name,
                                 const vemo::String& replacement) override {
    return vemo::win32::makeValidFileName(name, replacement);
  }
  vemo::String makeValidPath(const vemo::String& path, const vemo::String& replacement,
                             bool allowDriveColon) override {
    return vemo::win32::makeValidPath(path, replacement, allowDriveColon);
  }
  vemo::P<vemo::IURI> rebaseURI(vemo::IURI* uri, vemo::IURI* sourceFolder,
                                vemo::IURI* targetFolder) override {
    return vemo::win32::rebaseURI(uri, sourceFolder, targetFolder);
  }

  vemo::win32::CFacadeFileOperations fileOperations() {
    return vemo::win32::CFacadeFileOperations(*this, ownFileSystem.get(), manager, mover);
  }
  bool fileExists(vemo::IURI* uri) override { return fileOperations().fileExists(uri); }
  bool folderExists(vemo::IURI* uri) override { return fileOperations().folderExists(uri); }
  int64_t getFileSize(vemo::IURI* uri) override { return fileOperations().getFileSize(uri); }
  vemo::P<vemo::IFileInformation> getFileInformation(vemo::IURI* uri) override {
    return fileOperations().getFileInformation(uri);
  }
  vemo::P<vemo::IFileTimes> getFileTimes(vemo::IURI* uri) override {
    return fileOperations().getFileTimes(uri);
  }
  void moveFile(vemo::IURI* source, vemo::IURI* destination, bool overwrite,
                vemo::ICopyProgressListener* progress) override {
    fileOperations().moveFile(source, destination, overwrite, progress);
  }
  void moveFile(vemo::IURI* source, vemo::IURI* destination, bool overwrite) override {
    moveFile(source, destination, overwrite, nullptr);
  }
  void moveFolder(vemo::IURI* source, vemo::IURI* destination, bool overwrite) override {
    fileOperations().moveFolder(source, destination, overwrite);
  }
  void copyFile(vemo::IURI* source, vemo::IURI* destination, bool overwrite,
                vemo::ICopyProgressListener* progress) override {
    fileOperations().copyFile(source, destination, overwrite, progress);
  }
  void copyFile(vemo::IURI* source, vemo::IURI* destination, bool overwrite) override {
    copyFile(source, destination, overwrite, nullptr);
  }
  bool deleteFile(vemo::IURI* uri) override { return fileOperations().deleteFile(uri); }
  bool deleteFileUndoable(vemo::IURI* uri) override {
    return fileOperations().deleteFileUndoable(uri);
  }
  bool deleteFolder(vemo::IURI* uri) override { return fileOperations().deleteFolder(uri); }
  bool deleteFolderTree(vemo::IURI* uri) override { return fileOperations().deleteFolderTree(uri); }
  bool deleteFolderUndoable(vemo::IURI* uri) override {
    return fileOperations().deleteFolderUndoable(uri);
  }
  bool createFolder(vemo::IURI* folder, bool failIfExists) override {
    return fileOperations().createFolder(folder, failIfExists);
  }
  void createFolderPath(vemo::IURI* folder, bool failIfExists) override {
    fileOperations().createFolderPath(folder, failIfExists);
  }

  vemo::String getUserLanguage() override { return vemo::win32::getUserLanguage(); }
  vemo::String getSystemLanguage() override { return vemo::win32::getSystemLanguage(); }
  vemo::String getComputerName() override { return vemo::win32::getComputerName(); }
  vemo::String getUserName() override { return vemo::win32::getUserName(userNameEx); }
  void openWithShell(vemo::IURI* document) override {
    vemo::win32::openWithShell(*this, document, launcher);
  }
  vemo::P<vemo::IURI> getApplicationURI() override {
    return pathToURI(vemo::win32::getApplicationPath());
  }
  vemo::P<vemo::IURI> getAssociatedExecutable(vemo::IURI* document) override {
    return vemo::win32::getAssociatedExecutable(document);
  }
  vemo::P<vemo::IURI> getApplicationDataFolder() override {
    return vemo::win32::getApplicationDataFolder(*this, shellFoldersKey);
  }
  vemo::P<vemo::IURI> getDesktopFolder() override {
    return vemo::win32::getDesktopFolder(*this, shellFoldersKey);
  }
  vemo::P<vemo::IURI> getCurrentFolder() override { return vemo::win32::getCurrentFolder(*this); }
  vemo::P<vemo::IURI> getSpecialFolder(int folderKind) override {
    return vemo::win32::getSpecialFolder(*this, folderKind, shellFoldersKey);
  }
  vemo::P<vemo::IURI> getSpecialFolderShellId(int folderKind) override {
    return vemo::win32::getSpecialFolderShellId(*this, folderKind);
  }
  vemo::P<vemo::IURI> getWindowsFolder() override { return vemo::win32::getWindowsFolder(*this); }
  vemo::P<vemo::IURI> getTempFolder() override { return vemo::win32::getTempFolder(*this); }

  uint32_t getDllVersion(const vemo::String& dllName) override {
    return vemo::win32::getDllVersion(dllName);
  }
  uint32_t getShell32Version() override { return vemo::win32::getShell32Version(dllVersions); }
  uint32_t getShlwapiVersion() override { return vemo::win32::getShlwapiVersion(dllVersions); }
  uint32_t getComctl32Version() override { return vemo::win32::getComctl32Version(dllVersions); }
  bool isShell32VersionAtLeast(int major, int minor) override {
    return vemo::win32::isDllVersionAtLeast(getShell32Version(), major, minor);
  }
  bool isShlwapiVersionAtLeast(int major, int minor) override {
    return vemo::win32::isDllVersionAtLeast(getShlwapiVersion(), major, minor);
  }
  bool isComctl32VersionAtLeast(int major, int minor) override {
    return vemo::win32::isDllVersionAtLeast(getComctl32Version(), major, minor);
  }
  ITEMIDLIST* splitItemIDList(ITEMIDLIST* list, ITEMIDLIST** lastItem) override {
    return vemo::win32::splitItemIDList(list, lastItem);
  }
  void* bindToParentFolder(ITEMIDLIST* list, REFIID iid, ITEMIDLIST** child) override {
    return vemo::win32::bindToParentFolder(list, iid, child);
  }
  void* bindToFolder(ITEMIDLIST* list, REFIID iid) override {
    return vemo::win32::bindToFolder(list, iid);
  }
  void* getUIObjectOf(ITEMIDLIST* item, REFIID iid, HWND owner) override {
    return vemo::win32::getUIObjectOf(item, iid, owner);
  }
  ITEMIDLIST* getShortcutTarget(ITEMIDLIST* item, bool copyWhenNoTarget) override {
    return vemo::win32::getShortcutTarget(item, copyWhenNoTarget);
  }
  IShellFolder* getDesktopShellFolder() override { return vemo::win32::getDesktopShellFolder(); }
  vemo::String getPathFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) override {
    return vemo::win32::getPathFromItemIDList(item, resolveShortcut);
  }
  vemo::P<vemo::IURI> getURIFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) override {
    return vemo::win32::getURIFromItemIDList(*this, item, resolveShortcut);
  }
  ITEMIDLIST* copyItemIDList(ITEMIDLIST* list) override {
    return vemo::win32::copyItemIDList(list);
  }
  int freeItemIDList(ITEMIDLIST* list) override { return vemo::win32::freeItemIDList(list); }
  void* allocItemIDList(uint32_t bytes) override { return vemo::win32::allocItemIDList(bytes); }
  bool isWindowsNT() override { return windowsNT; }
  bool isWin98OrNT5() override { return vemo::win32::isWin98OrNT5(); }
  bool isWinMeOrNT5() override { return vemo::win32::isWinMeOrNT5(); }
  bool isWindows2000OrLater() override { return vemo::win32::isWindows2000OrLater(); }
  bool isWindowsXPFamily() override { return vemo::win32::isWindowsXPFamily(); }
  bool isWindowsXPOrLater() override { return vemo::win32::isWindowsXPOrLater(); }
  bool isWindowsVistaOrLater() override { return vemo::win32::isWindowsVistaOrLater(); }
  bool isWindows7OrLater() override { return vemo::win32::isWindows7OrLater(); }
  bool isWindows8OrLater() override { return vemo::win32::isWindows8OrLater(); }
  vemo::P<vemo::IURI> getShellFolderURI(int csidl) override {
    if (shellFolders) return shellFolders(csidl);
    return vemo::win32::getShellFolderURI(*this, csidl);
  }
  bool isRecycleBin(vemo::IURI* uri) override { return vemo::win32::isRecycleBin(uri); }

  // Not provided: each raises CMethodNotImplementedError naming it.
  vemo::String getLineSeparator() override;
  uint32_t getProcessId() override;
  void work() override;
  int getInterval() override;
  void addedTo(vemo::IWorkerManager* manager) override;
  bool removedFrom(vemo::IWorkerManager* manager) override;
  void addWorker(vemo::IWorker* worker) override;
  void addHeldWorker(vemo::IWorker* worker) override;
  void removeWorker(vemo::IWorker* worker) override;
  void workerChanged(vemo::IWorker* worker) override;
  vemo::COSVersionInfo getOSVersion() override;
  vemo::MemoryStatus getMemoryStatus() override;
  int getProcessorCount() override;
  vemo::P<vemo::IProcessorInformation> getProcessorInformation() override;
  vemo::IdleCallbackList* getIdleCallbacks() override;
  void registerSubSystem(const vemo::String& type, vemo::IBase* object) override;
  bool unregisterSubSystem(const vemo::String& type, vemo::IBase* object) override;
  vemo::P<vemo::IBase> getSubSystem(const vemo::String& type) override;
  vemo::P<vemo::IBase> findSubSystem(const vemo::String& type) override;
  vemo::P<vemo::IEnum> getSubSystems(const vemo::String& type) override;
  void runWorkLoop() override;
  void processNextMessage() override;
  bool processPendingMessage() override;
  void postAction(vemo::IAction* action) override;
  void requestQuit() override;
  bool isQuitRequested() override;
  void setIntValue(int value) override;
  int getIntValue() override;
  bool hasTouchInput() override;
  void setUseMessageWindow(bool use) override;
  void addWorkLoopListener(vemo::IWorkLoopListener* listener) override;
  void addHeldWorkLoopListener(vemo::IWorkLoopListener* listener) override;
  bool removeWorkLoopListener(vemo::IWorkLoopListener* listener) override;
  vemo::P<vemo::IArray> getDisplays() override;
  vemo::P<vemo::IEnum> getNetworkAdapters() override;
  bool setExecutionState(int flags) override;
  bool isProcessDpiAware() override;
  int getProcessDpiAwareness() override;
};

}  // namespace facadetest

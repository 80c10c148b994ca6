/*
 * Declares a system object whose methods fall into two groups: those that do their work and those
 * that throw when called. Callers reach it through the system interfaces, so which group a method
 * belongs to shows only at run time. The object has no data members of its own; the single counter
 * is static and shared by all instances. When an operation gets a real body, its declaration
 * belongs in the upper group, so that the two headings below stay true.
 */
#pragma once
#include <atomic>

#include "vemo/CObject.h"
#include "vemo/win32/IWin32System.h"

namespace testsupport {

// The system facade of the test programs until the real one exists. A program that
// links CTestSystem.cpp gets it as its getSystem singleton. The few operations the
// code under test needs are done for real through the paths service and Windows calls;
// every other one raises CMethodNotImplementedError naming it, so a test that reaches
// an operation nobody provides says so instead of passing by accident.
class CTestSystem : public vemo::CObject, public virtual vemo::win32::IWin32System {
 public:
  // How often fileExists was asked since the program started.
  static int getFileExistsCalls() { return s_fileExistsCalls.load(); }

  // Done for real.
  bool fileExists(vemo::IURI* uri) override;
  // True only for an existing directory; a plain file of that name gives false.
  bool folderExists(vemo::IURI* uri) override;
  // Throws CFileNotFoundError when Windows cannot give the attributes, so a result of 0 stands for
  // an existing entry of size zero and not for a missing one.
  int64_t getFileSize(vemo::IURI* uri) override;
  // A null uri gives String(null) instead of an exception. The flag is handed to the paths service
  // unchanged; the calls made inside this class pass false.
  vemo::String uriToPath(vemo::IURI* uri, bool passOtherSchemes) override;
  // The opposite direction of uriToPath, answered by the same service.
  vemo::P<vemo::IURI> pathToURI(const vemo::String& path) override;
  bool isRelativePath(const vemo::String& path) override;
  // Always "\r\n", not read from any setting.
  vemo::String getLineSeparator() override;
  uint32_t getProcessId() override;

  // Not provided.
  void work() override;
  // Neither this nor work does anything but throw, so the object cannot serve as a worker.
  int getInterval() override;
  void addedTo(vemo::IWorkerManager* manager) override;
  bool removedFrom(vemo::IWorkerManager* manager) override;
  // The worker is not stored or touched before the exception, so whatever the caller held before
  // the call it still has to look after.
  void addWorker(vemo::IWorker* worker) override;
  void addHeldWorker(vemo::IWorker* worker) override;
  void removeWorker(vemo::IWorker* worker) override;
  void workerChanged(vemo::IWorker* worker) override;

  vemo::String getUserLanguage() override;
  vemo::String getSystemLanguage() override;
  vemo::String getComputerName() override;
  vemo::COSVersionInfo getOSVersion() override;
  vemo::MemoryStatus getMemoryStatus() override;
  int getProcessorCount() override;
  vemo::P<vemo::IProcessorInformation> getProcessorInformation() override;
  // Returns a raw pointer by its type, but no pointer ever comes back, so callers have nothing to
  // check for null.
  vemo::IdleCallbackList* getIdleCallbacks() override;
  void openWithShell(vemo::IURI* document) override;
  // Nothing is registered, and the lookups below throw as well, so a test cannot plant a subsystem
  // here and find it again.
  void registerSubSystem(const vemo::String& type, vemo::IBase* object) override;
  bool unregisterSubSystem(const vemo::String& type, vemo::IBase* object) override;
  vemo::P<vemo::IBase> getSubSystem(const vemo::String& type) override;
  vemo::P<vemo::IBase> findSubSystem(const vemo::String& type) override;
  vemo::P<vemo::IEnum> getSubSystems(const vemo::String& type) override;
  vemo::P<vemo::IURI> getApplicationURI() override;
  vemo::P<vemo::IURI> getAssociatedExecutable(vemo::IURI* document) override;
  vemo::P<vemo::IURI> getApplicationDataFolder() override;
  vemo::P<vemo::IURI> getDesktopFolder() override;
  vemo::P<vemo::IURI> getCurrentFolder() override;
  vemo::String getUserName() override;
  vemo::P<vemo::IURI> getSpecialFolder(int folderKind) override;
  vemo::P<vemo::IURI> getSpecialFolderShellId(int folderKind) override;
  vemo::P<vemo::IURI> getWindowsFolder() override;
  // Tests that need a folder on disk use TempFolder, which gets its place from std::filesystem and
  // not from this method.
  vemo::P<vemo::IURI> getTempFolder() override;
  vemo::P<vemo::IURI> createTempFile(const vemo::String& prefix,
                                     const vemo::String& suffix) override;
  void deleteTempFiles() override;
  vemo::P<vemo::IURI> createUniqueFile(vemo::IURI* folder, const vemo::String& prefix,
                                       const vemo::String& suffix) override;
  vemo::P<vemo::IURI> createTempFolder(const vemo::String& prefix,
                                       const vemo::String& suffix) override;
  vemo::P<vemo::IURI> createUniqueFolder(vemo::IURI* folder, const vemo::String& prefix,
                                         const vemo::String& suffix) override;
  vemo::P<vemo::IFileInformation> getFileInformation(vemo::IURI* uri) override;
  // Both forms throw before touching the disk: source and destination stay as they were.
  void moveFile(vemo::IURI* source, vemo::IURI* destination, bool overwrite,
                vemo::ICopyProgressListener* progress) override;
  void moveFile(vemo::IURI* source, vemo::IURI* destination, bool overwrite) override;
  void moveFolder(vemo::IURI* source, vemo::IURI* destination, bool overwrite) override;
  void copyFile(vemo::IURI* source, vemo::IURI* destination, bool overwrite,
                vemo::ICopyProgressListener* progress) override;
  void copyFile(vemo::IURI* source, vemo::IURI* destination, bool overwrite) override;
  vemo::P<vemo::IURI> makeLocalCopy(vemo::IURI* folder, vemo::IURI* source,
                                    vemo::ICopyProgressListener* progress) override;
  bool deleteFile(vemo::IURI* uri) override;
  bool deleteFileUndoable(vemo::IURI* uri) override;
  bool deleteFolder(vemo::IURI* uri) override;
  bool deleteFolderTree(vemo::IURI* uri) override;
  bool deleteFolderUndoable(vemo::IURI* uri) override;
  // The flag has no influence here, since the call throws whether or not the folder exists.
  bool createFolder(vemo::IURI* folder, bool failIfExists) override;
  void createFolderPath(vemo::IURI* folder, bool failIfExists) override;
  void runWorkLoop() override;
  void processNextMessage() override;
  bool processPendingMessage() override;
  void postAction(vemo::IAction* action) override;
  // No request is remembered, because this throws and so does isQuitRequested.
  void requestQuit() override;
  bool isQuitRequested() override;
  void setIntValue(int value) override;
  int getIntValue() override;
  bool hasTouchInput() override;
  void setUseMessageWindow(bool use) override;
  void addWorkLoopListener(vemo::IWorkLoopListener* listener) override;
  void addHeldWorkLoopListener(vemo::IWorkLoopListener* listener) override;
  bool removeWorkLoopListener(vemo::IWorkLoopListener* listener) override;
  // Throws rather than returning an empty array, which a caller could take for a machine without
  // displays.
  vemo::P<vemo::IArray> getDisplays() override;
  vemo::P<vemo::IEnum> getNetworkAdapters() override;
  vemo::P<vemo::IFileTimes> getFileTimes(vemo::IURI* uri) override;
  vemo::String makeValidFileName(const vemo::String& name,
                                 const vemo::String& replacement) override;
  vemo::String makeValidPath(const vemo::String& path, const vemo::String& replacement,
                             bool allowDriveColon) override;
  bool setExecutionState(int flags) override;
  vemo::P<vemo::IURI> rebaseURI(vemo::IURI* uri, vemo::IURI* sourceFolder,
                                vemo::IURI* targetFolder) override;
  bool isProcessDpiAware() override;
  int getProcessDpiAwareness() override;

  // ITEMIDLIST, REFIID and HWND in the declarations that follow come in through the vemo headers
  // included above, as no Windows header is included here directly. CTestSystem.cpp depends on
  // that, because it includes this header before windows.h.
  uint32_t getDllVersion(const vemo::String& dllName) override;
  uint32_t getShell32Version() override;
  uint32_t getShlwapiVersion() override;
  uint32_t getComctl32Version() override;
  bool isShell32VersionAtLeast(int major, int minor) override;
  bool isShlwapiVersionAtLeast(int major, int minor) override;
  bool isComctl32VersionAtLeast(int major, int minor) override;
  // The caller's lastItem is left unwritten, so it must not be read after the exception.
  ITEMIDLIST* splitItemIDList(ITEMIDLIST* list, ITEMIDLIST** lastItem) override;
  void* bindToParentFolder(ITEMIDLIST* list, REFIID iid, ITEMIDLIST** child) override;
  void* bindToFolder(ITEMIDLIST* list, REFIID iid) override;
  void* getUIObjectOf(ITEMIDLIST* item, REFIID iid, HWND owner) override;
  ITEMIDLIST* getShortcutTarget(ITEMIDLIST* item, bool copyWhenNoTarget) override;
  IShellFolder* getDesktopShellFolder() override;
  vemo::String getPathFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) override;
  vemo::P<vemo::IURI> getURIFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) override;
  ITEMIDLIST* copyItemIDList(ITEMIDLIST* list) override;
  // Throws even for null. A list obtained elsewhere has to be released by other means, and cleanup
  // code that calls this must expect the exception.
  int freeItemIDList(ITEMIDLIST* list) override;
  void* allocItemIDList(uint32_t bytes) override;
  // Code that branches on the Windows version cannot run against this object until the question it
  // asks is given a real answer.
  bool isWindowsNT() override;
  bool isWin98OrNT5() override;
  bool isWinMeOrNT5() override;
  bool isWindows2000OrLater() override;
  bool isWindowsXPFamily() override;
  bool isWindowsXPOrLater() override;
  bool isWindowsVistaOrLater() override;
  bool isWindows7OrLater() override;
  bool isWindows8OrLater() override;
  vemo::P<vemo::IURI> getShellFolderURI(int csidl) override;
  bool isRecycleBin(vemo::IURI* uri) override;

 private:
  // Raised by fileExists alone and read through getFileExistsCalls. Static, so a test can read it
  // without holding the system object, and atomic, so reading it while other threads look up files
  // is well defined.
  static std::atomic<int> s_fileExistsCalls;
};

}  // namespace testsupport

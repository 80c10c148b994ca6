#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "vemo/CActionQueue.h"
#include "vemo/CPartitionedBucket.h"
#include "vemo/CWorkerManager.h"
#include "vemo/IArray.h"
#include "vemo/IFileSystem.h"
#include "vemo/IMutex.h"
#include "vemo/IPathes.h"
#include "vemo/TFrailArray.h"
#include "vemo/win32/CFacadeFileOperations.h"
#include "vemo/win32/CMessageWindow.h"
#include "vemo/win32/CWindowTimer.h"
#include "vemo/win32/FolderServices.h"
#include "vemo/win32/IWin32System.h"
#include "vemo/win32/IWin32SystemMessageHandler.h"
#include "vemo/win32/ShellServices.h"
#include "vemo/win32/TempFiles.h"

namespace vemo {
namespace win32 {

// The system facade: the one process-wide object behind ISystem and IWin32System. It
// owns the work loop: a hidden message window with a window timer whose ticks run one
// pass of periodic work (workers, pending window messages, queued actions, idle
// callbacks) on the thread that built the facade, only while that thread pumps window
// messages, either in its own loop or in runWorkLoop.
class CSystem : public CWorkerManager,
                public virtual IWin32System,
                public CWindowTimer::ITimerListener {
 public:
  // The message that wakes a thread waiting for window messages after a quit request.
  static const UINT kWakeUpMessage = WM_USER + 333;
  static const char kNoSuchSubSystemKey[];
  static const char kNoSuchSubSystemText[];
  // What a worker, an action or an idle callback of a pass throws is logged under this
  // category with this text (%KIND%: "worker", "action" or "idle callback"; %TYPE%: the
  // class of the failing object; %ERROR%: the error), and the pass goes on.
  static const char kLogCategory[];
  static const char kPassFailureText[];

  CSystem();
  ~CSystem() override;
  CSystem(const CSystem&) = delete;
  CSystem& operator=(const CSystem&) = delete;

  // The timer interval for a common worker interval: none gives 100 ms, anything
  // shorter than 20 ms gives 20 ms.
  static int timerIntervalFor(int commonInterval);

  // The execution state asked of Windows for the facade's flags: 8 keeps the system
  // awake, 4 the display on, 2 makes the request lasting; other bits are ignored.
  static EXECUTION_STATE executionStateFor(int flags);

  // The message handlers from the last added to the first; true when one consumed it.
  // Each handler is called without the facade's lock, as the workers and listeners are.
  virtual bool offerMessage(MSG& message);

  // Weak entries: a handler must be removed before it dies. The list changes under the
  // facade's lock, so a thread may add or remove while another walks it.
  void addMessageHandler(IWin32SystemMessageHandler* handler);
  bool removeMessageHandler(IWin32SystemMessageHandler* handler);
  // The running timer's interval; 0 while the facade has no window.
  int getTimerInterval();

  // One pass of the work loop.
  void work() override;
  int getInterval() override;
  void addedTo(IWorkerManager* manager) override;
  bool removedFrom(IWorkerManager* manager) override;
  void addWorker(IWorker* worker) override;
  void addHeldWorker(IWorker* worker) override;
  void removeWorker(IWorker* worker) override;
  void workerChanged(IWorker* worker) override;

  void onTimer(CWindowTimer* timer) override;

  String getUserLanguage() override;
  String getSystemLanguage() override;
  String getComputerName() override;
  uint32_t getProcessId() override;
  COSVersionInfo getOSVersion() override;
  MemoryStatus getMemoryStatus() override;
  int getProcessorCount() override;
  P<IProcessorInformation> getProcessorInformation() override;
  IdleCallbackList* getIdleCallbacks() override;
  void openWithShell(IURI* document) override;
  void registerSubSystem(const String& type, IBase* object) override;
  bool unregisterSubSystem(const String& type, IBase* object) override;
  P<IBase> getSubSystem(const String& type) override;
  P<IBase> findSubSystem(const String& type) override;
  P<IEnum> getSubSystems(const String& type) override;
  P<IURI> getApplicationURI() override;
  P<IURI> getAssociatedExecutable(IURI* document) override;
  P<IURI> getApplicationDataFolder() override;
  P<IURI> getDesktopFolder() override;
  P<IURI> getCurrentFolder() override;
  String getUserName() override;
  P<IURI> getSpecialFolder(int folderKind) override;
  P<IURI> getSpecialFolderShellId(int folderKind) override;
  P<IURI> getWindowsFolder() override;
  P<IURI> getTempFolder() override;
  P<IURI> createTempFile(const String& prefix, const String& suffix) override;
  void deleteTempFiles() override;
  P<IURI> createUniqueFile(IURI* folder, const String& prefix, const String& suffix) override;
  P<IURI> createTempFolder(const String& prefix, const String& suffix) override;
  P<IURI> createUniqueFolder(IURI* folder, const String& prefix, const String& suffix) override;
  String getLineSeparator() override;

  bool fileExists(IURI* uri) override;
  bool folderExists(IURI* uri) override;
  int64_t getFileSize(IURI* uri) override;
  P<IFileInformation> getFileInformation(IURI* uri) override;
  void moveFile(IURI* source, IURI* destination, bool overwrite,
                ICopyProgressListener* progress) override;
  void moveFile(IURI* source, IURI* destination, bool overwrite) override;
  void moveFolder(IURI* source, IURI* destination, bool overwrite) override;
  void copyFile(IURI* source, IURI* destination, bool overwrite,
                ICopyProgressListener* progress) override;
  void copyFile(IURI* source, IURI* destination, bool overwrite) override;
  P<IURI> makeLocalCopy(IURI* folder, IURI* source, ICopyProgressListener* progress) override;
  bool deleteFile(IURI* uri) override;
  bool deleteFileUndoable(IURI* uri) override;
  bool deleteFolder(IURI* uri) override;
  bool deleteFolderTree(IURI* uri) override;
  bool deleteFolderUndoable(IURI* uri) override;
  bool createFolder(IURI* folder, bool failIfExists) override;
  void createFolderPath(IURI* folder, bool failIfExists) override;

  void runWorkLoop() override;
  void processNextMessage() override;
  bool processPendingMessage() override;
  void postAction(IAction* action) override;
  void requestQuit() override;
  bool isQuitRequested() override;
  void setIntValue(int value) override;
  int getIntValue() override;

  String uriToPath(IURI* uri, bool passOtherSchemes) override;
  P<IURI> pathToURI(const String& path) override;
  bool isRelativePath(const String& path) override;
  bool hasTouchInput() override;
  void setUseMessageWindow(bool use) override;
  void addWorkLoopListener(IWorkLoopListener* listener) override;
  void addHeldWorkLoopListener(IWorkLoopListener* listener) override;
  bool removeWorkLoopListener(IWorkLoopListener* listener) override;
  P<IArray> getDisplays() override;
  P<IEnum> getNetworkAdapters() override;
  P<IFileTimes> getFileTimes(IURI* uri) override;
  String makeValidFileName(const String& name, const String& replacement) override;
  String makeValidPath(const String& path, const String& replacement,
                       bool allowDriveColon) override;
  bool setExecutionState(int flags) override;
  P<IURI> rebaseURI(IURI* uri, IURI* sourceFolder, IURI* targetFolder) override;
  bool isProcessDpiAware() override;
  int getProcessDpiAwareness() override;

  uint32_t getDllVersion(const String& dllName) override;
  uint32_t getShell32Version() override;
  uint32_t getShlwapiVersion() override;
  uint32_t getComctl32Version() override;
  bool isShell32VersionAtLeast(int major, int minor) override;
  bool isShlwapiVersionAtLeast(int major, int minor) override;
  bool isComctl32VersionAtLeast(int major, int minor) override;
  ITEMIDLIST* splitItemIDList(ITEMIDLIST* list, ITEMIDLIST** lastItem) override;
  void* bindToParentFolder(ITEMIDLIST* list, REFIID iid, ITEMIDLIST** child) override;
  void* bindToFolder(ITEMIDLIST* list, REFIID iid) override;
  void* getUIObjectOf(ITEMIDLIST* item, REFIID iid, HWND owner) override;
  ITEMIDLIST* getShortcutTarget(ITEMIDLIST* item, bool copyWhenNoTarget) override;
  IShellFolder* getDesktopShellFolder() override;
  String getPathFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) override;
  P<IURI> getURIFromItemIDList(ITEMIDLIST* item, bool resolveShortcut) override;
  ITEMIDLIST* copyItemIDList(ITEMIDLIST* list) override;
  int freeItemIDList(ITEMIDLIST* list) override;
  void* allocItemIDList(uint32_t bytes) override;
  bool isWindowsNT() override;
  bool isWin98OrNT5() override;
  bool isWinMeOrNT5() override;
  bool isWindows2000OrLater() override;
  bool isWindowsXPFamily() override;
  bool isWindowsXPOrLater() override;
  bool isWindowsVistaOrLater() override;
  bool isWindows7OrLater() override;
  bool isWindows8OrLater() override;
  P<IURI> getShellFolderURI(int csidl) override;
  bool isRecycleBin(IURI* uri) override;

 protected:
  // What the facade hands its services in place of fixed choices, set to the real ones
  // at construction: the key the shell folders are read from, the launcher of
  // openWithShell, the file system manager (null: the singleton) and the move of Windows
  // the file operations use, and how a local copy waits for a stream that delivers
  // nothing. A derived facade may steer them where the system cannot be made to answer
  // otherwise.
  struct Choices {
    String shellFoldersKey = String(kExplorerShellFoldersKey);
    ShellLauncher launcher = &ShellExecuteW;
    IFileSystemManager* manager = nullptr;
    CFacadeFileOperations::MoveFunction mover = &MoveFileExW;
    LocalCopyPacing localCopyPacing;
  };
  Choices& choices() { return m_choices; }
  P<IFileSystem>& ownFileSystem() { return m_fileSystem; }
  P<IArray>& tempFiles() { return m_tempFiles; }
  ShellDllVersions& dllVersions() { return m_dllVersions; }
  UserNameExFunction& userNameEx() { return m_userNameEx; }

 private:
  // Waits for one message of the thread and handles it; a WM_QUIT nobody consumed
  // requests quit.
  void pumpNextMessage();
  // Handles one waiting message, if any; a WM_QUIT requests quit first.
  bool pumpPendingMessage();
  // Translates and dispatches a message no handler consumed.
  void handleTakenMessage(MSG& message);
  // Builds the hidden window and its timer on the calling thread. Under the lock.
  void createWindows();
  // Stops the timer and destroys both windows. Under the lock.
  void destroyWindows();
  void runWorkers();
  // Runs the actions queued when it is called and those they post on this thread; a call
  // nested in one of them first runs the rest of the outer call's actions.
  int runActions();
  void callIdleCallbacks();
  void callWorkLoopListeners();
  bool hasIdleWork();
  P<IBase> firstSubSystem(const String& type);
  void freeIdleCallbacks();
  // The file operations over the facade's own file system and the file system manager.
  CFacadeFileOperations fileOperations();

  P<IPathes> m_pathes;
  P<CWindowTimer> m_timer;
  TFrailArray<IWin32SystemMessageHandler> m_messageHandlers;
  TFrailArray<IWorkLoopListener> m_workLoopListeners;
  P<CMessageWindow> m_messageWindow;
  UserNameExFunction m_userNameEx = nullptr;
  ShellDllVersions m_dllVersions;
  P<IMutex> m_lock;
  P<CPartitionedBucket> m_subSystems;
  std::atomic<bool> m_quitRequested{false};
  int32_t m_intValue = 0;
  // Posted from any thread without the lock; a pass takes all it holds at its start.
  CActionQueue m_actions;
  P<IArray> m_tempFiles;
  P<IURI> m_applicationURI;
  String m_lineSeparator;
  IdleCallbackList m_idleCallbacks = nullptr;
  // The facade's own Windows file system, apart from the one the file system manager
  // holds.
  P<IFileSystem> m_fileSystem;
  Choices m_choices;
};

// The facade the default creator of getSystem builds.
P<ISystem>* createSystem(P<ISystem>* out);

}  // namespace win32
}  // namespace vemo

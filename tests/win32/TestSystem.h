#pragma once
#include <windows.h>

#include <string>

#include "vemo/CMethodNotImplementedError.h"
#include "vemo/COSVersionInfo.h"
#include "vemo/CObject.h"
#include "vemo/ICopyProgressListener.h"
#include "vemo/IFileInformation.h"
#include "vemo/IFileTimes.h"
#include "vemo/IPathes.h"
#include "vemo/IProcessorInformation.h"
#include "vemo/ISystem.h"

namespace testsupport {

// The two facade services the file system volumes ask for, answered as the facade
// answers them; every other operation raises CMethodNotImplementedError. The test
// program installs it as the system singleton.
class TestSystem : public vemo::CObject, public vemo::ISystem {
 public:
  vemo::P<vemo::IURI> pathToURI(const vemo::String& path) override {
    ++pathToURICalls;
    return vemo::windowsPathToURI(path);
  }
  bool folderExists(vemo::IURI* uri) override {
    ++folderExistsCalls;
    std::wstring path = toWide(vemo::uriToWindowsPath(uri, false));
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  int pathToURICalls = 0;
  int folderExistsCalls = 0;

  // Installs the test system as the singleton (before anything asks for the system).
  static TestSystem* install() {
    static bool installed = (vemo::setSystemCreator(&create), true);
    (void)installed;
    return dynamic_cast<TestSystem*>(vemo::getSystem().get());
  }

  using IString = vemo::IString;
  using IURI = vemo::IURI;
  using IBase = vemo::IBase;
  using IEnum = vemo::IEnum;
  using IArray = vemo::IArray;
  using IWorker = vemo::IWorker;
  using IWorkerManager = vemo::IWorkerManager;
  using IAction = vemo::IAction;
  using IWorkLoopListener = vemo::IWorkLoopListener;
  using ICopyProgressListener = vemo::ICopyProgressListener;
  using IFileInformation = vemo::IFileInformation;
  using IFileTimes = vemo::IFileTimes;
  using IProcessorInformation = vemo::IProcessorInformation;
  using COSVersionInfo = vemo::COSVersionInfo;
  using MemoryStatus = vemo::MemoryStatus;
  using IdleCallbackList = vemo::IdleCallbackList;
  using String = vemo::String;
  template <class T>
  using P = vemo::P<T>;

  void work() override { notBuilt("work"); }
  int getInterval() override { notBuilt("getInterval"); }
  void addedTo(IWorkerManager*) override { notBuilt("addedTo"); }
  bool removedFrom(IWorkerManager*) override { notBuilt("removedFrom"); }
  void addWorker(IWorker*) override { notBuilt("addWorker"); }
  void addHeldWorker(IWorker*) override { notBuilt("addHeldWorker"); }
  void removeWorker(IWorker*) override { notBuilt("removeWorker"); }
  void workerChanged(IWorker*) override { notBuilt("workerChanged"); }
  String getUserLanguage() override { notBuilt("getUserLanguage"); }
  String getSystemLanguage() override { notBuilt("getSystemLanguage"); }
  String getComputerName() override { notBuilt("getComputerName"); }
  uint32_t getProcessId() override { notBuilt("getProcessId"); }
  COSVersionInfo getOSVersion() override { notBuilt("getOSVersion"); }
  MemoryStatus getMemoryStatus() override { notBuilt("getMemoryStatus"); }
  int getProcessorCount() override { notBuilt("getProcessorCount"); }
  P<IProcessorInformation> getProcessorInformation() override {
    notBuilt("getProcessorInformation");
  }
  IdleCallbackList* getIdleCallbacks() override { notBuilt("getIdleCallbacks"); }
  void openWithShell(IURI*) override { notBuilt("openWithShell"); }
  void registerSubSystem(const String&, IBase*) override { notBuilt("registerSubSystem"); }
  bool unregisterSubSystem(const String&, IBase*) override { notBuilt("unregisterSubSystem"); }
  P<IBase> getSubSystem(const String&) override { notBuilt("getSubSystem"); }
  P<IBase> findSubSystem(const String&) override { notBuilt("findSubSystem"); }
  P<IEnum> getSubSystems(const String&) override { notBuilt("getSubSystems"); }
  P<IURI> getApplicationURI() override { notBuilt("getApplicationURI"); }
  P<IURI> getAssociatedExecutable(IURI*) override { notBuilt("getAssociatedExecutable"); }
  P<IURI> getApplicationDataFolder() override { notBuilt("getApplicationDataFolder"); }
  P<IURI> getDesktopFolder() override { notBuilt("getDesktopFolder"); }
  P<IURI> getCurrentFolder() override { notBuilt("getCurrentFolder"); }
  String getUserName() override { notBuilt("getUserName"); }
  P<IURI> getSpecialFolder(int) override { notBuilt("getSpecialFolder"); }
  P<IURI> getSpecialFolderShellId(int) override { notBuilt("getSpecialFolderShellId"); }
  P<IURI> getWindowsFolder() override { notBuilt("getWindowsFolder"); }
  P<IURI> getTempFolder() override { notBuilt("getTempFolder"); }
  P<IURI> createTempFile(const String&, const String&) override { notBuilt("createTempFile"); }
  void deleteTempFiles() override { notBuilt("deleteTempFiles"); }
  P<IURI> createUniqueFile(IURI*, const String&, const String&) override {
    notBuilt("createUniqueFile");
  }
  P<IURI> createTempFolder(const String&, const String&) override { notBuilt("createTempFolder"); }
  P<IURI> createUniqueFolder(IURI*, const String&, const String&) override {
    notBuilt("createUniqueFolder");
  }
  String getLineSeparator() override { notBuilt("getLineSeparator"); }
  bool fileExists(IURI*) override { notBuilt("fileExists"); }
  int64_t getFileSize(IURI*) override { notBuilt("getFileSize"); }
  P<IFileInformation> getFileInformation(IURI*) override { notBuilt("getFileInformation"); }
  void moveFile(IURI*, IURI*, bool, ICopyProgressListener*) override { notBuilt("moveFile"); }
  void moveFile(IURI*, IURI*, bool) override { notBuilt("moveFile"); }
  void moveFolder(IURI*, IURI*, bool) override { notBuilt("moveFolder"); }
  void copyFile(IURI*, IURI*, bool, ICopyProgressListener*) override { notBuilt("copyFile"); }
  void copyFile(IURI*, IURI*, bool) override { notBuilt("copyFile"); }
  P<IURI> makeLocalCopy(IURI*, IURI*, ICopyProgressListener*) override {
    notBuilt("makeLocalCopy");
  }
  bool deleteFile(IURI*) override { notBuilt("deleteFile"); }
  bool deleteFileUndoable(IURI*) override { notBuilt("deleteFileUndoable"); }
  bool deleteFolder(IURI*) override { notBuilt("deleteFolder"); }
  bool deleteFolderTree(IURI*) override { notBuilt("deleteFolderTree"); }
  bool deleteFolderUndoable(IURI*) override { notBuilt("deleteFolderUndoable"); }
  bool createFolder(IURI*, bool) override { notBuilt("createFolder"); }
  void createFolderPath(IURI*, bool) override { notBuilt("createFolderPath"); }
  void runWorkLoop() override { notBuilt("runWorkLoop"); }
  void processNextMessage() override { notBuilt("processNextMessage"); }
  bool processPendingMessage() override { notBuilt("processPendingMessage"); }
  void postAction(IAction*) override { notBuilt("postAction"); }
  void requestQuit() override { notBuilt("requestQuit"); }
  bool isQuitRequested() override { notBuilt("isQuitRequested"); }
  void setIntValue(int) override { notBuilt("setIntValue"); }
  int getIntValue() override { notBuilt("getIntValue"); }
  String uriToPath(IURI*, bool) override { notBuilt("uriToPath"); }
  bool isRelativePath(const String&) override { notBuilt("isRelativePath"); }
  bool hasTouchInput() override { notBuilt("hasTouchInput"); }
  void setUseMessageWindow(bool) override { notBuilt("setUseMessageWindow"); }
  void addWorkLoopListener(IWorkLoopListener*) override { notBuilt("addWorkLoopListener"); }
  void addHeldWorkLoopListener(IWorkLoopListener*) override { notBuilt("addHeldWorkLoopListener"); }
  bool removeWorkLoopListener(IWorkLoopListener*) override { notBuilt("removeWorkLoopListener"); }
  P<IArray> getDisplays() override { notBuilt("getDisplays"); }
  P<IEnum> getNetworkAdapters() override { notBuilt("getNetworkAdapters"); }
  P<IFileTimes> getFileTimes(IURI*) override { notBuilt("getFileTimes"); }
  String makeValidFileName(const String&, const String&) override { notBuilt("makeValidFileName"); }
  String makeValidPath(const String&, const String&, bool) override { notBuilt("makeValidPath"); }
  bool setExecutionState(int) override { notBuilt("setExecutionState"); }
  P<IURI> rebaseURI(IURI*, IURI*, IURI*) override { notBuilt("rebaseURI"); }
  bool isProcessDpiAware() override { notBuilt("isProcessDpiAware"); }
  int getProcessDpiAwareness() override { notBuilt("getProcessDpiAwareness"); }

 private:
  [[noreturn]] static void notBuilt(const char* operation) {
    throw vemo::CMethodNotImplementedError(vemo::String(operation));
  }
  static std::wstring toWide(const vemo::String& text) {
    vemo::String wide = vemo::String::toWCharZ(text);
    return std::wstring(static_cast<const wchar_t*>(wide.getData()));
  }
  static vemo::P<vemo::ISystem>* create(vemo::P<vemo::ISystem>* out) {
    *out = vemo::make<TestSystem>();
    return out;
  }
};

}  // namespace testsupport

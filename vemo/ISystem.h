#pragma once
#include <cstdint>

#include "vemo/IAction.h"
#include "vemo/IArray.h"
#include "vemo/IEnum.h"
#include "vemo/IURI.h"
#include "vemo/IWorkLoopListener.h"
#include "vemo/IWorkerManager.h"
#include "vemo/IdleCallback.h"
#include "vemo/MemoryStatus.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

class COSVersionInfo;
class ICopyProgressListener;
class IDisplayInformation;
class IFileInformation;
class IFileTimes;
class INetworkAdapterInformation;
class IProcessorInformation;

// The platform-neutral system services: machine and process facts, well-known folders,
// temporary and unique files, file operations by URI, path conversion, and the work
// loop with its actions, listeners, idle callbacks and sub-systems. The Windows-only
// services are reached from the same object as win32::IWin32System by interface cast.
// An operation given a null object answers as for one that names nothing (false, null,
// not found) where it asks or removes, and raises CInvalidArgError where it cannot do
// without the object (to add, register, post, open, copy, move or create it).
class ISystem : public virtual IWorkerManager {
 public:
  virtual String getUserLanguage() = 0;
  virtual String getSystemLanguage() = 0;
  virtual String getComputerName() = 0;
  virtual uint32_t getProcessId() = 0;
  virtual COSVersionInfo getOSVersion() = 0;
  virtual MemoryStatus getMemoryStatus() = 0;
  virtual int getProcessorCount() = 0;
  virtual P<IProcessorInformation> getProcessorInformation() = 0;
  // The list itself, valid as long as the system lives; callers add and remove nodes.
  virtual IdleCallbackList* getIdleCallbacks() = 0;
  virtual void openWithShell(IURI* document) = 0;

  // Sub-systems: objects filed under a type name; several may share a name, and a null
  // type name addresses every name.
  virtual void registerSubSystem(const String& type, IBase* object) = 0;
  virtual bool unregisterSubSystem(const String& type, IBase* object) = 0;
  // The first object of the type; none raises CNoSuchObjectError.
  virtual P<IBase> getSubSystem(const String& type) = 0;
  // The first object of the type, null when there is none.
  virtual P<IBase> findSubSystem(const String& type) = 0;
  virtual P<IEnum> getSubSystems(const String& type) = 0;

  virtual P<IURI> getApplicationURI() = 0;
  virtual P<IURI> getAssociatedExecutable(IURI* document) = 0;
  virtual P<IURI> getApplicationDataFolder() = 0;
  virtual P<IURI> getDesktopFolder() = 0;
  virtual P<IURI> getCurrentFolder() = 0;
  virtual String getUserName() = 0;
  virtual P<IURI> getSpecialFolder(int folderKind) = 0;
  virtual P<IURI> getSpecialFolderShellId(int folderKind) = 0;
  virtual P<IURI> getWindowsFolder() = 0;
  virtual P<IURI> getTempFolder() = 0;
  virtual P<IURI> createTempFile(const String& prefix, const String& suffix) = 0;
  virtual void deleteTempFiles() = 0;
  virtual P<IURI> createUniqueFile(IURI* folder, const String& prefix, const String& suffix) = 0;
  virtual P<IURI> createTempFolder(const String& prefix, const String& suffix) = 0;
  virtual P<IURI> createUniqueFolder(IURI* folder, const String& prefix, const String& suffix) = 0;
  virtual String getLineSeparator() = 0;

  // File operations by URI.
  virtual bool fileExists(IURI* uri) = 0;
  virtual bool folderExists(IURI* uri) = 0;
  virtual int64_t getFileSize(IURI* uri) = 0;
  virtual P<IFileInformation> getFileInformation(IURI* uri) = 0;
  // The listener may be null; the form without one passes null.
  virtual void moveFile(IURI* source, IURI* destination, bool overwrite,
                        ICopyProgressListener* progress) = 0;
  virtual void moveFile(IURI* source, IURI* destination, bool overwrite) = 0;
  virtual void moveFolder(IURI* source, IURI* destination, bool overwrite) = 0;
  virtual void copyFile(IURI* source, IURI* destination, bool overwrite,
                        ICopyProgressListener* progress) = 0;
  virtual void copyFile(IURI* source, IURI* destination, bool overwrite) = 0;
  virtual P<IURI> makeLocalCopy(IURI* folder, IURI* source, ICopyProgressListener* progress) = 0;
  virtual bool deleteFile(IURI* uri) = 0;
  virtual bool deleteFileUndoable(IURI* uri) = 0;
  virtual bool deleteFolder(IURI* uri) = 0;
  virtual bool deleteFolderTree(IURI* uri) = 0;
  virtual bool deleteFolderUndoable(IURI* uri) = 0;
  virtual bool createFolder(IURI* folder, bool failIfExists) = 0;
  virtual void createFolderPath(IURI* folder, bool failIfExists) = 0;

  // The work loop.
  virtual void runWorkLoop() = 0;
  virtual void processNextMessage() = 0;
  virtual bool processPendingMessage() = 0;
  virtual void postAction(IAction* action) = 0;
  virtual void requestQuit() = 0;
  virtual bool isQuitRequested() = 0;
  // A value kept for the caller; the system itself never reads it.
  virtual void setIntValue(int value) = 0;
  virtual int getIntValue() = 0;

  virtual String uriToPath(IURI* uri, bool passOtherSchemes) = 0;
  virtual P<IURI> pathToURI(const String& path) = 0;
  virtual bool isRelativePath(const String& path) = 0;
  virtual bool hasTouchInput() = 0;
  virtual void setUseMessageWindow(bool use) = 0;
  virtual void addWorkLoopListener(IWorkLoopListener* listener) = 0;
  virtual void addHeldWorkLoopListener(IWorkLoopListener* listener) = 0;
  virtual bool removeWorkLoopListener(IWorkLoopListener* listener) = 0;
  // An array of IDisplayInformation.
  virtual P<IArray> getDisplays() = 0;
  // An enumeration of INetworkAdapterInformation.
  virtual P<IEnum> getNetworkAdapters() = 0;
  virtual P<IFileTimes> getFileTimes(IURI* uri) = 0;
  virtual String makeValidFileName(const String& name, const String& replacement) = 0;
  virtual String makeValidPath(const String& path, const String& replacement,
                               bool allowDriveColon) = 0;
  virtual bool setExecutionState(int flags) = 0;
  virtual P<IURI> rebaseURI(IURI* uri, IURI* sourceFolder, IURI* targetFolder) = 0;
  virtual bool isProcessDpiAware() = 0;
  virtual int getProcessDpiAwareness() = 0;
};

// Makes the system singleton: given the box to fill, fills it and returns it.
typedef P<ISystem>* (*SystemCreator)(P<ISystem>* out);

// The system singleton, made on the first call by the installed creator on the calling
// thread, which then owns the facade's hidden windows. Raises
// CMethodNotImplementedError when a null creator was installed.
P<ISystem>& getSystem();

// Installs the creator the first call of getSystem uses (the Windows facade unless
// replaced) and returns the one it replaces.
// It has no effect on a system already made, so it is called before anything asks for
// the system (test programs install their own system this way).
SystemCreator setSystemCreator(SystemCreator creator);

}  // namespace vemo

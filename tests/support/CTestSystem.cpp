/*
 * Answers a handful of system queries for test programs and turns every other call into an
 * exception. A static initializer registers createTestSystem as the system creator, so a test
 * program needs no setup call of its own. Path and URI questions go to the service behind
 * getPathes, while folderExists and getFileSize first turn their URI into a path through uriToPath
 * and then ask Windows about it. The remaining overrides consist of a single call to notProvided,
 * which throws with the name it is given. The only state kept is a static atomic counter that
 * fileExists raises.
 */
#include "tests/support/CTestSystem.h"

#include <windows.h>

#include "vemo/CFileNotFoundError.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/COSVersionInfo.h"
#include "vemo/ICopyProgressListener.h"
#include "vemo/IDisplayInformation.h"
#include "vemo/IFileInformation.h"
#include "vemo/IFileTimes.h"
#include "vemo/IPathes.h"
#include "vemo/IProcessorInformation.h"

namespace testsupport {

using namespace vemo;

// Constant-initialized, so it holds zero before the static initializer below registers the
// creator. The count belongs to the class and runs on across objects. Nothing here sets it back,
// so a test compares the values before and after: 4 and then 5 means one lookup.
std::atomic<int> CTestSystem::s_fileExistsCalls{0};

namespace {

// The noreturn mark is what lets the overrides below that have a result consist of this call
// alone, without a return statement. Callers pass the bare method name and the class prefix is
// joined here, so "getInterval" is reported as "CTestSystem::getInterval". The name is a plain
// literal that nothing checks, so renaming a method means changing its text too.
[[noreturn]] void notProvided(const char* operation) {
  throw CMethodNotImplementedError(String("CTestSystem::") + operation);
}

// Has the signature setSystemCreator takes: the new object goes into the P the caller supplies, so
// the caller holds the reference once this returns.
P<ISystem>* createTestSystem(P<ISystem>* out) {
  *out = make<CTestSystem>();
  // Hands back the caller's own pointer, not a new one, so the result can be used directly in an
  // expression.
  return out;
}

// Installed before main, so the first getSystem of the program makes the test system.
const SystemCreator previousCreator = setSystemCreator(&createTestSystem);

}  // namespace

// Counts the question first and answers it second, so calls with a null URI or another scheme show
// up in getFileExistsCalls as well.
bool CTestSystem::fileExists(IURI* uri) {
  // Atomic, so lookups made from several threads at once are all counted.
  ++s_fileExistsCalls;
  // The order of the tests matters: null ends the expression before isScheme is called on it, and
  // a scheme other than "file" gives false without the paths service being asked.
  return uri && uri->isScheme("file") && getPathes()->exists(uri);
}

// Gives false both for a path that does not exist and for one that names a plain file.
bool CTestSystem::folderExists(IURI* uri) {
  // The wide, zero-terminated form is what the Windows call reads. It is kept in a local because
  // the pointer from getData is used further down and needs its string alive. Passing false asks
  // uriToPath not to let other schemes through.
  const String path = String::toWCharZ(uriToPath(uri, false));
  // With no path there is nothing to ask Windows about, so the answer is false at once.
  if (path.isEmpty()) return false;
  const DWORD attributes = GetFileAttributesW(static_cast<const wchar_t*>(path.getData()));
  // The comparison has to stay. INVALID_FILE_ATTRIBUTES has all bits set, 0xFFFFFFFF, so the
  // directory bit 0x10 is set in it too, and the second test alone would report a missing path as
  // a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Reads the size from the directory data without opening the file, so a file another process holds
// open can still be measured.
int64_t CTestSystem::getFileSize(IURI* uri) {
  const String path = String::toWCharZ(uriToPath(uri, false));
  WIN32_FILE_ATTRIBUTE_DATA data;
  // The W form matches the wide string made above, and GetFileExInfoStandard selects the structure
  // that data is declared as. Its fields are read only after the call has succeeded, since it is
  // not initialized here.
  if (!GetFileAttributesExW(static_cast<const wchar_t*>(path.getData()), GetFileExInfoStandard,
                            &data)) {
    // Whatever error code Windows sets, the caller sees this one exception, carrying the URI it
    // asked about. This differs from folderExists, which answers a failed query with false.
    throw CFileNotFoundError(uri);
  }
  // Windows delivers the size in two 32-bit halves. The high half is widened before the shift,
  // because shifting a 32-bit value by 32 is undefined. With high 1 and low 5 the result is
  // 4294967296 + 5 = 4294967301. The low half is unsigned, so 0xFFFFFFFF adds 4294967295 and not
  // -1.
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The shared conversion step of folderExists and getFileSize, and also callable from outside.
String CTestSystem::uriToPath(IURI* uri, bool passOtherSchemes) {
  // Null is handled here, so the paths service is never handed a null URI by this method.
  if (!uri) return String(null);
  return getPathes()->uriToWindowsPath(uri, passOtherSchemes);
}

// Pure delegation, so tests see the same path rules as code that uses the paths service directly.
P<IURI> CTestSystem::pathToURI(const String& path) { return getPathes()->windowsPathToURI(path); }

bool CTestSystem::isRelativePath(const String& path) { return getPathes()->isRelativePath(path); }

// Fixed to carriage return and line feed, two characters, so text built with it is the same in
// each run.
String CTestSystem::getLineSeparator() { return String("\r\n"); }

// The same number TempFolder puts into its folder names, as both ask Windows for the current
// process.
uint32_t CTestSystem::getProcessId() { return GetCurrentProcessId(); }

// From here on the arguments are ignored and left unnamed, and no call has an effect before it
// throws. To provide one of these operations, replace its notProvided call with a real body.
void CTestSystem::work() { notProvided("work"); }
int CTestSystem::getInterval() { notProvided("getInterval"); }
void CTestSystem::addedTo(vemo::IWorkerManager*) { notProvided("addedTo"); }
bool CTestSystem::removedFrom(vemo::IWorkerManager*) { notProvided("removedFrom"); }
void CTestSystem::addWorker(vemo::IWorker*) { notProvided("addWorker"); }
void CTestSystem::addHeldWorker(vemo::IWorker*) { notProvided("addHeldWorker"); }
void CTestSystem::removeWorker(vemo::IWorker*) { notProvided("removeWorker"); }
void CTestSystem::workerChanged(vemo::IWorker*) { notProvided("workerChanged"); }
vemo::String CTestSystem::getUserLanguage() { notProvided("getUserLanguage"); }
vemo::String CTestSystem::getSystemLanguage() { notProvided("getSystemLanguage"); }
vemo::String CTestSystem::getComputerName() { notProvided("getComputerName"); }
vemo::COSVersionInfo CTestSystem::getOSVersion() { notProvided("getOSVersion"); }
vemo::MemoryStatus CTestSystem::getMemoryStatus() { notProvided("getMemoryStatus"); }
int CTestSystem::getProcessorCount() { notProvided("getProcessorCount"); }
vemo::P<vemo::IProcessorInformation> CTestSystem::getProcessorInformation() {
  notProvided("getProcessorInformation");
}
// Throws instead of returning null, so a caller cannot mistake the missing list for an empty one.
vemo::IdleCallbackList* CTestSystem::getIdleCallbacks() { notProvided("getIdleCallbacks"); }
void CTestSystem::openWithShell(vemo::IURI*) { notProvided("openWithShell"); }
void CTestSystem::registerSubSystem(const vemo::String&, vemo::IBase*) {
  notProvided("registerSubSystem");
}
bool CTestSystem::unregisterSubSystem(const vemo::String&, vemo::IBase*) {
  notProvided("unregisterSubSystem");
}
vemo::P<vemo::IBase> CTestSystem::getSubSystem(const vemo::String&) { notProvided("getSubSystem"); }
vemo::P<vemo::IBase> CTestSystem::findSubSystem(const vemo::String&) {
  notProvided("findSubSystem");
}
vemo::P<vemo::IEnum> CTestSystem::getSubSystems(const vemo::String&) {
  notProvided("getSubSystems");
}
vemo::P<vemo::IURI> CTestSystem::getApplicationURI() { notProvided("getApplicationURI"); }
vemo::P<vemo::IURI> CTestSystem::getAssociatedExecutable(vemo::IURI*) {
  notProvided("getAssociatedExecutable");
}
vemo::P<vemo::IURI> CTestSystem::getApplicationDataFolder() {
  notProvided("getApplicationDataFolder");
}
vemo::P<vemo::IURI> CTestSystem::getDesktopFolder() { notProvided("getDesktopFolder"); }
vemo::P<vemo::IURI> CTestSystem::getCurrentFolder() { notProvided("getCurrentFolder"); }
vemo::String CTestSystem::getUserName() { notProvided("getUserName"); }
vemo::P<vemo::IURI> CTestSystem::getSpecialFolder(int) { notProvided("getSpecialFolder"); }
vemo::P<vemo::IURI> CTestSystem::getSpecialFolderShellId(int) {
  notProvided("getSpecialFolderShellId");
}
vemo::P<vemo::IURI> CTestSystem::getWindowsFolder() { notProvided("getWindowsFolder"); }
vemo::P<vemo::IURI> CTestSystem::getTempFolder() { notProvided("getTempFolder"); }
vemo::P<vemo::IURI> CTestSystem::createTempFile(const vemo::String&, const vemo::String&) {
  notProvided("createTempFile");
}
// Cleanup throws as well, so calling this from a destructor would end the program unless the
// exception is caught there.
void CTestSystem::deleteTempFiles() { notProvided("deleteTempFiles"); }
vemo::P<vemo::IURI> CTestSystem::createUniqueFile(vemo::IURI*, const vemo::String&,
                                                  const vemo::String&) {
  notProvided("createUniqueFile");
}
vemo::P<vemo::IURI> CTestSystem::createTempFolder(const vemo::String&, const vemo::String&) {
  notProvided("createTempFolder");
}
vemo::P<vemo::IURI> CTestSystem::createUniqueFolder(vemo::IURI*, const vemo::String&,
                                                    const vemo::String&) {
  notProvided("createUniqueFolder");
}
vemo::P<vemo::IFileInformation> CTestSystem::getFileInformation(vemo::IURI*) {
  notProvided("getFileInformation");
}
void CTestSystem::moveFile(vemo::IURI*, vemo::IURI*, bool, vemo::ICopyProgressListener*) {
  notProvided("moveFile");
}
// Reports the same text as the overload with a progress listener, so the message does not tell
// which of the two was called.
void CTestSystem::moveFile(vemo::IURI*, vemo::IURI*, bool) { notProvided("moveFile"); }
void CTestSystem::moveFolder(vemo::IURI*, vemo::IURI*, bool) { notProvided("moveFolder"); }
void CTestSystem::copyFile(vemo::IURI*, vemo::IURI*, bool, vemo::ICopyProgressListener*) {
  notProvided("copyFile");
}
void CTestSystem::copyFile(vemo::IURI*, vemo::IURI*, bool) { notProvided("copyFile"); }
vemo::P<vemo::IURI> CTestSystem::makeLocalCopy(vemo::IURI*, vemo::IURI*,
                                               vemo::ICopyProgressListener*) {
  notProvided("makeLocalCopy");
}
bool CTestSystem::deleteFile(vemo::IURI*) { notProvided("deleteFile"); }
bool CTestSystem::deleteFileUndoable(vemo::IURI*) { notProvided("deleteFileUndoable"); }
bool CTestSystem::deleteFolder(vemo::IURI*) { notProvided("deleteFolder"); }
bool CTestSystem::deleteFolderTree(vemo::IURI*) { notProvided("deleteFolderTree"); }
bool CTestSystem::deleteFolderUndoable(vemo::IURI*) { notProvided("deleteFolderUndoable"); }
bool CTestSystem::createFolder(vemo::IURI*, bool) { notProvided("createFolder"); }
void CTestSystem::createFolderPath(vemo::IURI*, bool) { notProvided("createFolderPath"); }
void CTestSystem::runWorkLoop() { notProvided("runWorkLoop"); }
void CTestSystem::processNextMessage() { notProvided("processNextMessage"); }
bool CTestSystem::processPendingMessage() { notProvided("processPendingMessage"); }
void CTestSystem::postAction(vemo::IAction*) { notProvided("postAction"); }
void CTestSystem::requestQuit() { notProvided("requestQuit"); }
// A loop that polls this leaves by exception at its first check instead of running on.
bool CTestSystem::isQuitRequested() { notProvided("isQuitRequested"); }
void CTestSystem::setIntValue(int) { notProvided("setIntValue"); }
int CTestSystem::getIntValue() { notProvided("getIntValue"); }
bool CTestSystem::hasTouchInput() { notProvided("hasTouchInput"); }
void CTestSystem::setUseMessageWindow(bool) { notProvided("setUseMessageWindow"); }
void CTestSystem::addWorkLoopListener(vemo::IWorkLoopListener*) {
  notProvided("addWorkLoopListener");
}
void CTestSystem::addHeldWorkLoopListener(vemo::IWorkLoopListener*) {
  notProvided("addHeldWorkLoopListener");
}
bool CTestSystem::removeWorkLoopListener(vemo::IWorkLoopListener*) {
  notProvided("removeWorkLoopListener");
}
vemo::P<vemo::IArray> CTestSystem::getDisplays() { notProvided("getDisplays"); }
vemo::P<vemo::IEnum> CTestSystem::getNetworkAdapters() { notProvided("getNetworkAdapters"); }
vemo::P<vemo::IFileTimes> CTestSystem::getFileTimes(vemo::IURI*) { notProvided("getFileTimes"); }
vemo::String CTestSystem::makeValidFileName(const vemo::String&, const vemo::String&) {
  notProvided("makeValidFileName");
}
vemo::String CTestSystem::makeValidPath(const vemo::String&, const vemo::String&, bool) {
  notProvided("makeValidPath");
}
bool CTestSystem::setExecutionState(int) { notProvided("setExecutionState"); }
vemo::P<vemo::IURI> CTestSystem::rebaseURI(vemo::IURI*, vemo::IURI*, vemo::IURI*) {
  notProvided("rebaseURI");
}
bool CTestSystem::isProcessDpiAware() { notProvided("isProcessDpiAware"); }
int CTestSystem::getProcessDpiAwareness() { notProvided("getProcessDpiAwareness"); }
uint32_t CTestSystem::getDllVersion(const vemo::String&) { notProvided("getDllVersion"); }
uint32_t CTestSystem::getShell32Version() { notProvided("getShell32Version"); }
uint32_t CTestSystem::getShlwapiVersion() { notProvided("getShlwapiVersion"); }
uint32_t CTestSystem::getComctl32Version() { notProvided("getComctl32Version"); }
bool CTestSystem::isShell32VersionAtLeast(int, int) { notProvided("isShell32VersionAtLeast"); }
bool CTestSystem::isShlwapiVersionAtLeast(int, int) { notProvided("isShlwapiVersionAtLeast"); }
bool CTestSystem::isComctl32VersionAtLeast(int, int) { notProvided("isComctl32VersionAtLeast"); }
// The out parameter is not written, so the caller's pointer keeps the value it had before the
// call.
ITEMIDLIST* CTestSystem::splitItemIDList(ITEMIDLIST*, ITEMIDLIST**) {
  notProvided("splitItemIDList");
}
void* CTestSystem::bindToParentFolder(ITEMIDLIST*, REFIID, ITEMIDLIST**) {
  notProvided("bindToParentFolder");
}
void* CTestSystem::bindToFolder(ITEMIDLIST*, REFIID) { notProvided("bindToFolder"); }
void* CTestSystem::getUIObjectOf(ITEMIDLIST*, REFIID, HWND) { notProvided("getUIObjectOf"); }
ITEMIDLIST* CTestSystem::getShortcutTarget(ITEMIDLIST*, bool) { notProvided("getShortcutTarget"); }
IShellFolder* CTestSystem::getDesktopShellFolder() { notProvided("getDesktopShellFolder"); }
vemo::String CTestSystem::getPathFromItemIDList(ITEMIDLIST*, bool) {
  notProvided("getPathFromItemIDList");
}
vemo::P<vemo::IURI> CTestSystem::getURIFromItemIDList(ITEMIDLIST*, bool) {
  notProvided("getURIFromItemIDList");
}
ITEMIDLIST* CTestSystem::copyItemIDList(ITEMIDLIST*) { notProvided("copyItemIDList"); }
int CTestSystem::freeItemIDList(ITEMIDLIST*) { notProvided("freeItemIDList"); }
void* CTestSystem::allocItemIDList(uint32_t) { notProvided("allocItemIDList"); }
// The version questions throw too: false would be an answer, and would quietly send the caller
// down the branch for another Windows.
bool CTestSystem::isWindowsNT() { notProvided("isWindowsNT"); }
bool CTestSystem::isWin98OrNT5() { notProvided("isWin98OrNT5"); }
bool CTestSystem::isWinMeOrNT5() { notProvided("isWinMeOrNT5"); }
bool CTestSystem::isWindows2000OrLater() { notProvided("isWindows2000OrLater"); }
bool CTestSystem::isWindowsXPFamily() { notProvided("isWindowsXPFamily"); }
bool CTestSystem::isWindowsXPOrLater() { notProvided("isWindowsXPOrLater"); }
bool CTestSystem::isWindowsVistaOrLater() { notProvided("isWindowsVistaOrLater"); }
bool CTestSystem::isWindows7OrLater() { notProvided("isWindows7OrLater"); }
bool CTestSystem::isWindows8OrLater() { notProvided("isWindows8OrLater"); }
vemo::P<vemo::IURI> CTestSystem::getShellFolderURI(int) { notProvided("getShellFolderURI"); }
bool CTestSystem::isRecycleBin(vemo::IURI*) { notProvided("isRecycleBin"); }

}  // namespace testsupport

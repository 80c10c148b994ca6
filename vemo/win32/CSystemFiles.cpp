// The facade's path conversions, folders, names and file operations by URI, answered by
// the folder services and the facade's file operations.
#include "vemo/CInvalidArgError.h"
#include "vemo/IPathes.h"
#include "vemo/win32/CFacadeFileOperations.h"
#include "vemo/win32/CSystem.h"
#include "vemo/win32/FolderServices.h"

namespace vemo {
namespace win32 {

// --- Path conversion ---

String CSystem::uriToPath(IURI* uri, bool passOtherSchemes) {
  // The conversion is left to m_pathes, which the constructor sets before anything else and
  // nothing here replaces, so it is read without the facade's lock.
  return m_pathes->uriToWindowsPath(uri, passOtherSchemes);
}

// The constructor calls this for the application's URI, so m_pathes must be set before that point.
// A derived class's override isn't reached from there.
P<IURI> CSystem::pathToURI(const String& path) { return m_pathes->windowsPathToURI(path); }

bool CSystem::isRelativePath(const String& path) { return m_pathes->isRelativePath(path); }

// --- Folders, names and the shell ---

P<IURI> CSystem::getApplicationURI() { return m_applicationURI; }
P<IURI> CSystem::getApplicationDataFolder() {
  // The win32:: prefix is needed: inside a member the plain name finds the member itself, which
  // hides the namespace function and takes no arguments. The key is read from m_choices on each
  // call, so a key changed through choices() counts from the next call on.
  return win32::getApplicationDataFolder(*this, m_choices.shellFoldersKey);
}
P<IURI> CSystem::getDesktopFolder() {
  return win32::getDesktopFolder(*this, m_choices.shellFoldersKey);
}
P<IURI> CSystem::getSpecialFolder(int folderKind) {
  return win32::getSpecialFolder(*this, folderKind, m_choices.shellFoldersKey);
}
P<IURI> CSystem::getSpecialFolderShellId(int folderKind) {
  // Takes no shell folders key, so a key changed through choices() isn't handed on here.
  return win32::getSpecialFolderShellId(*this, folderKind);
}
P<IURI> CSystem::getAssociatedExecutable(IURI* document) {
  return win32::getAssociatedExecutable(document);
}
void CSystem::openWithShell(IURI* document) {
  // An empty path would have the shell open whatever it takes for none.
  requireObject(document, "document", "openWithShell");
  win32::openWithShell(*this, document, m_choices.launcher);
}
P<IURI> CSystem::getCurrentFolder() { return win32::getCurrentFolder(*this); }
P<IURI> CSystem::getWindowsFolder() { return win32::getWindowsFolder(*this); }
P<IURI> CSystem::getTempFolder() { return win32::getTempFolder(*this); }
// Without the prefix this would call itself without end, as the member and the namespace function
// both take no arguments.
String CSystem::getUserLanguage() { return win32::getUserLanguage(); }
String CSystem::getSystemLanguage() { return win32::getSystemLanguage(); }
String CSystem::getComputerName() { return win32::getComputerName(); }
// The function pointer is looked up once, in the constructor; a derived facade can replace it
// through userNameEx().
String CSystem::getUserName() { return win32::getUserName(m_userNameEx); }

// --- File operations ---

CFacadeFileOperations CSystem::fileOperations() {
  // Built anew for each operation from the current choices, so a changed manager or mover counts
  // from the next operation on. It gets a bare pointer to the file system, which m_fileSystem
  // keeps owning, so the result must not outlive the facade.
  return CFacadeFileOperations(*this, m_fileSystem.get(), m_choices.manager, m_choices.mover);
}

bool CSystem::fileExists(IURI* uri) { return fileOperations().fileExists(uri); }
bool CSystem::folderExists(IURI* uri) { return fileOperations().folderExists(uri); }
int64_t CSystem::getFileSize(IURI* uri) { return fileOperations().getFileSize(uri); }
P<IFileInformation> CSystem::getFileInformation(IURI* uri) {
  requireObject(uri, "uri", "getFileInformation");
  return fileOperations().getFileInformation(uri);
}
P<IFileTimes> CSystem::getFileTimes(IURI* uri) { return fileOperations().getFileTimes(uri); }

void CSystem::moveFile(IURI* source, IURI* destination, bool overwrite,
                       ICopyProgressListener* progress) {
  // The temporary lives until the whole call has returned. The facade's lock isn't taken here, so
  // a long move doesn't by itself hold up the work loop.
  fileOperations().moveFile(source, destination, overwrite, progress);
}
void CSystem::moveFile(IURI* source, IURI* destination, bool overwrite) {
  // Goes straight to the operations with no listener, not through the overload above, so
  // overriding that one in a derived class leaves this one unchanged.
  fileOperations().moveFile(source, destination, overwrite, nullptr);
}
void CSystem::moveFolder(IURI* source, IURI* destination, bool overwrite) {
  fileOperations().moveFolder(source, destination, overwrite);
}
void CSystem::copyFile(IURI* source, IURI* destination, bool overwrite,
                       ICopyProgressListener* progress) {
  fileOperations().copyFile(source, destination, overwrite, progress);
}
void CSystem::copyFile(IURI* source, IURI* destination, bool overwrite) {
  // As with moveFile, a null listener stands for no progress reports, and the other overload is
  // bypassed.
  fileOperations().copyFile(source, destination, overwrite, nullptr);
}

bool CSystem::deleteFile(IURI* uri) { return fileOperations().deleteFile(uri); }
bool CSystem::deleteFileUndoable(IURI* uri) { return fileOperations().deleteFileUndoable(uri); }
bool CSystem::deleteFolder(IURI* uri) { return fileOperations().deleteFolder(uri); }
bool CSystem::deleteFolderTree(IURI* uri) { return fileOperations().deleteFolderTree(uri); }
bool CSystem::deleteFolderUndoable(IURI* uri) { return fileOperations().deleteFolderUndoable(uri); }
bool CSystem::createFolder(IURI* folder, bool failIfExists) {
  requireObject(folder, "folder", "createFolder");
  return fileOperations().createFolder(folder, failIfExists);
}
void CSystem::createFolderPath(IURI* folder, bool failIfExists) {
  fileOperations().createFolderPath(folder, failIfExists);
}

}  // namespace win32
}  // namespace vemo

// The facade's path conversions, folders and file operations by URI.
#include <windows.h>

#include <string>
#include <vector>

#include "vemo/CFileNotFoundError.h"
#include "vemo/IFileSystemManager.h"
#include "vemo/WideText.h"
#include "vemo/win32/CFileInformation.h"
#include "vemo/win32/CFileTimes.h"
#include "vemo/win32/CSystem.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

namespace {

const DWORD kFolderPathBufferLength = 520;
const DWORD kFirstModulePathBufferLength = 1000;
const DWORD kFirstTempPathLength = 100;
const wchar_t kLongPathPrefix[] = L"\\\\?\\";

bool isFileURI(const IURI* uri) { return uri && uri->isScheme(String("file")); }

bool endsWithSeparator(const std::wstring& path) {
  return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

std::wstring withTrailingBackslash(std::wstring path) {
  if (!endsWithSeparator(path)) path += L'\\';
  return path;
}

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

bool endsWith(const std::wstring& text, const wchar_t* suffix) {
  const size_t length = wcslen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// The path GetFileAttributesW is asked about for a folder: C:\data is tested as
// C:\data\. ; an extended-length path loses a trailing backslash unless it ends a
// drive root.
std::wstring folderTestPath(std::wstring path) {
  if (!startsWith(path, kLongPathPrefix)) return withTrailingBackslash(path) + L".";
  if (endsWith(path, L"\\") && !endsWith(path, L":\\")) path.pop_back();
  return path;
}

// No Windows file name holds these: a path with them names no file, and a search
// through it would match other files.
bool holdsWildcards(const std::wstring& path) {
  return path.find_first_of(L"*?") != std::wstring::npos;
}

[[noreturn]] void throwLastError() { throwWin32Error(GetLastError(), String(null)); }

}  // namespace

// --- Path conversion ---

String CSystem::uriToPath(IURI* uri, bool passOtherSchemes) {
  return m_pathes->uriToWindowsPath(uri, passOtherSchemes);
}

P<IURI> CSystem::pathToURI(const String& path) { return m_pathes->windowsPathToURI(path); }

bool CSystem::isRelativePath(const String& path) { return m_pathes->isRelativePath(path); }

// --- Folders ---

P<IURI> CSystem::findApplicationURI() {
  DWORD size = kFirstModulePathBufferLength;
  for (;;) {
    std::vector<wchar_t> buffer(size + 1, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length < size) return pathToURI(String::fromWChar(buffer.data(), static_cast<int>(length)));
    size *= 2;
  }
}

P<IURI> CSystem::getApplicationURI() { return m_applicationURI; }

P<IURI> CSystem::getCurrentFolder() {
  wchar_t current[kFolderPathBufferLength];
  if (GetCurrentDirectoryW(kFolderPathBufferLength, current) == 0) throwLastError();
  wchar_t full[kFolderPathBufferLength];
  const DWORD length = GetFullPathNameW(current, kFolderPathBufferLength, full, nullptr);
  if (length == 0) throwLastError();
  return pathToURI(fromWideText(withTrailingBackslash(std::wstring(full))));
}

P<IURI> CSystem::getWindowsFolder() {
  wchar_t folder[kFolderPathBufferLength];
  if (GetWindowsDirectoryW(folder, kFolderPathBufferLength) == 0) throwLastError();
  return pathToURI(fromWideText(withTrailingBackslash(std::wstring(folder))));
}

P<IURI> CSystem::getTempFolder() {
  DWORD half = kFirstTempPathLength;
  std::vector<wchar_t> buffer;
  DWORD length = 0;
  for (;;) {
    const DWORD size = 2 * half;
    buffer.assign(size + 2, L'\0');
    length = GetTempPathW(size, buffer.data());
    if (length + 1 < size) break;
    half = size;
  }
  std::wstring path(buffer.data(), length);
  if (length > 0 && !endsWithSeparator(path)) path += L'/';
  return pathToURI(fromWideText(path));
}

// --- Existence, size, information, times ---

bool CSystem::fileExists(IURI* uri) {
  if (!uri) return false;
  if (isFileURI(uri)) return m_pathes->exists(uri);
  return getFileSystemManager()->fileExists(uri);
}

bool CSystem::folderExists(IURI* uri) {
  if (!uri) return false;
  if (!isFileURI(uri)) return getFileSystemManager()->folderExists(uri);
  const String path = uriToPath(uri, false);
  if (path.isNull()) return false;
  const std::wstring tested = folderTestPath(toWideText(path));
  const DWORD attributes = GetFileAttributesW(tested.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int64_t CSystem::getFileSize(IURI* uri) {
  if (!isFileURI(uri)) return getFileSystemManager()->getFileSize(uri);
  const std::wstring path = toWideText(uriToPath(uri, false));
  if (holdsWildcards(path)) throw CFileNotFoundError(uri);
  WIN32_FIND_DATAW found;
  WinFindHandle search(FindFirstFileW(path.c_str(), &found));
  if (!search) throw CFileNotFoundError(uri);
  return (static_cast<int64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

P<IFileInformation> CSystem::getFileInformation(IURI* uri) {
  if (!isFileURI(uri)) return getFileSystemManager()->getFileInformation(uri);
  // The Windows file system answers with the same object for any of its URIs.
  if (m_fileSystem) return m_fileSystem->getFileInformation(uri);
  return make<CFileInformation>(uri);
}

P<IFileTimes> CSystem::getFileTimes(IURI* uri) { return make<CFileTimes>(P<IURI>(uri)); }

// --- Operations that need the facade's own file system or are not offered yet ---

IFileSystem* CSystem::fileSystemFor(bool fileURIs, const char* operation) {
  if (!fileURIs) return getFileSystemManager().get();
  if (!m_fileSystem) notImplemented(operation);
  return m_fileSystem.get();
}

void CSystem::moveFile(IURI*, IURI*, bool, ICopyProgressListener*) { notImplemented("moveFile"); }
void CSystem::moveFile(IURI*, IURI*, bool) { notImplemented("moveFile"); }
void CSystem::moveFolder(IURI*, IURI*, bool) { notImplemented("moveFolder"); }

void CSystem::copyFile(IURI* source, IURI* destination, bool overwrite,
                       ICopyProgressListener* progress) {
  fileSystemFor(isFileURI(source) && isFileURI(destination), "copyFile")
      ->copyFile(source, destination, overwrite, progress);
}

void CSystem::copyFile(IURI* source, IURI* destination, bool overwrite) {
  copyFile(source, destination, overwrite, nullptr);
}

bool CSystem::deleteFile(IURI* uri) {
  if (!uri || uri->isEmpty()) return false;
  return fileSystemFor(isFileURI(uri), "deleteFile")->deleteFile(uri, false);
}

bool CSystem::deleteFileUndoable(IURI* uri) {
  return fileSystemFor(isFileURI(uri), "deleteFileUndoable")->deleteFile(uri, true);
}

bool CSystem::deleteFolder(IURI* uri) {
  if (!uri || uri->isEmpty()) return false;
  return fileSystemFor(isFileURI(uri), "deleteFolder")->deleteFolder(uri, false);
}

bool CSystem::deleteFolderTree(IURI* uri) {
  if (!uri || uri->isEmpty()) return false;
  return fileSystemFor(isFileURI(uri), "deleteFolderTree")->deleteFolderTree(uri, false);
}

bool CSystem::deleteFolderUndoable(IURI* uri) {
  return fileSystemFor(isFileURI(uri), "deleteFolderUndoable")->deleteFolder(uri, true);
}

bool CSystem::createFolder(IURI* folder, bool failIfExists) {
  return fileSystemFor(isFileURI(folder), "createFolder")->createFolder(folder, failIfExists);
}

void CSystem::createFolderPath(IURI*, bool) { notImplemented("createFolderPath"); }

P<IURI> CSystem::makeLocalCopy(IURI*, IURI*, ICopyProgressListener*) {
  notImplemented("makeLocalCopy");
}
P<IURI> CSystem::createTempFile(const String&, const String&) { notImplemented("createTempFile"); }
void CSystem::deleteTempFiles() { notImplemented("deleteTempFiles"); }
P<IURI> CSystem::createUniqueFile(IURI*, const String&, const String&) {
  notImplemented("createUniqueFile");
}
P<IURI> CSystem::createTempFolder(const String&, const String&) {
  notImplemented("createTempFolder");
}
P<IURI> CSystem::createUniqueFolder(IURI*, const String&, const String&) {
  notImplemented("createUniqueFolder");
}
String CSystem::makeValidFileName(const String&, const String&) {
  notImplemented("makeValidFileName");
}
String CSystem::makeValidPath(const String&, const String&, bool) {
  notImplemented("makeValidPath");
}
P<IURI> CSystem::rebaseURI(IURI*, IURI*, IURI*) { notImplemented("rebaseURI"); }
P<IURI> CSystem::getAssociatedExecutable(IURI*) { notImplemented("getAssociatedExecutable"); }
P<IURI> CSystem::getApplicationDataFolder() { notImplemented("getApplicationDataFolder"); }
P<IURI> CSystem::getDesktopFolder() { notImplemented("getDesktopFolder"); }
P<IURI> CSystem::getSpecialFolder(int) { notImplemented("getSpecialFolder"); }
P<IURI> CSystem::getSpecialFolderShellId(int) { notImplemented("getSpecialFolderShellId"); }
void CSystem::openWithShell(IURI*) { notImplemented("openWithShell"); }
}  // namespace win32
}  // namespace vemo

// The facade's path conversions, folders and file operations by URI.
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "vemo/CException.h"
#include "vemo/CFileError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/ICopyProgressListener.h"
#include "vemo/IFileSystemManager.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/WideText.h"
#include "vemo/win32/CFileInformation.h"
#include "vemo/win32/CFileTimes.h"
#include "vemo/win32/CRegistryValueStore.h"
#include "vemo/win32/CSystem.h"
#include "vemo/win32/ShellIdURI.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

namespace {

const DWORD kFolderPathBufferLength = 520;
const DWORD kFirstModulePathBufferLength = 1000;
const DWORD kFirstTempPathLength = 100;
const wchar_t kLongPathPrefix[] = L"\\\\?\\";
const wchar_t kShellFoldersKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const DWORD kAssociationLength = 260;
// Drives C: to Z:, the first fixed one serving where nothing better is known.
const int kFirstHardDiskDrive = 2;
const int kLastDrive = 31;

// The shell folder of each folder kind; kinds 10 and 11 have no shell id of their own.
const int kFolderKindIds[] = {CSIDL_PERSONAL,        CSIDL_MYMUSIC,      CSIDL_MYVIDEO,
                              CSIDL_MYPICTURES,      CSIDL_PERSONAL,     CSIDL_STARTUP,
                              CSIDL_COMMON_PICTURES, CSIDL_COMMON_VIDEO, CSIDL_COMMON_MUSIC,
                              CSIDL_PROFILE,         CSIDL_NETHOOD,      CSIDL_DRIVES};
const int kFolderKinds = 12;
const int kShellIdFolderKinds = 10;
// The documents folder, which kinds 0 and 4 name and every other kind falls back to.
const int kDocumentsKind = 0;
const int kSecondDocumentsKind = 4;

const char kMoveFileFailedKey[] = "vemo.CSystem.MoveFileFailed";
const char kMoveFileFailedText[] = "Error moving file '%SRC%' to '%DEST%'.";

bool isExistsError(DWORD error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

String moveFailureText(const char* key, const char* defaultText, IURI* source, IURI* destination) {
  return localize(String(key), String(defaultText))
      .replace(String("%SRC%"), source->toString())
      .replace(String("%DEST%"), destination->toString());
}

bool isDocumentsKind(int kind) { return kind == kDocumentsKind || kind == kSecondDocumentsKind; }

// The folder path stored under the Explorer's shell folders key; null when the value
// is missing or the key cannot be read.
String shellFoldersValue(const char* name) {
  try {
    CRegistryValueStore store(HKEY_CURRENT_USER, String(kShellFoldersKey), IValueStore::kModeRead,
                              false);
    return store.loadString(String(name), String(null));
  } catch (const CException&) {
    return String(null);
  }
}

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

P<IURI> CSystem::folderURIOfPath(const String& path) {
  if (path.isNull()) return P<IURI>();
  return pathToURI(fromWideText(withTrailingBackslash(toWideText(path))));
}

P<IURI> CSystem::firstFixedDrive() {
  const DWORD drives = GetLogicalDrives();
  for (int drive = kFirstHardDiskDrive; drive <= kLastDrive; ++drive) {
    if (!(drives & (1u << drive))) continue;
    const char root[] = {static_cast<char>('A' + drive), ':', '\\', '\0'};
    if (GetDriveTypeA(root) == DRIVE_FIXED) return pathToURI(String(root));
  }
  return P<IURI>();
}

P<IURI> CSystem::getApplicationDataFolder() {
  P<IURI> shellFolder = getShellFolderURI(CSIDL_LOCAL_APPDATA);
  if (shellFolder) return shellFolder;
  String path = shellFoldersValue("Local AppData");
  if (path.isNull()) path = shellFoldersValue("AppData");
  if (path.isNull() || path.isEmpty()) return isWindowsNT() ? P<IURI>() : firstFixedDrive();
  return folderURIOfPath(path);
}

P<IURI> CSystem::getDesktopFolder() {
  P<IURI> shellFolder = getShellFolderURI(CSIDL_DESKTOPDIRECTORY);
  if (shellFolder) return shellFolder;
  return folderURIOfPath(shellFoldersValue("Desktop"));
}

P<IURI> CSystem::getSpecialFolder(int folderKind) {
  if (folderKind >= 0 && folderKind < kFolderKinds) {
    P<IURI> folder = getShellFolderURI(kFolderKindIds[folderKind]);
    if (folder) return folder;
  }
  if (!isDocumentsKind(folderKind)) {
    P<IURI> documents = getShellFolderURI(CSIDL_PERSONAL);
    if (documents) return documents;
  }
  P<IURI> stored = folderURIOfPath(shellFoldersValue("Personal"));
  if (stored) return stored;
  return isWindowsNT() ? P<IURI>() : firstFixedDrive();
}

P<IURI> CSystem::getSpecialFolderShellId(int folderKind) {
  P<IURI> folder;
  if (folderKind >= 0 && folderKind < kShellIdFolderKinds) {
    // The shared music folder answers with its path where it has one.
    folder = folderKind == 8 ? getShellFolderURI(CSIDL_COMMON_MUSIC)
                             : specialFolderShellIdURI(kFolderKindIds[folderKind]);
  }
  if (folder || isDocumentsKind(folderKind)) return folder;
  return specialFolderShellIdURI(CSIDL_PERSONAL);
}

P<IURI> CSystem::getAssociatedExecutable(IURI* document) {
  const std::wstring path = toWideText(uriToWindowsPath(document, false));
  wchar_t executable[kAssociationLength] = {};
  DWORD length = kAssociationLength;
  if (FAILED(AssocQueryStringW(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_EXECUTABLE, path.c_str(),
                               L"open", executable, &length))) {
    return P<IURI>();
  }
  return m_pathes->windowsPathToURI(String::fromWChar(executable));
}

void CSystem::openWithShell(IURI* document) {
  const std::wstring path = toWideText(uriToPath(document, true));
  ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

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

void CSystem::moveFile(IURI* source, IURI* destination, bool overwrite,
                       ICopyProgressListener* progress) {
  if (!isFileURI(source) || !isFileURI(destination)) {
    getFileSystemManager()->moveFileWithProgress(source, destination, overwrite, progress);
    return;
  }
  P<ICopyProgressListener> listener(progress);
  // A missing source is reported before anything moves.
  const int64_t size = getFileSize(source);
  const String sourcePath = uriToPath(source, false);
  const String destinationPath = uriToPath(destination, false);
  if (sourcePath.isNull() || destinationPath.isNull()) throw CInvalidArgError();
  if (listener) listener->onProgress(0, size);
  const std::wstring from = toWideText(sourcePath);
  const std::wstring to = toWideText(destinationPath);
  bool moved = MoveFileW(from.c_str(), to.c_str()) != FALSE;
  if (!moved && overwrite && isExistsError(GetLastError())) {
    // Replaced in one step: the destination is never lost to a move that fails.
    moved = MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
  }
  if (!moved)
    throw CFileError(moveFailureText(kMoveFileFailedKey, kMoveFileFailedText, source, destination));
  if (listener) listener->onProgress(size, size);
}

void CSystem::moveFile(IURI* source, IURI* destination, bool overwrite) {
  moveFile(source, destination, overwrite, nullptr);
}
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
P<IURI> CSystem::createTempFolder(const String&, const String&) {
  notImplemented("createTempFolder");
}
P<IURI> CSystem::createUniqueFolder(IURI*, const String&, const String&) {
  notImplemented("createUniqueFolder");
}
}  // namespace win32
}  // namespace vemo

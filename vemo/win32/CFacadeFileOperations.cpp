#include "vemo/win32/CFacadeFileOperations.h"

#include <string>

#include "vemo/CFileError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CFileSystemManager.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CMoveLeftoverError.h"
#include "vemo/DeviceNames.h"
#include "vemo/FileIdentity.h"
#include "vemo/IPathes.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/WideText.h"
#include "vemo/win32/AsideRename.h"
#include "vemo/win32/CFileInformation.h"
#include "vemo/win32/CFileTimes.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

const char CFacadeFileOperations::kMoveFileFailedKey[] = "vemo.CSystem.MoveFileFailed";
const char CFacadeFileOperations::kMoveFileFailedText[] = "Error moving file '%SRC%' to '%DEST%'.";
const char CFacadeFileOperations::kMoveFolderFailedKey[] = "vemo.CSystem.MoveFolderFailed";
const char CFacadeFileOperations::kMoveFolderFailedText[] =
    "Error moving folder '%SRC%' to '%DEST%'.";

namespace {

const wchar_t kLongPathPrefix[] = L"\\\\?\\";

bool isFileURI(const IURI* uri) { return uri && uri->isScheme(String("file")); }

bool isEmptyURI(const IURI* uri) { return !uri || uri->isEmpty(); }

bool isTakenName(DWORD error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

[[noreturn]] void throwMoveFailed(const char* key, const char* defaultText, const IURI* source,
                                  const IURI* destination) {
  throw CFileError(localize(String(key), String(defaultText))
                       .replace(String("%SRC%"), source->toString())
                       .replace(String("%DEST%"), destination->toString()));
}

bool isReadOnlyFile(const String& path) {
  const DWORD attributes = GetFileAttributesW(toWideText(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

bool endsWith(const std::wstring& text, const wchar_t* suffix) {
  const size_t length = wcslen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// The path GetFileAttributesW is asked about for a folder: C:\data is tested as
// C:\data\. so that only a folder answers; a long path loses its trailing backslash
// instead, except after a drive colon.
std::wstring folderTestPath(std::wstring path) {
  if (!startsWith(path, kLongPathPrefix)) {
    if (!endsWith(path, L"\\") && !endsWith(path, L"/")) path += L"\\";
    return path + L".";
  }
  if (endsWith(path, L"\\") && !endsWith(path, L":\\")) path.pop_back();
  return path;
}

// No Windows file name holds these: a path with them names no file, and a search
// through it would match other files.
bool holdsWildcards(const std::wstring& path) {
  return path.find_first_of(L"*?") != std::wstring::npos;
}

}  // namespace

CFacadeFileOperations::CFacadeFileOperations(ISystem& facade, IFileSystem* ownFileSystem,
                                             IFileSystemManager* manager, MoveFunction move)
    : m_facade(facade), m_ownFileSystem(ownFileSystem), m_manager(manager), m_move(move) {}

IFileSystemManager& CFacadeFileOperations::manager() {
  return m_manager ? *m_manager : *getFileSystemManager();
}

IFileSystem& CFacadeFileOperations::fileSystemFor(const IURI* uri, const char* operation) {
  if (!isFileURI(uri)) return manager();
  if (!m_ownFileSystem)
    throw CMethodNotImplementedError(String("CFacadeFileOperations::") + operation);
  return *m_ownFileSystem;
}

String CFacadeFileOperations::localPath(const IURI* uri) {
  return m_facade.uriToPath(const_cast<IURI*>(uri), false);
}

bool CFacadeFileOperations::fileExists(const IURI* uri) {
  if (!uri) return false;
  if (isFileURI(uri)) return getPathes()->exists(uri);
  return manager().fileExists(uri);
}

bool CFacadeFileOperations::folderExists(const IURI* uri) {
  if (!uri) return false;
  if (!isFileURI(uri)) return manager().folderExists(uri);
  const String path = localPath(uri);
  // An empty path would test the current drive's root.
  if (path.isNull() || path.isEmpty()) return false;
  const DWORD attributes = GetFileAttributesW(folderTestPath(toWideText(path)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t CFacadeFileOperations::getFileSize(const IURI* uri) {
  if (!isFileURI(uri)) return manager().getFileSize(uri);
  const std::wstring path = toWideText(localPath(uri));
  if (holdsWildcards(path)) throw CFileNotFoundError(uri);
  WIN32_FIND_DATAW found = {};
  WinFindHandle search(FindFirstFileW(path.c_str(), &found));
  if (!search) throw CFileNotFoundError(uri);
  return (static_cast<int64_t>(found.nFileSizeHigh) << 32) + found.nFileSizeLow;
}

P<IFileInformation> CFacadeFileOperations::getFileInformation(const IURI* uri) {
  // The Windows file system answers with this same object for any of its URIs, so a
  // "file" URI is answered without it as well.
  if (isFileURI(uri) && !m_ownFileSystem) return make<CFileInformation>(uri);
  return fileSystemFor(uri, "getFileInformation").getFileInformation(uri);
}

P<IFileTimes> CFacadeFileOperations::getFileTimes(const IURI* uri) {
  return make<CFileTimes>(P<IURI>(const_cast<IURI*>(uri)));
}

void CFacadeFileOperations::copyFile(const IURI* source, const IURI* destination, bool overwrite,
                                     ICopyProgressListener* progress) {
  IFileSystem& fileSystem =
      isFileURI(source) && isFileURI(destination) ? fileSystemFor(source, "copyFile") : manager();
  fileSystem.copyFile(source, destination, overwrite, progress);
}

bool CFacadeFileOperations::moveBy(const String& from, const String& to, DWORD flags) {
  return m_move(toWideText(from).c_str(), toWideText(to).c_str(), flags) != FALSE;
}

void CFacadeFileOperations::moveFile(const IURI* source, const IURI* destination, bool overwrite,
                                     ICopyProgressListener* progress) {
  if (!isFileURI(source) || !isFileURI(destination)) {
    manager().moveFileWithProgress(source, destination, overwrite, progress);
    return;
  }
  // By such a name the move would reach the device, or another file, before the size is
  // even asked.
  refuseMisreadFile(source, kMoveFileAction);
  refuseMisreadFile(destination, kMoveFileAction);
  P<ICopyProgressListener> listener(progress);
  const int64_t size = getFileSize(source);
  const String from = localPath(source);
  const String to = localPath(destination);
  if (from.isNull() || to.isNull()) throw CInvalidArgError();
  if (listener) listener->onProgress(0, size);
  // Windows refuses to move onto a read-only file, which Wine's rename replaces; another
  // spelling of the source's own name replaces nothing.
  if (overwrite && isReadOnlyFile(to) && !isSameDiskItem(source, destination)) {
    throwMoveFailed(kMoveFileFailedKey, kMoveFileFailedText, source, destination);
  }
  // On one volume replacing happens inside the one rename, so a move that fails leaves
  // the destination.
  const DWORD flags = overwrite ? MOVEFILE_REPLACE_EXISTING : 0;
  if (!moveBy(from, to, m_ownFileSystem ? flags : flags | MOVEFILE_COPY_ALLOWED)) {
    if (!m_ownFileSystem || GetLastError() != ERROR_NOT_SAME_DEVICE) {
      throwMoveFailed(kMoveFileFailedKey, kMoveFileFailedText, source, destination);
    }
    moveToOtherVolume(source, destination, overwrite);
  }
  if (listener) listener->onProgress(size, size);
}

// Windows would copy onto the destination itself, which a copy that fails part way
// leaves cut off; the own file system's copy fills a new file beside it and gives it the
// destination's name only once it is whole. The source goes once the copy is in place.
void CFacadeFileOperations::moveToOtherVolume(const IURI* source, const IURI* destination,
                                              bool overwrite) {
  try {
    m_ownFileSystem->copyFile(source, destination, overwrite, nullptr);
  } catch (const CFileError&) {
    throwMoveFailed(kMoveFileFailedKey, kMoveFileFailedText, source, destination);
  }
  if (!m_ownFileSystem->deleteFile(source, false)) {
    throwMoveFailed(kMoveFileFailedKey, kMoveFileFailedText, source, destination);
  }
}

P<IURI> CFacadeFileOperations::asideURI(const String& aside) {
  const DWORD attributes = GetFileAttributesW(toWideText(aside).c_str());
  const bool folder =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  return m_facade.pathToURI(folder ? aside + "\\" : aside);
}

void CFacadeFileOperations::deleteAside(const String& aside) {
  const P<IURI> uri = asideURI(aside);
  if (uri->isFolder()) {
    m_facade.deleteFolderTree(uri);
  } else {
    m_facade.deleteFile(uri);
  }
}

void CFacadeFileOperations::moveFolder(const IURI* source, const IURI* destination,
                                       bool overwrite) {
  if (!isFileURI(source) || !isFileURI(destination)) {
    manager().moveFolder(source, destination, overwrite);
    return;
  }
  // By such a name Windows would move the other folder, or move it aside and delete it.
  refuseMisreadFile(source, kMoveFolderAction);
  refuseMisreadFile(destination, kMoveFolderAction);
  const String from = localPath(source);
  const String to = localPath(destination);
  if (from.isNull() || to.isNull()) throw CInvalidArgError();
  if (moveBy(from, to, MOVEFILE_COPY_ALLOWED)) return;
  if (!overwrite || !isTakenName(GetLastError())) {
    throwMoveFailed(kMoveFolderFailedKey, kMoveFolderFailedText, source, destination);
  }
  // The replaced destination is deleted by the own file system: without it nothing moves.
  if (!m_ownFileSystem) {
    throw CMethodNotImplementedError(String("CFacadeFileOperations::moveFolder"));
  }
  // The old destination steps aside and comes back should the move fail.
  const String aside = win32::renameAside(to, m_move);
  if (aside.isNull()) {
    throwMoveFailed(kMoveFolderFailedKey, kMoveFolderFailedText, source, destination);
  }
  if (!moveBy(from, to, MOVEFILE_COPY_ALLOWED)) {
    if (!win32::renameBack(aside, to, m_move)) {
      const P<IURI> kept = asideURI(aside);
      throw CFileError(CFileSystemManager::folderMoveText(CFileSystemManager::kMoveFolderKeptKey,
                                                          CFileSystemManager::kMoveFolderKeptText,
                                                          source, destination, kept),
                       kept);
    }
    throwMoveFailed(kMoveFolderFailedKey, kMoveFolderFailedText, source, destination);
  }
  deleteAsideAfterMove(source, destination, aside);
}

// The folder has moved; what cannot be deleted of the old destination is named, with the
// move, as left over.
void CFacadeFileOperations::deleteAsideAfterMove(const IURI* source, const IURI* destination,
                                                 const String& aside) {
  String reason;
  try {
    deleteAside(aside);
  } catch (const CException& error) {
    reason = error.getDescription();
  }
  if (GetFileAttributesW(toWideText(aside).c_str()) == INVALID_FILE_ATTRIBUTES) return;
  const P<IURI> leftover = asideURI(aside);
  String text = CFileSystemManager::folderMoveText(CFileSystemManager::kMoveFolderLeftoverKey,
                                                   CFileSystemManager::kMoveFolderLeftoverText,
                                                   source, destination, leftover);
  if (!reason.isNull()) text = text + " " + reason;
  throw CMoveLeftoverError(text, leftover);
}

bool CFacadeFileOperations::deleteFile(const IURI* uri) {
  if (isEmptyURI(uri)) return false;
  return fileSystemFor(uri, "deleteFile").deleteFile(uri, false);
}

bool CFacadeFileOperations::deleteFileUndoable(const IURI* uri) {
  return fileSystemFor(uri, "deleteFileUndoable").deleteFile(uri, true);
}

bool CFacadeFileOperations::deleteFolder(const IURI* uri) {
  if (isEmptyURI(uri)) return false;
  return fileSystemFor(uri, "deleteFolder").deleteFolder(uri, false);
}

bool CFacadeFileOperations::deleteFolderTree(const IURI* uri) {
  if (isEmptyURI(uri)) return false;
  return fileSystemFor(uri, "deleteFolderTree").deleteFolderTree(uri, false);
}

bool CFacadeFileOperations::deleteFolderUndoable(const IURI* uri) {
  return fileSystemFor(uri, "deleteFolderUndoable").deleteFolder(uri, true);
}

bool CFacadeFileOperations::createFolder(const IURI* folder, bool failIfExists) {
  return fileSystemFor(folder, "createFolder").createFolder(folder, failIfExists);
}

void CFacadeFileOperations::createFolderPath(const IURI* folder, bool failIfExists) {
  if (!folder) return;
  P<IURI> parent = folder->getFolderURI();
  if (!parent) return;
  if (!m_facade.folderExists(parent)) m_facade.createFolderPath(parent, failIfExists);
  if (m_facade.folderExists(parent)) m_facade.createFolder(const_cast<IURI*>(folder), failIfExists);
}

}  // namespace win32
}  // namespace vemo

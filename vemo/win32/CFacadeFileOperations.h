#pragma once
#include <windows.h>

#include <cstdint>

#include "vemo/ICopyProgressListener.h"
#include "vemo/IFileInformation.h"
#include "vemo/IFileSystem.h"
#include "vemo/IFileSystemManager.h"
#include "vemo/IFileTimes.h"
#include "vemo/ISystem.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/win32/AsideRename.h"

namespace vemo {
namespace win32 {

// The file operations of the system facade by URI: "file" URIs go to the facade's own
// Windows file system or straight to Windows, every other URI to the file system
// manager. Without an own file system, what needs it for a "file" URI raises
// CMethodNotImplementedError. The facade is asked for its path conversion, file sizes, existence
// tests and deletes, so that its own answers decide; the helper keeps no state beyond the pointers
// it is given and takes no lock.
//
// Moves never lose an existing destination: a file replaces it in one step of Windows
// (to another volume, the own file system copies it beside the destination and renames
// the whole copy into its place), and a folder renames it aside first, restoring it when
// the move fails.
class CFacadeFileOperations {
 public:
  // The move of Windows that the operations use: MoveFileExW's form.
  typedef win32::MoveFunction MoveFunction;

  static const char kMoveFileFailedKey[];
  static const char kMoveFileFailedText[];
  static const char kMoveFolderFailedKey[];
  static const char kMoveFolderFailedText[];

  // ownFileSystem serves "file" URIs and may be null; manager null means the file system
  // manager singleton, asked at each call.
  CFacadeFileOperations(ISystem& facade, IFileSystem* ownFileSystem,
                        IFileSystemManager* manager = nullptr, MoveFunction move = &MoveFileExW);

  // A file URI: an existing file, not a folder. False for no URI.
  bool fileExists(const IURI* uri);
  // A file URI: an existing folder, with or without a trailing "/". False for no URI.
  bool folderExists(const IURI* uri);
  // CFileNotFoundError for a missing file and for a path with wildcards.
  int64_t getFileSize(const IURI* uri);
  // Without an own file system a "file" URI is answered by a Windows file information.
  P<IFileInformation> getFileInformation(const IURI* uri);
  P<IFileTimes> getFileTimes(const IURI* uri);

  void copyFile(const IURI* source, const IURI* destination, bool overwrite,
                ICopyProgressListener* progress);
  // progress may be null; it hears (0, size) before and (size, size) after a local move
  // and cannot cancel it. CFileError when Windows refuses the move; a name Windows takes
  // for a device, on either side, is refused first (CFileAccessDeniedError).
  void moveFile(const IURI* source, const IURI* destination, bool overwrite,
                ICopyProgressListener* progress);
  // Replacing an existing "file" folder needs the own file system, which deletes the old
  // one; without it CMethodNotImplementedError comes before anything moves. An old
  // destination that cannot get its name back raises a CFileError whose URI names it; one
  // that cannot be deleted completely once the folder has moved, a CMoveLeftoverError.
  void moveFolder(const IURI* source, const IURI* destination, bool overwrite);

  // An empty URI gives false without asking anyone (the undoable forms pass it on).
  bool deleteFile(const IURI* uri);
  bool deleteFileUndoable(const IURI* uri);
  bool deleteFolder(const IURI* uri);
  bool deleteFolderTree(const IURI* uri);
  bool deleteFolderUndoable(const IURI* uri);
  bool createFolder(const IURI* folder, bool failIfExists);
  // Creates the missing parents from the top down, then the folder; a parent that
  // cannot be made ends the operation silently.
  void createFolderPath(const IURI* folder, bool failIfExists);

 private:
  // The own file system for a "file" URI, the manager for any other;
  // CMethodNotImplementedError naming the operation for a "file" URI without an own
  // file system.
  IFileSystem& fileSystemFor(const IURI* uri, const char* operation);
  IFileSystemManager& manager();
  String localPath(const IURI* uri);
  bool moveBy(const String& from, const String& to, DWORD flags);
  void moveToOtherVolume(const IURI* source, const IURI* destination, bool overwrite);
  // The URI of what was renamed aside: a folder URI for a folder.
  P<IURI> asideURI(const String& aside);
  // Deletes what was renamed aside, a folder tree or a file.
  void deleteAside(const String& aside);
  // After the move: CMoveLeftoverError naming what is left when the old destination
  // cannot be deleted completely.
  void deleteAsideAfterMove(const IURI* source, const IURI* destination, const String& aside);

  ISystem& m_facade;
  IFileSystem* m_ownFileSystem;
  IFileSystemManager* m_manager;
  MoveFunction m_move;
};

}  // namespace win32
}  // namespace vemo

#pragma once
#include <cstdint>

#include "vemo/ICopyProgressListener.h"
#include "vemo/IFileSystem.h"
#include "vemo/IFileTimes.h"
#include "vemo/IURI.h"
#include "vemo/P.h"

namespace vemo {

// The process-wide file system: passes each operation to the registered file system
// that handles the URI or volume id, adds a few composite queries, moves files and
// folders, and relays the volume events of every file system to its own listeners.
class IFileSystemManager : public virtual IFileSystem {
 public:
  virtual void registerFileSystem(IFileSystem* fileSystem) = 0;
  // Removes the first occurrence; a file system that is not registered is ignored.
  virtual void unregisterFileSystem(IFileSystem* fileSystem) = 0;
  // CFileNotFoundError for an empty or folder URI, a missing object or a folder.
  virtual int64_t getFileSize(const IURI* uri) = 0;
  // CFileNotFoundError for an empty or folder URI or a missing object; a URI without
  // trailing "/" that names a folder gives the folder's times.
  virtual P<IFileTimes> getFileTimes(const IURI* uri) = 0;
  // False for an empty URI and for one whose path ends in "/"; never throws for a
  // missing item.
  virtual bool fileExists(const IURI* uri) = 0;
  // False for an empty URI and for one whose path does not end in "/".
  virtual bool folderExists(const IURI* uri) = 0;
  // True when the file was copied and the source deleted (to the recycle bin).
  virtual bool moveFileWithProgress(const IURI* source, const IURI* destination, bool overwrite,
                                    ICopyProgressListener* progress) = 0;
  virtual bool moveFile(const IURI* source, const IURI* destination, bool overwrite) = 0;
  // True when the tree was copied and the source tree deleted (to the recycle bin). A
  // copy that fails removes what it made; the source stays whole. With overwrite, an
  // existing destination is renamed aside to "NAME.moving-XXXXXXXX" beside it (eight
  // hexadecimal digits) while the new tree is copied, and deleted only once that is
  // whole: after a move that was cut short (the process ended) the old destination is
  // found under that name, and a failed move that cannot give it its name back raises a
  // CFileError whose URI is that name. When the new tree is in place but the old one
  // cannot be deleted completely, a CMoveLeftoverError (a CFileError) whose URI names
  // what is left of it says that the move has happened.
  virtual bool moveFolder(const IURI* source, const IURI* destination, bool overwrite) = 0;
};

// The file system manager singleton, made on first use by its creator.
P<IFileSystemManager>& getFileSystemManager();
P<IFileSystemManager>* createFileSystemManager(P<IFileSystemManager>* out);

}  // namespace vemo

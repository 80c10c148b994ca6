#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/IConstEnum.h"
#include "vemo/ICopyProgressListener.h"
#include "vemo/IFileInformation.h"
#include "vemo/IFileObject.h"
#include "vemo/IFileObjectCursor.h"
#include "vemo/IFileSystemVolume.h"
#include "vemo/IFileSystemVolumeListener.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// A file system: handles some kinds of URIs and the volumes that belong to them. Every
// file operation of the foundation is addressed by URI through this interface.
class IFileSystem : public virtual IBase {
 public:
  virtual bool supportsURI(const IURI* uri) = 0;
  // The volume id ("osfs:..." for Windows volumes) is one of this file system's.
  virtual bool ownsVolumeId(const String& id) = 0;
  virtual P<IFileSystemVolume> getVolumeForURI(const IURI* uri) = 0;
  virtual P<IFileSystemVolume> getVolume(const String& id) = 0;
  // Ids (String elements) of the volumes that serve the scheme; a null scheme means any.
  virtual P<IConstEnum> getVolumeIds(const String& scheme) = 0;
  // A weak entry: the listener must be removed before it dies.
  virtual void addVolumeListener(IFileSystemVolumeListener* listener) = 0;
  // An entry that holds a reference to the listener.
  virtual void addHeldVolumeListener(IFileSystemVolumeListener* listener) = 0;
  // Removes the first entry for that object.
  virtual void removeVolumeListener(IFileSystemVolumeListener* listener) = 0;
  // Free bytes on the volume that holds the URI.
  virtual int64_t getFreeSpace(const IURI* uri) = 0;
  // The roots (IURI elements) of this file system's namespace.
  virtual P<IConstEnum> getRootURIs() = 0;
  // The URIs (IURI elements) from the namespace root down to the item.
  virtual P<IConstEnum> getURIChain(const IURI* uri) = 0;
  // The folder's entries that match the wildcard pattern (null: every entry).
  virtual P<IFileObjectCursor> getFolderCursor(const IURI* folder, const String& pattern) = 0;
  // The folder's items in the shell namespace.
  virtual P<IFileObjectCursor> getShellFolderCursor(const IURI* folder) = 0;
  // True when the URI, although handled, does not name a plain disk path.
  virtual bool isNonFileURI(const IURI* uri) = 0;
  virtual P<IFileObject> getFileObject(const IURI* uri) = 0;
  // An icon URI for the file system itself.
  virtual P<IURI> getIconURI() = 0;
  // Answers an empty pointer in every file system.
  virtual P<IBase> getEmptyReference(const IBase* argument) = 0;
  // Version information of the file.
  virtual P<IFileInformation> getFileInformation(const IURI* uri) = 0;
  // Copies one file; progress may be null; failures are thrown. A file system that does
  // not copy by itself keeps this body, which raises CMethodNotImplementedError naming
  // "IFileSystem::copyFile".
  virtual void copyFile(const IURI* source, const IURI* destination, bool overwrite,
                        ICopyProgressListener* progress);
  // Undoable deletes move the item to the recycle bin.
  virtual bool deleteFile(const IURI* uri, bool undoable) = 0;
  // Deletes an empty folder.
  virtual bool deleteFolder(const IURI* uri, bool undoable) = 0;
  // Deletes a folder with everything in it.
  virtual bool deleteFolderTree(const IURI* uri, bool undoable) = 0;
  // Creates the folder and every missing parent.
  virtual bool createFolder(const IURI* uri, bool failIfExists) = 0;
};

}  // namespace vemo

#pragma once
#include <cstdint>
#include <vector>

#include "vemo/CException.h"
#include "vemo/CObject.h"
#include "vemo/IArray.h"
#include "vemo/IFileSystemManager.h"
#include "vemo/IFileSystemVolumeListener.h"
#include "vemo/IInStream.h"
#include "vemo/IMutex.h"
#include "vemo/IOutStream.h"
#include "vemo/ISeekableIOStream.h"
#include "vemo/P.h"
#include "vemo/TFrailArray.h"

namespace vemo {

// The file system manager: passes each operation to the registered file system that
// handles the URI (or owns the volume id), copies through streams when no file system
// copies by itself, moves files and folder trees, and relays the volume events of its
// file systems to its own listeners. One re-entrant mutex guards the lists and is held
// while the chosen file system works.
class CFileSystemManager : public CObject,
                           public virtual IFileSystemManager,
                           public virtual IFileSystemVolumeListener {
 public:
  // Message keys and their English texts; "%SRC%" and "%DEST%" stand for the URIs.
  static const char kCopyFileExistsKey[];
  static const char kCopyFileExistsText[];
  static const char kMoveFolderExistsKey[];
  static const char kMoveFolderExistsText[];
  static const char kMoveFolderCreateKey[];
  static const char kMoveFolderCreateText[];
  static const char kMoveFolderFailedKey[];
  static const char kMoveFolderFailedText[];
  // "%KEPT%" stands for the URI of the old destination's aside name.
  static const char kMoveFolderKeptKey[];
  static const char kMoveFolderKeptText[];
  static const char kMoveFolderLeftoverKey[];
  static const char kMoveFolderLeftoverText[];
  // The localized text of the key with the URIs in its place holders.
  static String folderMoveText(const char* key, const char* defaultText, const IURI* source,
                               const IURI* destination, const IURI* kept);
  // The block size of a copy through streams.
  static const int kCopyBlockSize = 65536;

  CFileSystemManager();
  ~CFileSystemManager() override;
  CFileSystemManager(const CFileSystemManager&) = delete;
  CFileSystemManager& operator=(const CFileSystemManager&) = delete;

  // IFileSystem
  bool supportsURI(const IURI* uri) override;
  bool ownsVolumeId(const String& id) override;
  P<IFileSystemVolume> getVolumeForURI(const IURI* uri) override;
  P<IFileSystemVolume> getVolume(const String& id) override;
  P<IConstEnum> getVolumeIds(const String& scheme) override;
  void addVolumeListener(IFileSystemVolumeListener* listener) override;
  void addHeldVolumeListener(IFileSystemVolumeListener* listener) override;
  void removeVolumeListener(IFileSystemVolumeListener* listener) override;
  int64_t getFreeSpace(const IURI* uri) override;
  P<IConstEnum> getRootURIs() override;
  P<IConstEnum> getURIChain(const IURI* uri) override;
  P<IFileObjectCursor> getFolderCursor(const IURI* folder, const String& pattern) override;
  P<IFileObjectCursor> getShellFolderCursor(const IURI* folder) override;
  bool isNonFileURI(const IURI* uri) override;
  P<IFileObject> getFileObject(const IURI* uri) override;
  P<IURI> getIconURI() override;
  P<IBase> getEmptyReference(const IBase* argument) override;
  P<IFileInformation> getFileInformation(const IURI* uri) override;
  // Refuses a destination that names the source itself, and a "file" URI on either side
  // whose name Windows takes for a device (CFileAccessDeniedError), before anything is
  // touched; moves refuse both as well.
  void copyFile(const IURI* source, const IURI* destination, bool overwrite,
                ICopyProgressListener* progress) override;
  bool deleteFile(const IURI* uri, bool undoable) override;
  bool deleteFolder(const IURI* uri, bool undoable) override;
  bool deleteFolderTree(const IURI* uri, bool undoable) override;
  bool createFolder(const IURI* uri, bool failIfExists) override;

  // IFileSystemManager
  void registerFileSystem(IFileSystem* fileSystem) override;
  void unregisterFileSystem(IFileSystem* fileSystem) override;
  int64_t getFileSize(const IURI* uri) override;
  P<IFileTimes> getFileTimes(const IURI* uri) override;
  bool fileExists(const IURI* uri) override;
  bool folderExists(const IURI* uri) override;
  // The source goes to the recycle bin once the copy exists; where the bin cannot take
  // it, the error says so and the source stays beside the copy.
  bool moveFileWithProgress(const IURI* source, const IURI* destination, bool overwrite,
                            ICopyProgressListener* progress) override;
  bool moveFile(const IURI* source, const IURI* destination, bool overwrite) override;
  // Refuses a destination that is the source folder, contains it or lies inside it,
  // however either is spelt. The old destination and the leftovers are handled as the
  // interface says. The source goes to the recycle bin; where the bin cannot take it,
  // the error says so and the source stays beside the complete copy: it is never deleted
  // for good instead. A last name that ends in dots or spaces is taken as Windows reads
  // it, without them.
  bool moveFolder(const IURI* source, const IURI* destination, bool overwrite) override;

  // IFileSystemVolumeListener: relayed with the manager as the source.
  void onVolumeArrived(IFileSystem* source, const IURI* root) override;
  void onVolumeRemoved(IFileSystem* source, const IURI* root) override;

 private:
  enum class Order { kLastRegisteredFirst, kFirstRegisteredFirst };

  // The caller holds the mutex for the lookups.
  P<IFileSystem> fileSystemAt(int index);
  P<IFileSystem> handlerOf(const IURI* uri, Order order);
  P<IFileSystem> requireHandler(const IURI* uri, Order order);
  template <class R, class... Params, class... Args>
  R dispatch(Order order, const IURI* uri, R (IFileSystem::*operation)(Params...), Args... args);
  bool dispatchDelete(bool (IFileSystem::*operation)(const IURI*, bool), const IURI* uri,
                      bool undoable);
  template <class Call>
  void forEachFileSystemLastFirst(Call call);
  // The enumerations of every file system, first registered first, in one.
  template <class Call>
  P<IConstEnum> joinedFromAll(Call call);
  // The manager listens to its file systems exactly while it has listeners itself.
  void subscribeOnFirstListener();
  template <class Call>
  void relay(Call call);

  P<IFileObject> tryGetFileObject(const IURI* uri);
  // False when the listener cancelled the copy.
  bool copyFileReportingCompletion(const IURI* source, const IURI* destination, bool overwrite,
                                   ICopyProgressListener* progress);
  bool copyThroughStreams(const IURI* source, const IURI* destination, bool overwrite,
                          ICopyProgressListener* progress);
  bool copyIntoFile(IInStream* input, const IURI* destination, ICopyProgressListener* progress);
  bool replaceFile(IInStream* input, const IURI* destination, ICopyProgressListener* progress);
  bool replaceDiskFile(IInStream* input, const IURI* destination, ICopyProgressListener* progress);
  P<ISeekableIOStream> openStagingFile(const IURI* destination);
  bool destinationExists(const IURI* destination);
  void discardPartialFile(const IURI* uri);
  bool copyStream(IInStream* input, IOutStream* output, ICopyProgressListener* progress,
                  int blockSize);
  // Copies the tree into a destination folder that must not exist yet.
  bool copyFolderTree(const IURI* source, const IURI* destination, bool overwrite);
  void createNewFolder(const IURI* source, const IURI* destination);
  bool copyFolderEntries(const IURI* source, const IURI* destination, bool overwrite);
  void copyIntoNewFolderTree(const IURI* source, const IURI* destination, bool overwrite);
  std::vector<P<IURI>> missingParentsOf(const IURI* folder);
  P<IURI> replaceFolderTree(const IURI* source, const IURI* destination);
  [[noreturn]] void throwOldDestinationKept(const IURI* source, const IURI* destination,
                                            const IURI* aside, const CException& cause);
  [[noreturn]] void finishMoveWithLeftover(const IURI* source, const IURI* destination,
                                           const IURI* leftover);
  void discardPartialTree(const IURI* destination, const std::vector<P<IURI>>& parents);

  P<IMutex> m_mutex;
  P<IArray> m_fileSystems;
  TFrailArray<IFileSystemVolumeListener> m_listeners;
};

}  // namespace vemo

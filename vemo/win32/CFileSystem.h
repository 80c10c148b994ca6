#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "vemo/CError.h"
#include "vemo/CObject.h"
#include "vemo/IFileSystem.h"
#include "vemo/IPathes.h"
#include "vemo/Mutex.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/TFrailArray.h"
#include "vemo/win32/CMessageWindow.h"
#include "vemo/win32/CVolumeManager.h"

namespace vemo {
namespace win32 {

// The Windows file system: "file" URIs name paths on disk, "shellid" URIs items of the
// shell namespace. It answers for the "osfs:" volumes, hands out file objects and folder
// cursors, copies, deletes and creates files and folders, and tells its volume listeners
// of drives that come and go. Those events arrive through a hidden message window that
// it makes on the thread that adds its first volume listener; they reach the listeners
// on that thread, while it pumps messages.
//
// Every file operation refuses a path that holds "*" or "?": the shell and the kernel
// searches would take it for a pattern and act on every match.
class CFileSystem : public CObject,
                    public virtual IFileSystem,
                    public virtual CMessageWindow::IMessageListener {
 public:
  // Message keys and their English texts of the file operations.
  static const char kCopyFileFailedKey[];
  static const char kCopyFileFailedText[];
  static const char kDeleteFileFailedKey[];
  static const char kDeleteFileFailedText[];
  static const char kDeleteFolderFailedKey[];
  static const char kDeleteFolderFailedText[];
  static const char kShellDeleteFailedKey[];
  static const char kShellDeleteFailedText[];
  static const char kFolderIsFileKey[];
  static const char kFolderIsFileText[];
  static const char kFolderExistsKey[];
  static const char kFolderExistsText[];
  static const char kCreateFolderFailedKey[];
  static const char kCreateFolderFailedText[];

  // The file system's own 16 x 16 icon: rows of 16 pixels, each red, green, blue and
  // alpha in that order.
  static const int kIconSide = 16;
  static const int kIconRowBytes = kIconSide * 4;
  static const uint8_t kIconPixels[kIconSide * kIconRowBytes];

  // The copy of Windows that fills a file: CopyFileExW's form.
  typedef BOOL(WINAPI* CopyFunction)(const wchar_t* from, const wchar_t* to,
                                     LPPROGRESS_ROUTINE progress, void* data, BOOL* cancel,
                                     DWORD flags);

  CFileSystem();
  // With a chosen set of kernel functions for the volume questions, as on a system that
  // lacks some.
  explicit CFileSystem(const CVolumeManager::Functions& functions);
  // With another copy than CopyFileExW, as one whose progress routine runs, or one that
  // fails part way.
  explicit CFileSystem(CopyFunction copy);
  ~CFileSystem() override;
  CFileSystem(const CFileSystem&) = delete;
  CFileSystem& operator=(const CFileSystem&) = delete;

  // CMessageWindow::IMessageListener: volume arrivals and removals.
  void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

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
  // The bytes go into a new file beside the destination, which takes the destination's
  // name once it is whole, in one rename: an existing destination is replaced (with
  // overwrite) only by a complete copy and stays as it was when the copy fails or is
  // cancelled. The new file is the only one a failed copy removes. A name Windows takes
  // for a device, on either side, is refused first (CFileAccessDeniedError).
  void copyFile(const IURI* source, const IURI* destination, bool overwrite,
                ICopyProgressListener* progress) override;
  // A name Windows takes for a device is refused first (CFileAccessDeniedError).
  bool deleteFile(const IURI* uri, bool undoable) override;
  // A name Windows reads as another folder's ("sub." as "sub", while a folder "sub." is
  // there) is refused first (CFileAccessDeniedError).
  bool deleteFolder(const IURI* uri, bool undoable) override;
  bool deleteFolderTree(const IURI* uri, bool undoable) override;
  bool createFolder(const IURI* uri, bool failIfExists) override;

 private:
  // The root of the volume that holds the path when Windows cannot name it: the drive
  // or the UNC server and share, with a trailing backslash.
  static String fallbackVolumeRoot(const String& path);
  void addListenerEntry(IFileSystemVolumeListener* listener, bool held);
  void notifyListeners(const String& root, bool arrived);

  // The Windows path of a "file" (or scheme-less) URI for a file operation; raises
  // CInvalidArgError for a path with wildcards.
  String operationPath(const IURI* uri, const char* method);
  // The deletions: the URI is not empty and of the "file" scheme (or of none).
  static bool isDeletableURI(const IURI* uri);
  template <class PathDeletion>
  bool deleteByURI(const IURI* uri, bool undoable, const char* method, PathDeletion deletion);
  bool deleteFilePath(const String& path);
  // Removes the empty folder of the URI at its path (deleteTreePath the tree); a path
  // Windows reads as another folder's is refused.
  bool removeEmptyFolderPath(const String& path, const IURI* uri);
  // The same at a path the system is given (systemPath), for an item shown by its path
  // (path) in the errors.
  bool deleteFileAt(const std::wstring& systemPath, const String& path);
  bool removeEmptyFolderAt(const std::wstring& systemPath, const String& path);
  bool deleteTreePath(const String& path, const IURI* uri);
  // Deletes a file of a tree, given in the long form and by its path.
  void deleteTreeFile(const std::wstring& longPath, const String& path);
  // Deletes what the folder holds, the folder given in the long form and by its path.
  void deleteTreeEntries(const std::wstring& longFolder, const String& folder);
  // Moves the item at the path (the URI's) to the recycle bin. An item the bin cannot
  // take (no bin for it, a path the shell cannot take, also inside a folder, or an item
  // the shell finds it cannot recycle, such as a folder on a volume without a bin of its
  // own) is refused with the shellDeleteUndoable error and stays where it is.
  bool shellDeleteUndoable(const IURI* uri, const String& path);
  bool itemExists(const IURI* uri);
  CError shellDeleteError(const IURI* uri, const String& reason);
  static CError deleteFileError(const String& path, DWORD code);
  bool createFolderPath(const IURI* folder, const String& winPath, bool failIfExists);
  // Fills the staging file from the source; false when the listener, or the end of this
  // file system, cancelled the copy. A failure is raised with its Windows code.
  bool copyIntoStaging(const std::wstring& from, const std::wstring& staging,
                       ICopyProgressListener* progress, DWORD& failure);
  void discardStaging(const std::wstring& staging);

  CopyFunction m_copy;

  CVolumeManager m_volumes;
  Mutex m_mutex;
  TFrailArray<IFileSystemVolumeListener> m_listeners;
  P<CMessageWindow> m_messageWindow;
  P<IPathes> m_paths;
  // Becomes 1 when destruction begins, which ends a copy under way.
  BOOL m_cancelCopy;
};

}  // namespace win32
}  // namespace vemo

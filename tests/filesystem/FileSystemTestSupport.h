#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vemo/CMemoryIOStream.h"
#include "vemo/CObject.h"
#include "vemo/CStreamFactory.h"
#include "vemo/IConstEnum.h"
#include "vemo/IFileObjectCursor.h"
#include "vemo/IFileSystem.h"
#include "vemo/IFileSystemVolumeListener.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/TFrailArray.h"
#include "vemo/win32/CItemIDList.h"

namespace fstest {

using vemo::IURI;
using vemo::P;
using vemo::String;

// Hexadecimal item data of the shell's own kinds. A class id after its sort byte:
const char kClassIdHex[] = "50e04fd020ea3a6910a2d808002b30309d";
// A file-system item's size, DOS date and time and attributes after its kind byte:
const char kFileFixedHex[] =
    "00"
    "00000000"
    "00000000"
    "1000";
// Behind those, the names "A" and "", a byte to align, and the start of a UTF-16 part at
// offset 18 of the item (its size, 26 with the name "A", then dates and times); the part's
// name and the item's last two bytes, the part's offset, follow.
const char kWidePartStartHex[] =
    "4100"
    "00"
    "00"
    "1a00"
    "000000000000"
    "0000000000000000"
    "00000000";
const char kWidePartEndHex[] =
    "41000000"
    "1200";

// The recycle bin's item under the desktop, and an entry of the bin of so many bytes (its
// kind, find data that names a folder, zeros after), in hexadecimal.
const char kRecycleBinHex[] = "1f0040f05f6481501b109f0800aa002f954e";
inline std::string binEntryHex(size_t bytes) {
  std::string hex = "0010";
  hex.resize(2 * bytes, '0');
  return hex;
}

// A string as UTF-8; the null string reads "<null>".
std::string text(const String& s);
// A URI's text; a null URI reads "<null>".
std::string text(const IURI* uri);
P<IURI> uri(const std::string& text);
// The texts of an enumeration of strings or URIs, in order.
std::vector<std::string> texts(vemo::IConstEnum* e);

// What a test file system tells about one of its files or folders. Times in
// microseconds since 1900.
struct Entry {
  std::string uri;
  bool folder;
  uint64_t size;
  int64_t creation;
  int64_t lastAccess;
  int64_t lastWrite;
};

// A cursor over a list of entries; as a file object it stands on its first entry.
class CEntryCursor : public vemo::CObject, public virtual vemo::IFileObjectCursor {
 public:
  CEntryCursor(std::vector<Entry> entries, bool asObject);

  int getKind() override;
  bool isFile() override;
  bool isFolder() override;
  bool isContainer() override;
  bool isFileSystemAncestor() override;
  String getName() override;
  uint64_t getSize() override;
  int64_t getLastAccessTime() override;
  int64_t getLastWriteTime() override;
  int64_t getCreationTime() override;
  void setCreationTime(int64_t time) override;
  int getAttributes() override;
  void setAttributes(int attributes) override;
  P<IURI> getURI() override;
  P<IURI> getIconURI(bool open) override;
  String getTypeDescription() override;
  bool next() override;
  P<vemo::IFileObjectCursor> getChildCursor() override;

 private:
  const Entry& current() const;
  std::vector<Entry> m_entries;
  int m_index;
};

// The parts every test file system shares: a log of the calls it served, its volume
// listeners, one volume id and one root. It is a stream factory that opens nothing
// unless a derived class says otherwise. copyFile keeps the interface's own body.
class CTestFileSystemBase : public vemo::CStreamFactory, public virtual vemo::IFileSystem {
 public:
  CTestFileSystemBase(const std::string& scheme, const std::string& volumeId);

  std::vector<std::string> calls;
  // Deletions asked for: the URI text and the undoable flag.
  std::vector<std::pair<std::string, bool>> deletions;
  int listenerAdds = 0;
  int listenerRemoves = 0;
  vemo::TFrailArray<vemo::IFileSystemVolumeListener> listeners;

  // Reports a volume event to the listeners, last added first.
  void fireArrived(const IURI* root);
  void fireRemoved(const IURI* root);

  bool supportsURI(const IURI* uri) override;
  bool ownsVolumeId(const String& id) override;
  P<vemo::IFileSystemVolume> getVolumeForURI(const IURI* uri) override;
  P<vemo::IFileSystemVolume> getVolume(const String& id) override;
  P<vemo::IConstEnum> getVolumeIds(const String& scheme) override;
  void addVolumeListener(vemo::IFileSystemVolumeListener* listener) override;
  void addHeldVolumeListener(vemo::IFileSystemVolumeListener* listener) override;
  void removeVolumeListener(vemo::IFileSystemVolumeListener* listener) override;
  int64_t getFreeSpace(const IURI* uri) override;
  P<vemo::IConstEnum> getRootURIs() override;
  P<vemo::IConstEnum> getURIChain(const IURI* uri) override;
  P<vemo::IFileObjectCursor> getShellFolderCursor(const IURI* folder) override;
  bool isNonFileURI(const IURI* uri) override;
  P<IURI> getIconURI() override;
  P<vemo::IBase> getEmptyReference(const vemo::IBase* argument) override;
  P<vemo::IFileInformation> getFileInformation(const IURI* uri) override;

  P<vemo::IInStream> tryOpenInStream(IURI* uri, int shareMode) override;
  P<vemo::IResetableInStream> tryOpenResetableInStream(IURI* uri, int shareMode) override;
  P<vemo::ISeekableInStream> tryOpenSeekableInStream(IURI* uri, int shareMode) override;
  P<vemo::IOutStream> tryOpenOutStream(IURI* uri, int shareMode, int creationMode,
                                       bool deleteOnClose) override;
  P<vemo::IResetableOutStream> tryOpenResetableOutStream(IURI* uri, int shareMode, int creationMode,
                                                         bool deleteOnClose) override;
  P<vemo::ISeekableOutStream> tryOpenSeekableOutStream(IURI* uri, int shareMode, int creationMode,
                                                       bool deleteOnClose) override;
  P<vemo::IIOStream> tryOpenIOStream(IURI* uri, int shareMode, int creationMode,
                                     bool deleteOnClose) override;
  P<vemo::IResetableIOStream> tryOpenResetableIOStream(IURI* uri, int shareMode, int creationMode,
                                                       bool deleteOnClose) override;
  P<vemo::ISeekableIOStream> tryOpenSeekableIOStream(IURI* uri, int shareMode, int creationMode,
                                                     bool deleteOnClose) override;

 protected:
  void log(const std::string& operation, const IURI* uri);
  // The stream for the URI; null for one this file system does not serve.
  virtual P<vemo::CMemoryIOStream> openForReading(IURI* uri);
  virtual P<vemo::CMemoryIOStream> openForWriting(IURI* uri, int creationMode, bool deleteOnClose);

  std::string m_scheme;
  std::string m_volumeId;
};

// Files and folders in memory under one scheme, read and written through its own
// streams (register it with the stream manager). Paths are the URIs' decoded paths;
// folder paths end with "/".
class CMemoryFileSystem : public CTestFileSystemBase {
 public:
  // copiesItself: copyFile copies within this file system instead of keeping the
  // interface's own body.
  CMemoryFileSystem(const std::string& scheme, const std::string& volumeId,
                    bool copiesItself = false);

  std::map<std::string, P<vemo::IMemoryBlock>> files;
  std::set<std::string> folders;
  // Reading these paths fails after the first block.
  std::set<std::string> failingReads;
  int streamOpens = 0;
  // Entry times reported for every file and folder.
  int64_t creationTime = 1500;
  int64_t lastAccessTime = -1500;
  int64_t lastWriteTime = 2999999;

  void addFile(const std::string& path, const std::string& content);
  // Adds the folder and its parents.
  void addFolder(const std::string& path);
  bool hasFile(const std::string& path) const;
  std::string content(const std::string& path) const;
  // Every path held, folders included, in order.
  std::vector<std::string> paths() const;
  P<IURI> uriOf(const std::string& path) const;

  P<vemo::IFileObjectCursor> getFolderCursor(const IURI* folder, const String& pattern) override;
  P<vemo::IFileObject> getFileObject(const IURI* uri) override;
  void copyFile(const IURI* source, const IURI* destination, bool overwrite,
                vemo::ICopyProgressListener* progress) override;
  bool deleteFile(const IURI* uri, bool undoable) override;
  bool deleteFolder(const IURI* uri, bool undoable) override;
  bool deleteFolderTree(const IURI* uri, bool undoable) override;
  bool createFolder(const IURI* uri, bool failIfExists) override;

 protected:
  P<vemo::CMemoryIOStream> openForReading(IURI* uri) override;
  P<vemo::CMemoryIOStream> openForWriting(IURI* uri, int creationMode, bool deleteOnClose) override;

 private:
  Entry entryOf(const std::string& path, bool folder) const;
  bool m_copiesItself;
};

// Real files and folders under "file" URIs, through the C++ file system library; it does
// not copy by itself, so copies go through the disk streams.
class CDiskFileSystem : public CTestFileSystemBase {
 public:
  CDiskFileSystem();

  P<vemo::IFileObjectCursor> getFolderCursor(const IURI* folder, const String& pattern) override;
  P<vemo::IFileObject> getFileObject(const IURI* uri) override;
  bool deleteFile(const IURI* uri, bool undoable) override;
  bool deleteFolder(const IURI* uri, bool undoable) override;
  bool deleteFolderTree(const IURI* uri, bool undoable) override;
  bool createFolder(const IURI* uri, bool failIfExists) override;
};

// Records the volume events it receives as "arrived <root>" or "removed <root>", with
// the source it was given.
class CRecordingListener : public vemo::CObject, public virtual vemo::IFileSystemVolumeListener {
 public:
  CRecordingListener(std::vector<std::string>* journal, const std::string& name);
  vemo::IFileSystem* lastSource = nullptr;
  void onVolumeArrived(vemo::IFileSystem* source, const IURI* root) override;
  void onVolumeRemoved(vemo::IFileSystem* source, const IURI* root) override;

 private:
  std::vector<std::string>* m_journal;
  std::string m_name;
};

// Answers each progress call from a list (true once the list is used up) and records
// the figures.
class CProgressRecorder : public vemo::CObject, public virtual vemo::ICopyProgressListener {
 public:
  explicit CProgressRecorder(std::vector<bool> answers = {});
  std::vector<std::pair<int64_t, int64_t>> calls;
  bool onProgress(int64_t bytesDone, int64_t bytesTotal) override;

 private:
  std::vector<bool> m_answers;
};

// A stream manager registration for the test's lifetime.
class RegisteredStreamFactory {
 public:
  explicit RegisteredStreamFactory(vemo::IStreamFactory* factory);
  ~RegisteredStreamFactory();
  RegisteredStreamFactory(const RegisteredStreamFactory&) = delete;
  RegisteredStreamFactory& operator=(const RegisteredStreamFactory&) = delete;

 private:
  P<vemo::IStreamFactory> m_factory;
};

std::string bytes(size_t count);

typedef std::vector<uint8_t> Bytes;
// A list of items with the given data bytes (each item's size field counts itself); no
// items give the empty list, not a list object holding no list.
P<vemo::win32::CItemIDList> listOf(const std::vector<Bytes>& items);
// Each item's size field and data bytes.
std::vector<std::pair<int, Bytes>> itemsOf(const vemo::win32::CItemIDList& list);

}  // namespace fstest

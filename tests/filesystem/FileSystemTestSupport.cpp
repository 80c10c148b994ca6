/*
 * Implements the fakes and helpers that the file system tests share. CTestFileSystemBase logs
 * operations in calls, counts listener requests and gives fixed answers; CMemoryFileSystem adds
 * files and folders held in memory, and CDiskFileSystem works on real files through
 * std::filesystem. Both describe what they find as Entry values and hand them out in a
 * CEntryCursor, which serves as a single file object or as a folder listing. In memory, a folder
 * path ends in "/" and a file path does not, and lookups, listings and deletions rely on that. The
 * remaining helpers turn library values into standard strings and record listener and progress
 * calls.
 */
#include "FileSystemTestSupport.h"

#include <system_error>

#include "vemo/CConstArray.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CStreamError.h"
#include "vemo/CURI.h"
#include "vemo/Cast.h"
#include "vemo/IConstArray.h"
#include "vemo/IPathes.h"
#include "vemo/IStreamManager.h"
#include "vemo/IString.h"

namespace fstest {

using namespace vemo;

// A null string becomes "<null>", so a failed comparison shows the difference from an empty one.
// The conversion result is kept in a local because the data pointer belongs to it.
std::string text(const String& s) {
  if (s.isNull()) return "<null>";
  String utf8 = String::toUTF8Z(s);
  return std::string(static_cast<const char*>(utf8.getData()), utf8.getByteLength());
}

std::string text(const IURI* uri) { return uri ? text(uri->toString()) : "<null>"; }

P<IURI> uri(const std::string& text) {
  return make<CURI>(String::fromUTF8(text.c_str(), int(text.size())));
}

// A null enumeration and an empty one both give an empty list, so a test that must tell them apart
// has to check the pointer itself.
std::vector<std::string> texts(IConstEnum* e) {
  std::vector<std::string> result;
  if (!e) return result;
  PC<IBase> element;
  while (e->hasNext()) {
    e->next(element);
    // Strings are taken as they are, other elements such as URIs through toString. The const_cast
    // just satisfies the String constructor; the text is only read.
    const IString* string = cast<IString>(element.get());
    result.push_back(string ? text(String(const_cast<IString*>(string)))
                            : text(element->toString()));
  }
  return result;
}

// The pattern repeats after 23 letters, "a" to "w", so index 23 is "a" again. As 23 shares no
// factor with a power of two, content shifted by such a block size differs from the original.
std::string bytes(size_t count) {
  std::string result(count, '\0');
  for (size_t i = 0; i < count; ++i) result[i] = char('a' + i % 23);
  return result;
}

// Builds an item list from raw payloads; itemsOf is the way back.
P<win32::CItemIDList> listOf(const std::vector<Bytes>& items) {
  P<win32::CItemIDList> list = make<win32::CItemIDList>();
  list->appendList(win32::CItemIDList());
  for (const Bytes& data : items) {
    // An item starts with its own size in two bytes, low byte first, and that size includes the
    // two bytes. Three data bytes give 5, stored as 05 00; 300 give 302, stored as 2E 01. A
    // payload can therefore have at most 65533 bytes.
    Bytes item(2 + data.size());
    item[0] = uint8_t((2 + data.size()) & 0xFF);
    item[1] = uint8_t((2 + data.size()) >> 8);
    std::copy(data.begin(), data.end(), item.begin() + 2);
    list->append(reinterpret_cast<const SHITEMID*>(item.data()));
  }
  return list;
}

// Returns the stored size next to the payload, so tests can check both; the payload is two bytes
// shorter than the size because the size field counts itself. The walk ends when there is no next
// item.
std::vector<std::pair<int, Bytes>> itemsOf(const win32::CItemIDList& list) {
  std::vector<std::pair<int, Bytes>> items;
  for (const SHITEMID* item = list.getFirstItem(); item;
       item = win32::CItemIDList::getNextItem(item)) {
    items.emplace_back(item->cb, Bytes(item->abID, item->abID + item->cb - 2));
  }
  return items;
}

namespace {

std::string pathOf(const IURI* uri) { return text(uri->getPath()); }

bool startsWith(const std::string& s, const std::string& prefix) {
  // compare clamps the length, so a string shorter than the prefix is simply unequal and nothing
  // is thrown.
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The direct child of folder that path lies in ("a/" for a folder, "x" for a file);
// empty when path is not below folder.
std::string childOf(const std::string& folder, const std::string& path) {
  // The folder must end in "/", or "/dir" would also match "/directory". For "/dir/", the path
  // "/dir/sub/x" gives "sub/", "/dir/a.txt" gives "a.txt", and "/dir/" itself gives an empty
  // string.
  if (!startsWith(path, folder) || path.size() == folder.size()) return "";
  std::string rest = path.substr(folder.size());
  size_t slash = rest.find('/');
  return slash == std::string::npos ? rest : rest.substr(0, slash + 1);
}

// Reads its first block and then fails, as a medium that goes away does.
class CFailingStream : public CMemoryIOStream {
 public:
  using CMemoryIOStream::CMemoryIOStream;
  int read(void* data, int length) override {
    // The counter is raised by the test itself: the first call sees 0 and reads normally, and
    // later calls throw.
    if (m_reads++ > 0) throw CStreamError(String("the medium went away"));
    return CMemoryIOStream::read(data, length);
  }

 private:
  int m_reads = 0;
};

P<IConstEnum> enumOf(const std::vector<P<IBase>>& items) {
  P<IConstArray> array;
  for (const P<IBase>& item : items) array->add(item.get());
  return array->getConstEnum();
}

}  // namespace

// ---- CEntryCursor ----

CEntryCursor::CEntryCursor(std::vector<Entry> entries, bool asObject)
    : m_entries(std::move(entries)), m_index(asObject ? 0 : -1) {}

// A single object starts at index 0 and can be read at once; a listing starts at -1 and needs
// next() first. Reading too early turns -1 into a huge index, for which at() throws
// std::out_of_range.
const Entry& CEntryCursor::current() const { return m_entries.at(size_t(m_index)); }
int CEntryCursor::getKind() { return current().folder ? kKindFolder : kKindFile; }
bool CEntryCursor::isFile() { return getKind() == kKindFile; }
bool CEntryCursor::isFolder() { return getKind() == kKindFolder; }
bool CEntryCursor::isContainer() { return current().folder; }
bool CEntryCursor::isFileSystemAncestor() { return current().folder; }
String CEntryCursor::getName() { return fstest::uri(current().uri)->getName(); }
uint64_t CEntryCursor::getSize() { return current().size; }
int64_t CEntryCursor::getLastAccessTime() { return current().lastAccess; }
int64_t CEntryCursor::getLastWriteTime() { return current().lastWrite; }
int64_t CEntryCursor::getCreationTime() { return current().creation; }
// Changes the cursor's own entry; the file system that produced it is not updated.
void CEntryCursor::setCreationTime(int64_t time) { m_entries.at(size_t(m_index)).creation = time; }
int CEntryCursor::getAttributes() { return 0; }
void CEntryCursor::setAttributes(int) {}
P<IURI> CEntryCursor::getURI() { return fstest::uri(current().uri); }
P<IURI> CEntryCursor::getIconURI(bool) { return nullptr; }
String CEntryCursor::getTypeDescription() { return String(null); }
// Moves to the next entry, or returns false and stays on the last one. With two entries the index
// goes from -1 to 0 to 1 and then stops; an empty listing stays at -1.
bool CEntryCursor::next() {
  if (m_index + 1 >= int(m_entries.size())) return false;
  ++m_index;
  return true;
}
P<IFileObjectCursor> CEntryCursor::getChildCursor() { return nullptr; }

// ---- CTestFileSystemBase ----

CTestFileSystemBase::CTestFileSystemBase(const std::string& scheme, const std::string& volumeId)
    : m_scheme(scheme), m_volumeId(volumeId) {}

// Tests compare these entries literally: the operation, a space and the URI, or the operation
// alone when the URI is null.
void CTestFileSystemBase::log(const std::string& operation, const IURI* uri) {
  calls.push_back(uri ? operation + " " + text(uri) : operation);
}

void CTestFileSystemBase::fireArrived(const IURI* root) {
  // Walks from the end, so that a listener removing itself shifts only entries that were already
  // visited.
  for (int i = listeners.count() - 1; i >= 0; --i) listeners.get(i)->onVolumeArrived(this, root);
}

void CTestFileSystemBase::fireRemoved(const IURI* root) {
  for (int i = listeners.count() - 1; i >= 0; --i) listeners.get(i)->onVolumeRemoved(this, root);
}

// Decides by the scheme alone and logs nothing, so a caller that is merely looking for a suitable
// file system leaves calls unchanged.
bool CTestFileSystemBase::supportsURI(const IURI* uri) {
  return uri->isScheme(String::fromUTF8(m_scheme.c_str()));
}

bool CTestFileSystemBase::ownsVolumeId(const String& id) { return text(id) == m_volumeId; }

// The log entry is what tests look at; the null result means that a caller must not use the
// volume.
P<IFileSystemVolume> CTestFileSystemBase::getVolumeForURI(const IURI* uri) {
  log("getVolumeForURI", uri);
  return nullptr;
}

P<IFileSystemVolume> CTestFileSystemBase::getVolume(const String& id) {
  calls.push_back("getVolume " + text(id));
  return nullptr;
}

P<IConstEnum> CTestFileSystemBase::getVolumeIds(const String&) {
  return enumOf({P<IBase>(String::fromUTF8(m_volumeId.c_str()).get())});
}

// The counter records requests while listeners holds the actual subscriptions, so tests can check
// either one.
void CTestFileSystemBase::addVolumeListener(IFileSystemVolumeListener* listener) {
  ++listenerAdds;
  listeners.add(listener);
}

void CTestFileSystemBase::addHeldVolumeListener(IFileSystemVolumeListener* listener) {
  ++listenerAdds;
  listeners.addHeld(listener);
}

void CTestFileSystemBase::removeVolumeListener(IFileSystemVolumeListener* listener) {
  // Counted before the removal and without checking whether the listener was there, so needless
  // requests show up too.
  ++listenerRemoves;
  listeners.remove(listener);
}

int64_t CTestFileSystemBase::getFreeSpace(const IURI* uri) {
  log("getFreeSpace", uri);
  // A fixed value that a test can recognise after it has passed through the manager.
  return 42;
}

P<IConstEnum> CTestFileSystemBase::getRootURIs() {
  return enumOf({P<IBase>(fstest::uri(m_scheme + ":/").get())});
}

P<IConstEnum> CTestFileSystemBase::getURIChain(const IURI* uri) {
  log("getURIChain", uri);
  // The chain has a single element, a clone, since the URI passed in is const.
  return enumOf({P<IBase>(uri->clone().get())});
}

P<IFileObjectCursor> CTestFileSystemBase::getShellFolderCursor(const IURI* folder) {
  log("getShellFolderCursor", folder);
  // An empty listing: its first next() returns false.
  return make<CEntryCursor>(std::vector<Entry>(), false);
}

bool CTestFileSystemBase::isNonFileURI(const IURI* uri) {
  log("isNonFileURI", uri);
  return true;
}

P<IURI> CTestFileSystemBase::getIconURI() { return fstest::uri(m_scheme + ":icon"); }

P<IBase> CTestFileSystemBase::getEmptyReference(const IBase*) { return nullptr; }

P<IFileInformation> CTestFileSystemBase::getFileInformation(const IURI* uri) {
  log("getFileInformation", uri);
  return nullptr;
}

// The base opens nothing, and the tryOpen methods pass this null on. CMemoryFileSystem defines its
// own versions of the two open methods.
P<CMemoryIOStream> CTestFileSystemBase::openForReading(IURI*) { return nullptr; }

P<CMemoryIOStream> CTestFileSystemBase::openForWriting(IURI*, int, bool) { return nullptr; }

// The nine tryOpen methods lead to just two functions, because one memory stream type serves all
// the requested interfaces. The plain int argument is ignored.
P<IInStream> CTestFileSystemBase::tryOpenInStream(IURI* uri, int) { return openForReading(uri); }
P<IResetableInStream> CTestFileSystemBase::tryOpenResetableInStream(IURI* uri, int) {
  return openForReading(uri);
}
P<ISeekableInStream> CTestFileSystemBase::tryOpenSeekableInStream(IURI* uri, int) {
  return openForReading(uri);
}
// The writing variants also pass on the creation mode and the delete flag, which decide what
// happens to the stored file.
P<IOutStream> CTestFileSystemBase::tryOpenOutStream(IURI* uri, int, int creationMode,
                                                    bool deleteOnClose) {
  return openForWriting(uri, creationMode, deleteOnClose);
}
P<IResetableOutStream> CTestFileSystemBase::tryOpenResetableOutStream(IURI* uri, int,
                                                                      int creationMode,
                                                                      bool deleteOnClose) {
  return openForWriting(uri, creationMode, deleteOnClose);
}
P<ISeekableOutStream> CTestFileSystemBase::tryOpenSeekableOutStream(IURI* uri, int,
                                                                    int creationMode,
                                                                    bool deleteOnClose) {
  return openForWriting(uri, creationMode, deleteOnClose);
}
P<IIOStream> CTestFileSystemBase::tryOpenIOStream(IURI* uri, int, int creationMode,
                                                  bool deleteOnClose) {
  return openForWriting(uri, creationMode, deleteOnClose);
}
P<IResetableIOStream> CTestFileSystemBase::tryOpenResetableIOStream(IURI* uri, int,
                                                                    int creationMode,
                                                                    bool deleteOnClose) {
  return openForWriting(uri, creationMode, deleteOnClose);
}
P<ISeekableIOStream> CTestFileSystemBase::tryOpenSeekableIOStream(IURI* uri, int, int creationMode,
                                                                  bool deleteOnClose) {
  return openForWriting(uri, creationMode, deleteOnClose);
}

// ---- CMemoryFileSystem ----

CMemoryFileSystem::CMemoryFileSystem(const std::string& scheme, const std::string& volumeId,
                                     bool copiesItself)
    : CTestFileSystemBase(scheme, volumeId), m_copiesItself(copiesItself) {
  // The root exists from the start, so an empty file system can already be listed.
  folders.insert("/");
}

// Replaces the content if the path exists and adds the missing parent folders: "/dir/a.txt" also
// creates "/" and "/dir/".
void CMemoryFileSystem::addFile(const std::string& path, const std::string& content) {
  files[path] = make<CMemoryBlock>(int(content.size()), content.data());
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) addFolder(path.substr(0, slash + 1));
}

// Inserts each prefix that ends in a slash: "/a/b/" adds "/", "/a/" and "/a/b/". Text after the
// last slash is ignored, so the path of a folder has to end in one. Existing folders are
// unaffected, as the container is a set.
void CMemoryFileSystem::addFolder(const std::string& path) {
  for (size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    folders.insert(path.substr(0, slash + 1));
  }
}

bool CMemoryFileSystem::hasFile(const std::string& path) const { return files.count(path) > 0; }

// An absent file gives "<missing>", an empty one an empty string.
std::string CMemoryFileSystem::content(const std::string& path) const {
  auto found = files.find(path);
  if (found == files.end()) return "<missing>";
  const IMemoryBlock* block = found->second.get();
  return std::string(reinterpret_cast<const char*>(block->getData()), size_t(block->getSize()));
}

// The set merges files and folders into one sorted list, so tests can compare it with a fixed
// expectation.
std::vector<std::string> CMemoryFileSystem::paths() const {
  std::set<std::string> all(folders.begin(), folders.end());
  for (const auto& file : files) all.insert(file.first);
  return std::vector<std::string>(all.begin(), all.end());
}

P<IURI> CMemoryFileSystem::uriOf(const std::string& path) const {
  return make<CURI>(String::fromUTF8(m_scheme.c_str()), String::fromUTF8(path.c_str()));
}

Entry CMemoryFileSystem::entryOf(const std::string& path, bool folder) const {
  // A path that is not a stored file makes at() throw, so callers check existence first. The times
  // come from the file system's own fields and are the same for all its entries.
  uint64_t size = folder ? 0 : uint64_t(files.at(path)->getSize());
  return Entry{text(uriOf(path)), folder, size, creationTime, lastAccessTime, lastWriteTime};
}

P<IFileObjectCursor> CMemoryFileSystem::getFolderCursor(const IURI* folder, const String&) {
  log("getFolderCursor", folder);
  std::string path = pathOf(folder);
  if (!folders.count(path)) throw CFileNotFoundError(folder);
  // Deeper paths shrink to their direct child, and the set drops repeats. With "/a.txt",
  // "/dir/b.txt" and "/dir/c.txt", listing "/" gives "/a.txt" and a single "/dir/".
  std::set<std::string> children;
  for (const std::string& p : paths()) {
    std::string child = childOf(path, p);
    if (!child.empty()) children.insert(path + child);
  }
  std::vector<Entry> entries;
  for (const std::string& child : children) {
    // childOf keeps the slash of a folder, so the last character tells the two kinds apart.
    entries.push_back(entryOf(child, child.back() == '/'));
  }
  return make<CEntryCursor>(entries, false);
}

P<IFileObject> CMemoryFileSystem::getFileObject(const IURI* uri) {
  log("getFileObject", uri);
  std::string path = pathOf(uri);
  std::vector<Entry> entry;
  // An exact file match is tried first, then an exact folder, and last a folder named without its
  // slash. The lookup was logged before this, so failed ones are visible to tests too.
  if (files.count(path)) {
    entry.push_back(entryOf(path, false));
  } else if (folders.count(path)) {
    entry.push_back(entryOf(path, true));
  } else if (folders.count(path + "/")) {
    // The entry gets the path with the slash: asking for "/dir" returns an object whose URI ends
    // in "/dir/".
    entry.push_back(entryOf(path + "/", true));
  } else {
    throw CFileNotFoundError(uri);
  }
  return make<CEntryCursor>(entry, true);
}

void CMemoryFileSystem::copyFile(const IURI* source, const IURI* destination, bool overwrite,
                                 ICopyProgressListener* progress) {
  // A fake set up without its own copy uses the inherited implementation and writes no log entry.
  if (!m_copiesItself) {
    CTestFileSystemBase::copyFile(source, destination, overwrite, progress);
    return;
  }
  calls.push_back("copyFile " + text(source) + " " + text(destination));
  addFile(pathOf(destination), content(pathOf(source)));
}

bool CMemoryFileSystem::deleteFile(const IURI* uri, bool undoable) {
  log("deleteFile", uri);
  // The undoable flag is recorded for the tests and has no influence on the deletion. The result
  // tells whether the file existed.
  deletions.emplace_back(text(uri), undoable);
  return files.erase(pathOf(uri)) > 0;
}

bool CMemoryFileSystem::deleteFolder(const IURI* uri, bool undoable) {
  log("deleteFolder", uri);
  deletions.emplace_back(text(uri), undoable);
  return folders.erase(pathOf(uri)) > 0;
}

bool CMemoryFileSystem::deleteFolderTree(const IURI* uri, bool undoable) {
  log("deleteFolderTree", uri);
  deletions.emplace_back(text(uri), undoable);
  std::string path = pathOf(uri);
  // Determined before the loops, because the second one removes the folder itself.
  bool found = folders.count(path) > 0;
  // erase returns the next valid iterator, so the loop advances either by it or by std::next,
  // never both. With "/dir/" as the prefix, "/dir/sub/x" goes and "/dir2/x" stays, thanks to the
  // final slash.
  for (auto it = files.begin(); it != files.end();) {
    it = startsWith(it->first, path) ? files.erase(it) : std::next(it);
  }
  for (auto it = folders.begin(); it != folders.end();) {
    it = startsWith(*it, path) ? folders.erase(it) : std::next(it);
  }
  return found;
}

// Creates missing parents as well and also reports success for a folder that already exists.
bool CMemoryFileSystem::createFolder(const IURI* uri, bool) {
  log("createFolder", uri);
  addFolder(pathOf(uri));
  return true;
}

P<CMemoryIOStream> CMemoryFileSystem::openForReading(IURI* uri) {
  // A foreign scheme gives null, whereas a missing file of the own scheme throws. The counter
  // between the two checks therefore includes failed opens of own URIs, but no foreign ones.
  if (!supportsURI(uri)) return nullptr;
  ++streamOpens;
  std::string path = pathOf(uri);
  if (!files.count(path)) throw CFileNotFoundError(uri);
  const IMemoryBlock* stored = files[path].get();
  // The reader gets a block of its own, built from the stored size and data, instead of the block
  // in files.
  P<IMemoryBlock> copy = make<CMemoryBlock>(stored->getSize(), stored->getData());
  // Paths listed in failingReads open normally and fail only from the second read on.
  if (failingReads.count(path)) return make<CFailingStream>(copy.get(), uri);
  return make<CMemoryIOStream>(copy.get(), uri);
}

P<CMemoryIOStream> CMemoryFileSystem::openForWriting(IURI* uri, int creationMode,
                                                     bool deleteOnClose) {
  if (!supportsURI(uri)) return nullptr;
  ++streamOpens;
  std::string path = pathOf(uri);
  // Starts with an empty block, which replaces the old content unless an existing file is to be
  // opened. The stream and files are given the same block.
  P<IMemoryBlock> block = make<CMemoryBlock>();
  if (creationMode == IStreamFactory::kOpenExisting) {
    if (!files.count(path)) throw CFileNotFoundError(uri);
    block = files[path];
  }
  // Checked before files is changed, so a refused creation leaves the existing file as it was.
  if (creationMode == IStreamFactory::kCreateNew && files.count(path)) {
    throw vemo::CError(String("The file exists."));
  }
  // A stream that deletes its file on close leaves nothing behind; the file goes at once.
  if (deleteOnClose) {
    files.erase(path);
  } else {
    files[path] = block;
  }
  return make<CMemoryIOStream>(block.get(), uri);
}

// ---- CDiskFileSystem ----

namespace {

// The wide string is kept in a local because the pointer refers to its data; the returned path has
// its own copy.
std::filesystem::path diskPath(const IURI* uri) {
  String path = String::toWCharZ(uriToWindowsPath(uri, false));
  return std::filesystem::path(static_cast<const wchar_t*>(path.getData()));
}

std::string diskURI(const std::filesystem::path& path, bool folder) {
  std::wstring text = path.wstring();
  // Folders get a final backslash so that their URIs end in a slash, as in the memory file system:
  // "C:\dir" becomes "C:\dir\". The empty check comes first because back() on an empty string is
  // undefined.
  if (folder && (text.empty() || text.back() != L'\\')) text += L'\\';
  return fstest::text(windowsPathToURI(String::fromWChar(text.c_str())).get());
}

Entry diskEntry(const std::filesystem::path& path) {
  // The overloads with an error code do not throw for an unreadable path. The three times are set
  // to 0, so disk entries are no use for testing times.
  std::error_code error;
  bool folder = std::filesystem::is_directory(path, error);
  uint64_t size = folder ? 0 : uint64_t(std::filesystem::file_size(path, error));
  return Entry{diskURI(path, folder), folder, size, 0, 0, 0};
}

}  // namespace

CDiskFileSystem::CDiskFileSystem() : CTestFileSystemBase("file", "disk:test") {}

P<IFileObjectCursor> CDiskFileSystem::getFolderCursor(const IURI* folder, const String&) {
  log("getFolderCursor", folder);
  std::vector<Entry> entries;
  // The order of the entries is whatever the directory iterator delivers, unlike the sorted
  // listing in memory; tests should not depend on it.
  for (const auto& item : std::filesystem::directory_iterator(diskPath(folder))) {
    entries.push_back(diskEntry(item.path()));
  }
  return make<CEntryCursor>(entries, false);
}

P<IFileObject> CDiskFileSystem::getFileObject(const IURI* uri) {
  log("getFileObject", uri);
  std::filesystem::path path = diskPath(uri);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) throw CFileNotFoundError(uri);
  return make<CEntryCursor>(std::vector<Entry>{diskEntry(path)}, true);
}

bool CDiskFileSystem::deleteFile(const IURI* uri, bool undoable) {
  log("deleteFile", uri);
  deletions.emplace_back(text(uri), undoable);
  std::error_code error;
  // remove takes a file or an empty folder; a folder with content stays and gives false. The
  // attempt has been recorded by then, whatever its outcome.
  return std::filesystem::remove(diskPath(uri), error);
}

bool CDiskFileSystem::deleteFolder(const IURI* uri, bool undoable) {
  // std::filesystem::remove handles empty folders too, so the call is shared. The log entry
  // therefore reads "deleteFile" for folders as well.
  return deleteFile(uri, undoable);
}

bool CDiskFileSystem::deleteFolderTree(const IURI* uri, bool undoable) {
  log("deleteFolderTree", uri);
  deletions.emplace_back(text(uri), undoable);
  std::error_code error;
  // remove_all returns the number of items removed; a path that does not exist gives 0 and so
  // false.
  return std::filesystem::remove_all(diskPath(uri), error) > 0;
}

bool CDiskFileSystem::createFolder(const IURI* uri, bool) {
  log("createFolder", uri);
  std::error_code error;
  std::filesystem::create_directories(diskPath(uri), error);
  // Success is judged by the error code, because create_directories also returns false when the
  // folder is already there, which is no failure here.
  return !error;
}

// ---- Listeners ----

CRecordingListener::CRecordingListener(std::vector<std::string>* journal, const std::string& name)
    : m_journal(journal), m_name(name) {}

// Keeps the latest source for identity checks and adds a line such as "first arrived fake:/E/".
// Several listeners can share a journal, so it also shows their order.
void CRecordingListener::onVolumeArrived(IFileSystem* source, const IURI* root) {
  lastSource = source;
  m_journal->push_back(m_name + " arrived " + text(root));
}

void CRecordingListener::onVolumeRemoved(IFileSystem* source, const IURI* root) {
  lastSource = source;
  m_journal->push_back(m_name + " removed " + text(root));
}

CProgressRecorder::CProgressRecorder(std::vector<bool> answers) : m_answers(std::move(answers)) {}

// The n-th call gets the n-th prepared answer, and calls beyond the list get true. With the
// answers true and false, the third call returns true. The call is recorded first, so the size is
// at least 1 and the index cannot fall below 0.
bool CProgressRecorder::onProgress(int64_t bytesDone, int64_t bytesTotal) {
  calls.emplace_back(bytesDone, bytesTotal);
  return calls.size() > m_answers.size() ? true : m_answers[calls.size() - 1];
}

// Ties a registration to a scope: the constructor registers the factory and the destructor removes
// it, even when a test leaves early. Without that, the factory would stay in the stream manager
// for later tests.
RegisteredStreamFactory::RegisteredStreamFactory(IStreamFactory* factory) : m_factory(factory) {
  getStreamManager()->registerFactory(factory);
}

RegisteredStreamFactory::~RegisteredStreamFactory() {
  getStreamManager()->unregisterFactory(m_factory);
}

}  // namespace fstest

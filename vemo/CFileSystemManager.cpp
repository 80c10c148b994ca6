#include "vemo/CFileSystemManager.h"

#include <string>
#include <utility>
#include <vector>

#include "vemo/CConstArray.h"
#include "vemo/CError.h"
#include "vemo/CException.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CFileError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CFileTimes.h"
#include "vemo/CInt.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CInvalidVolumeIDError.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CMoveLeftoverError.h"
#include "vemo/CURI.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/Cast.h"
#include "vemo/DeviceNames.h"
#include "vemo/FileIdentity.h"
#include "vemo/FileReplacement.h"
#include "vemo/IConstArray.h"
#include "vemo/IFileInformation.h"
#include "vemo/IFileSystemVolume.h"
#include "vemo/IMutexFactory.h"
#include "vemo/IPathes.h"
#include "vemo/ISeekableIOStream.h"
#include "vemo/IStreamManager.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/Mutex.h"
#include "vemo/StreamCopyBuffer.h"
#include "vemo/WideText.h"
#include "vemo/win32/CFileSystem.h"
#include "vemo/win32/FullPath.h"

namespace vemo {

const char CFileSystemManager::kCopyFileExistsKey[] =
    "vemo.CFileSystemManager.CopyFile.Error.FileExists";
const char CFileSystemManager::kCopyFileExistsText[] =
    "Error copying file '%SRC%' to '%DEST%'. The file already exists.";
const char CFileSystemManager::kMoveFolderExistsKey[] =
    "vemo.CFileSystemManager.MoveFolderFailed.FolderExists";
const char CFileSystemManager::kMoveFolderExistsText[] =
    "Error moving folder '%SRC%' to '%DEST%'. The folder already exists.";
const char CFileSystemManager::kMoveFolderCreateKey[] =
    "vemo.CFileSystemManager.MoveFolderFailed.CreateFolder";
const char CFileSystemManager::kMoveFolderCreateText[] =
    "Error moving folder '%SRC%' to '%DEST%'. Could not create the folder.";
const char CFileSystemManager::kMoveFolderFailedKey[] = "vemo.CFileSystemManager.MoveFolderFailed";
const char CFileSystemManager::kMoveFolderFailedText[] = "Error moving folder '%SRC%' to '%DEST%'.";
const char CFileSystemManager::kMoveFolderKeptKey[] =
    "vemo.CFileSystemManager.MoveFolderFailed.OldDestinationKept";
const char CFileSystemManager::kMoveFolderKeptText[] =
    "Error moving folder '%SRC%' to '%DEST%'. The old folder could not be put back and is kept "
    "as '%KEPT%'.";
const char CFileSystemManager::kMoveFolderLeftoverKey[] =
    "vemo.CFileSystemManager.MoveFolder.OldDestinationLeft";
const char CFileSystemManager::kMoveFolderLeftoverText[] =
    "The folder '%SRC%' was moved to '%DEST%', but the old folder there could not be deleted "
    "completely: what is left of it is in '%KEPT%'.";

namespace {

// The file system array grows ten entries at a time.
const int kFileSystemArrayGrowth = 10;
// Names tried for the staging file of a replaced file before giving up.
const int kStagingNameAttempts = 100;
// Paths of this length or shorter ("/", "/C:/") are roots, never made by a copy.
const int kShortestRemovablePath = 4;
// Microseconds of the file objects per millisecond of IFileTimes.
const int64_t kMicrosecondsPerMillisecond = 1000;

[[noreturn]] void throwMessage(const char* key, const char* defaultText, const IURI* source,
                               const IURI* destination) {
  String text = localize(String(key), String(defaultText))
                    .replace(String("%SRC%"), source->toString())
                    .replace(String("%DEST%"), destination->toString());
  throw CFileError(text);
}

bool isEmptyOrFolder(const IURI* uri) { return !uri || uri->isEmpty() || uri->isFolder(); }

bool isFolderURI(const IURI* uri) { return uri && !uri->isEmpty() && uri->isFolder(); }

String orEmpty(const String& text) { return text.isNull() ? String("") : text; }

// The host that counts: "localhost" in a "file" URI names this machine, as no host does.
String hostOf(const IURI* uri) {
  return uri->isScheme(String("file")) ? shareHostOf(uri) : orEmpty(uri->getHost());
}

// Scheme, host and port agree; case is ignored.
bool sameAuthority(const IURI* a, const IURI* b) {
  return orEmpty(a->getScheme()).equalsIgnoreCase(orEmpty(b->getScheme())) &&
         hostOf(a).equalsIgnoreCase(hostOf(b)) && a->getPort() == b->getPort();
}

// A name as Windows reads it: trailing dots and spaces are dropped ("src." and "src "
// name "src"); the dot segments stay for the segment removal.
std::wstring windowsName(std::wstring name) {
  if (name == L"." || name == L"..") return name;
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
  return name;
}

// The decoded path without "." and ".." segments, with every name as Windows reads it and
// doubled separators as one.
String comparablePath(const IURI* uri) {
  const std::wstring path = toWideText(CURI::removeDotSegments(orEmpty(uri->getPath())));
  std::wstring result;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(L'/', start);
    result += windowsName(path.substr(start, end == std::wstring::npos ? end : end - start));
    if (end == std::wstring::npos) break;
    if (result.empty() || result.back() != L'/') result += L'/';
    start = end + 1;
  }
  return CURI::removeDotSegments(fromWideText(result));
}

// A folder URI whose last name ends in dots or spaces ("src /", "src../") names, for
// Windows, the folder without them when it is tested or deleted, but nothing when it is
// listed ("src \*"): a move would copy an empty tree and delete the folder. The move
// takes the name of a "file" URI as Windows reads it.
P<IURI> withLastNameAsWindowsReadsIt(const IURI* folder) {
  std::wstring path = toWideText(orEmpty(folder->getPath()));
  if (!folder->isScheme(String("file")) || path.size() < 2 || path.back() != L'/')
    return folder->clone();
  const size_t end = path.size() - 1;
  const size_t start = path.rfind(L'/', end - 1) + 1;
  const std::wstring name = path.substr(start, end - start);
  const std::wstring read = windowsName(name);
  if (read == name || read.empty()) return folder->clone();
  path.replace(start, name.size(), read);
  return make<CURI>(folder->getScheme(), fromWideText(path), folder->getHost(),
                    folder->getPortText(), folder->getUserInfo(), folder->getQuery(),
                    folder->getFragment());
}

// Whether a folder URI whose last name ends in dots or spaces, taken as Windows reads it
// (read), also names a folder of its very name ("two " beside "two"). Where both are
// there, Windows lists the one and tests and deletes the other by it, so that a move
// would mix the two.
bool isReadApartFromSpelled(const IURI* given, const IURI* read) {
  return !given->equals(*read) && isThereAsSpelled(given);
}

[[noreturn]] void throwFolderOfTwoReadings(const IURI* given, const IURI* read) {
  const std::wstring whole = win32::fullPathOf(toWideText(uriToWindowsPath(read, false)));
  throw CFileAccessDeniedError(String(kMoveFolderAction) + ": Windows reads the name as '" +
                                   fromWideText(whole) + "', another item.",
                               given);
}

// The path of inner starts with the path of outer, with case folded as the file system
// folds it.
bool pathStartsWith(const IURI* inner, const IURI* outer) {
  return startsWithFileName(comparablePath(inner), comparablePath(outer));
}

// The paths singleton also knows the spellings Windows takes for one path, such as an
// escaped backslash for a separator.
bool pathesSeeWithin(const IURI* uri, const IURI* container) {
  return getPathes()->isURIWithin(uri, container);
}

bool bothOnDisk(const IURI* a, const IURI* b) {
  return isExistingDiskItem(a) && isExistingDiskItem(b);
}

// Items that both exist are told apart by their identity on disk, which knows every
// spelling Windows reads as the same item (another drive that maps the folder, a link, a
// hard link) and keeps apart the names it does not fold together. For an item that is
// not there yet the spelling decides.
bool sameFile(const IURI* a, const IURI* b) {
  if (bothOnDisk(a, b)) return isSameDiskItem(a, b);
  return (sameAuthority(a, b) && pathStartsWith(a, b) && pathStartsWith(b, a)) ||
         pathesSeeWithin(a, b) || pathesSeeWithin(b, a);
}

// Both are folder URIs (paths ending in "/"), so a prefix is a whole ancestor. On disk,
// either folder or an existing folder above it may be the other one.
bool foldersOverlap(const IURI* a, const IURI* b) {
  const bool onDisk = isDiskItemWithin(a, b) || isDiskItemWithin(b, a);
  if (onDisk || bothOnDisk(a, b)) return onDisk;
  return (sameAuthority(a, b) && (pathStartsWith(a, b) || pathStartsWith(b, a))) ||
         pathesSeeWithin(a, b) || pathesSeeWithin(b, a);
}

// The checks every file copy and move makes before it touches anything: a name Windows
// takes for a device would reach the device, already when the identity of the file is
// asked, one it reads as another file's would reach that file, and a copy of a file onto
// itself would truncate the only copy there is.
void requireDistinctFileURIs(const IURI* source, const IURI* destination, const char* method,
                             const char* action) {
  if (isEmptyOrFolder(source) || isEmptyOrFolder(destination)) throw CInvalidArgError();
  refuseMisreadFile(source, action);
  refuseMisreadFile(destination, action);
  if (sameFile(source, destination)) {
    throw CInvalidArgError(String("destination (the source itself)"), String(method));
  }
}

// A folder moved onto itself, into one of its own sub-folders or onto one of its
// ancestors would delete or endlessly copy the tree it is reading.
void requireSeparateFolderURIs(const IURI* source, const IURI* destination) {
  if (!isFolderURI(source) || !isFolderURI(destination)) throw CInvalidArgError();
  if (foldersOverlap(source, destination)) {
    throw CInvalidArgError(String("destination (the source folder, inside it or around it)"),
                           String("IFileSystemManager::moveFolder"));
  }
}

// The stream manager takes writable URIs; it keeps no reference to them.
P<IURI> writableCopy(const IURI* uri) { return uri->clone(); }

// Passes a copy's reports on and remembers whether the listener ended the copy: a file
// system's copy ends quietly when it is cancelled, and the old destination it leaves
// must not pass for the new one.
class CCancelWatch : public CObject, public ICopyProgressListener {
 public:
  explicit CCancelWatch(ICopyProgressListener* listener) : m_listener(listener) {}
  bool onProgress(int64_t bytesDone, int64_t bytesTotal) override {
    if (m_listener->onProgress(bytesDone, bytesTotal)) return true;
    m_cancelled = true;
    return false;
  }
  bool cancelled() const { return m_cancelled; }

 private:
  P<ICopyProgressListener> m_listener;
  bool m_cancelled = false;
};

}  // namespace

CFileSystemManager::CFileSystemManager() : m_fileSystems(kFileSystemArrayGrowth) {
  createMutex(m_mutex);
}

CFileSystemManager::~CFileSystemManager() {
  m_fileSystems.reset();
  m_mutex.reset();
}

// ---- Dispatch ----

P<IFileSystem> CFileSystemManager::fileSystemAt(int index) {
  return P<IFileSystem>(cast<IFileSystem>(m_fileSystems->get(index)));
}

P<IFileSystem> CFileSystemManager::handlerOf(const IURI* uri, Order order) {
  const int count = m_fileSystems->getCount();
  for (int step = 0; step < count; ++step) {
    int index = order == Order::kLastRegisteredFirst ? count - 1 - step : step;
    P<IFileSystem> fileSystem = fileSystemAt(index);
    if (fileSystem && fileSystem->supportsURI(uri)) return fileSystem;
  }
  return nullptr;
}

P<IFileSystem> CFileSystemManager::requireHandler(const IURI* uri, Order order) {
  P<IFileSystem> fileSystem = handlerOf(uri, order);
  if (!fileSystem) throw CURITypeNotSupportedError(uri);
  return fileSystem;
}

template <class R, class... Params, class... Args>
R CFileSystemManager::dispatch(Order order, const IURI* uri, R (IFileSystem::*operation)(Params...),
                               Args... args) {
  MutexLock lock(m_mutex);
  P<IFileSystem> fileSystem = requireHandler(uri, order);
  return (fileSystem.get()->*operation)(args...);
}

bool CFileSystemManager::dispatchDelete(bool (IFileSystem::*operation)(const IURI*, bool),
                                        const IURI* uri, bool undoable) {
  MutexLock lock(m_mutex);
  P<IFileSystem> fileSystem = handlerOf(uri, Order::kFirstRegisteredFirst);
  return fileSystem ? (fileSystem.get()->*operation)(uri, undoable) : false;
}

template <class Call>
void CFileSystemManager::forEachFileSystemLastFirst(Call call) {
  for (int index = m_fileSystems->getCount() - 1; index >= 0; --index) {
    P<IFileSystem> fileSystem = fileSystemAt(index);
    if (fileSystem) call(fileSystem.get());
  }
}

bool CFileSystemManager::supportsURI(const IURI* uri) {
  MutexLock lock(m_mutex);
  return handlerOf(uri, Order::kLastRegisteredFirst) != nullptr;
}

bool CFileSystemManager::ownsVolumeId(const String& id) {
  MutexLock lock(m_mutex);
  for (int index = m_fileSystems->getCount() - 1; index >= 0; --index) {
    P<IFileSystem> fileSystem = fileSystemAt(index);
    if (fileSystem && fileSystem->ownsVolumeId(id)) return true;
  }
  return false;
}

P<IFileSystemVolume> CFileSystemManager::getVolumeForURI(const IURI* uri) {
  return dispatch(Order::kLastRegisteredFirst, uri, &IFileSystem::getVolumeForURI, uri);
}

P<IFileSystemVolume> CFileSystemManager::getVolume(const String& id) {
  MutexLock lock(m_mutex);
  for (int index = m_fileSystems->getCount() - 1; index >= 0; --index) {
    P<IFileSystem> fileSystem = fileSystemAt(index);
    if (fileSystem && fileSystem->ownsVolumeId(id)) return fileSystem->getVolume(id);
  }
  throw CInvalidVolumeIDError(id);
}

template <class Call>
P<IConstEnum> CFileSystemManager::joinedFromAll(Call call) {
  MutexLock lock(m_mutex);
  P<IConstArray> all;
  const int count = m_fileSystems->getCount();
  for (int index = 0; index < count; ++index) {
    P<IFileSystem> fileSystem = fileSystemAt(index);
    P<IConstEnum> items = fileSystem ? call(fileSystem.get()) : nullptr;
    if (items) all->addAll(items);
  }
  return all->getConstEnum();
}

P<IConstEnum> CFileSystemManager::getVolumeIds(const String& scheme) {
  return joinedFromAll([&scheme](IFileSystem* fs) { return fs->getVolumeIds(scheme); });
}

int64_t CFileSystemManager::getFreeSpace(const IURI* uri) {
  return dispatch(Order::kLastRegisteredFirst, uri, &IFileSystem::getFreeSpace, uri);
}

P<IConstEnum> CFileSystemManager::getRootURIs() {
  return joinedFromAll([](IFileSystem* fs) { return fs->getRootURIs(); });
}

P<IConstEnum> CFileSystemManager::getURIChain(const IURI* uri) {
  return dispatch(Order::kLastRegisteredFirst, uri, &IFileSystem::getURIChain, uri);
}

P<IFileObjectCursor> CFileSystemManager::getFolderCursor(const IURI* folder,
                                                         const String& pattern) {
  return dispatch(Order::kLastRegisteredFirst, folder, &IFileSystem::getFolderCursor, folder,
                  pattern);
}

P<IFileObjectCursor> CFileSystemManager::getShellFolderCursor(const IURI* folder) {
  return dispatch(Order::kLastRegisteredFirst, folder, &IFileSystem::getShellFolderCursor, folder);
}

bool CFileSystemManager::isNonFileURI(const IURI* uri) {
  return dispatch(Order::kFirstRegisteredFirst, uri, &IFileSystem::isNonFileURI, uri);
}

P<IFileObject> CFileSystemManager::getFileObject(const IURI* uri) {
  return dispatch(Order::kLastRegisteredFirst, uri, &IFileSystem::getFileObject, uri);
}

P<IURI> CFileSystemManager::getIconURI() { return nullptr; }

P<IBase> CFileSystemManager::getEmptyReference(const IBase*) { return nullptr; }

P<IFileInformation> CFileSystemManager::getFileInformation(const IURI* uri) {
  return dispatch(Order::kFirstRegisteredFirst, uri, &IFileSystem::getFileInformation, uri);
}

bool CFileSystemManager::deleteFile(const IURI* uri, bool undoable) {
  return dispatchDelete(&IFileSystem::deleteFile, uri, undoable);
}

bool CFileSystemManager::deleteFolder(const IURI* uri, bool undoable) {
  return dispatchDelete(&IFileSystem::deleteFolder, uri, undoable);
}

bool CFileSystemManager::deleteFolderTree(const IURI* uri, bool undoable) {
  return dispatchDelete(&IFileSystem::deleteFolderTree, uri, undoable);
}

bool CFileSystemManager::createFolder(const IURI* uri, bool failIfExists) {
  return dispatch(Order::kFirstRegisteredFirst, uri, &IFileSystem::createFolder, uri, failIfExists);
}

// ---- Registration and listener relay ----

void CFileSystemManager::registerFileSystem(IFileSystem* fileSystem) {
  MutexLock lock(m_mutex);
  m_fileSystems->add(fileSystem);
  if (m_listeners.count() > 0) fileSystem->addVolumeListener(this);
}

void CFileSystemManager::unregisterFileSystem(IFileSystem* fileSystem) {
  MutexLock lock(m_mutex);
  // Held across the removal, which may drop the array's last reference.
  P<IFileSystem> held(fileSystem);
  if (m_fileSystems->remove(fileSystem)) fileSystem->removeVolumeListener(this);
}

void CFileSystemManager::addVolumeListener(IFileSystemVolumeListener* listener) {
  MutexLock lock(m_mutex);
  m_listeners.add(listener);
  subscribeOnFirstListener();
}

void CFileSystemManager::addHeldVolumeListener(IFileSystemVolumeListener* listener) {
  MutexLock lock(m_mutex);
  m_listeners.addHeld(listener);
  subscribeOnFirstListener();
}

void CFileSystemManager::subscribeOnFirstListener() {
  if (m_listeners.count() != 1) return;
  forEachFileSystemLastFirst([this](IFileSystem* fs) { fs->addVolumeListener(this); });
}

void CFileSystemManager::removeVolumeListener(IFileSystemVolumeListener* listener) {
  MutexLock lock(m_mutex);
  m_listeners.remove(listener);
  if (m_listeners.count() == 0) {
    forEachFileSystemLastFirst([this](IFileSystem* fs) { fs->removeVolumeListener(this); });
  }
}

template <class Call>
void CFileSystemManager::relay(Call call) {
  MutexLock lock(m_mutex);
  for (int index = m_listeners.count() - 1; index >= 0; --index) {
    // A listener may remove entries while it runs.
    if (index >= m_listeners.count()) continue;
    P<IFileSystemVolumeListener> listener = m_listeners.get(index);
    if (listener) call(listener.get());
  }
}

void CFileSystemManager::onVolumeArrived(IFileSystem*, const IURI* root) {
  IFileSystem* self = this;
  relay([self, root](IFileSystemVolumeListener* l) { l->onVolumeArrived(self, root); });
}

void CFileSystemManager::onVolumeRemoved(IFileSystem*, const IURI* root) {
  IFileSystem* self = this;
  relay([self, root](IFileSystemVolumeListener* l) { l->onVolumeRemoved(self, root); });
}

// ---- Composite queries ----

P<IFileObject> CFileSystemManager::tryGetFileObject(const IURI* uri) {
  try {
    return getFileObject(uri);
  } catch (const CError&) {
    return nullptr;
  }
}

bool CFileSystemManager::fileExists(const IURI* uri) {
  if (isEmptyOrFolder(uri)) return false;
  P<IFileObject> object = tryGetFileObject(uri);
  return object && object->isFile();
}

bool CFileSystemManager::folderExists(const IURI* uri) {
  if (!isFolderURI(uri)) return false;
  P<IFileObject> object = tryGetFileObject(uri);
  return object && object->isFolder();
}

int64_t CFileSystemManager::getFileSize(const IURI* uri) {
  if (isEmptyOrFolder(uri)) throw CFileNotFoundError(uri);
  P<IFileObject> object = tryGetFileObject(uri);
  if (!object || object->isFolder()) throw CFileNotFoundError(uri);
  return static_cast<int64_t>(object->getSize());
}

P<IFileTimes> CFileSystemManager::getFileTimes(const IURI* uri) {
  if (isEmptyOrFolder(uri)) throw CFileNotFoundError(uri);
  P<IFileObject> object = tryGetFileObject(uri);
  if (!object) throw CFileNotFoundError(uri);
  return make<CFileTimes>(object->getCreationTime() / kMicrosecondsPerMillisecond,
                          object->getLastAccessTime() / kMicrosecondsPerMillisecond,
                          object->getLastWriteTime() / kMicrosecondsPerMillisecond);
}

// ---- Copying ----

void CFileSystemManager::copyFile(const IURI* source, const IURI* destination, bool overwrite,
                                  ICopyProgressListener* progress) {
  copyFileReportingCompletion(source, destination, overwrite, progress);
}

bool CFileSystemManager::copyFileReportingCompletion(const IURI* source, const IURI* destination,
                                                     bool overwrite,
                                                     ICopyProgressListener* progress) {
  requireDistinctFileURIs(source, destination, "IFileSystem::copyFile", kCopyFileAction);
  MutexLock lock(m_mutex);
  P<IFileSystem> fileSystem = handlerOf(destination, Order::kLastRegisteredFirst);
  if (fileSystem) {
    try {
      P<CCancelWatch> watch = progress ? make<CCancelWatch>(progress) : nullptr;
      fileSystem->copyFile(source, destination, overwrite, watch);
      return !(watch && watch->cancelled());
    } catch (const CMethodNotImplementedError&) {
      // That file system does not copy by itself: the bytes go through streams.
    }
  }
  return copyThroughStreams(source, destination, overwrite, progress);
}

// The manager's existence test knows only destinations a file system handles; for the
// others a stream that opens for reading shows that the file is there.
bool CFileSystemManager::destinationExists(const IURI* destination) {
  if (fileExists(destination)) return true;
  try {
    P<IURI> uri = writableCopy(destination);
    P<IInStream> probe = getStreamManager()->tryOpenInStream(uri, IStreamFactory::kShareReadWrite);
    if (!probe) return false;
    probe->close();
    return true;
  } catch (const CException&) {
    return false;
  }
}

bool CFileSystemManager::copyThroughStreams(const IURI* source, const IURI* destination,
                                            bool overwrite, ICopyProgressListener* progress) {
  const bool exists = destinationExists(destination);
  if (exists && !overwrite) {
    throwMessage(kCopyFileExistsKey, kCopyFileExistsText, source, destination);
  }
  // The source opens first, so a source that cannot be read leaves the destination alone.
  P<IURI> sourceURI = writableCopy(source);
  P<IInStream> input = openInStream(sourceURI, IStreamFactory::kShareRead);
  bool complete = exists ? replaceFile(input, destination, progress)
                         : copyIntoFile(input, destination, progress);
  input->close();
  return complete;
}

// Writes the destination anew from the input; a failed or cancelled copy removes what it
// wrote.
bool CFileSystemManager::copyIntoFile(IInStream* input, const IURI* destination,
                                      ICopyProgressListener* progress) {
  P<IURI> uri = writableCopy(destination);
  P<IOutStream> output =
      openOutStream(uri, IStreamFactory::kShareNone, IStreamFactory::kCreateAlways, false);
  bool complete = false;
  try {
    complete = copyStream(input, output, progress, kCopyBlockSize);
    output->close();
  } catch (const CException&) {
    output->close();
    discardPartialFile(destination);
    throw;
  }
  if (!complete) discardPartialFile(destination);
  return complete;
}

// The new content is first copied whole into a staging file beside the destination, so
// a source that fails or a cancelled copy leaves the old file as it was. A file on disk
// is then replaced by renaming the staging file to its name, in one step, which leaves
// the old file whole when it fails. A destination served by streams alone has no rename:
// it is rewritten from the complete staging file, which is deleted when it is closed.
bool CFileSystemManager::replaceFile(IInStream* input, const IURI* destination,
                                     ICopyProgressListener* progress) {
  if (destination->isScheme(String("file"))) return replaceDiskFile(input, destination, progress);
  P<ISeekableIOStream> staging = openStagingFile(destination);
  if (!copyStream(input, castOrThrow<IOutStream>(staging), progress, kCopyBlockSize)) {
    return false;
  }
  staging->seek(0);
  return copyIntoFile(staging, destination, nullptr);
}

bool CFileSystemManager::replaceDiskFile(IInStream* input, const IURI* destination,
                                         ICopyProgressListener* progress) {
  P<IURI> target = destination->clone();
  P<IURI> staging = createReplacementFile(target);
  try {
    P<IOutStream> output =
        openOutStream(staging, IStreamFactory::kShareNone, IStreamFactory::kCreateAlways, false);
    const bool complete = copyStream(input, output, progress, kCopyBlockSize);
    output->close();
    if (!complete) {
      discardFile(staging);
      return false;
    }
    replaceFileWith(target, staging);
  } catch (const CException&) {
    discardFile(staging);
    throw;
  }
  return true;
}

// A file beside the destination under a name that was free: it is made anew, never
// opened over a file that is there, so the only file it deletes is its own. A taken name
// gives way to the next, numbered one.
P<ISeekableIOStream> CFileSystemManager::openStagingFile(const IURI* destination) {
  for (int attempt = 1;; ++attempt) {
    // "~" in front keeps a name with ":" from reading as a scheme.
    String name = String("~") + destination->getFileName();
    if (attempt > 1) name = name + "." + CInt::toString(attempt);
    CURI stagedName(String(null), name + ".partial");
    P<CURI> staged = make<CURI>(*destination, stagedName);
    try {
      return getStreamManager()->openSeekableIOStream(staged, IStreamFactory::kShareNone,
                                                      IStreamFactory::kCreateNew, true);
    } catch (const CException&) {
      if (attempt >= kStagingNameAttempts || !destinationExists(staged)) throw;
    }
  }
}

// Removes what a failed or cancelled copy left behind: through the file system that
// handles the URI, else by opening it to be deleted on close. A failure here must not
// hide the error that made the copy fail.
void CFileSystemManager::discardPartialFile(const IURI* uri) {
  try {
    if (deleteFile(uri, false)) return;
    P<IURI> writable = writableCopy(uri);
    P<IOutStream> doomed = getStreamManager()->tryOpenOutStream(
        writable, IStreamFactory::kShareReadWrite, IStreamFactory::kOpenExisting, true);
    if (doomed) doomed->close();
  } catch (const CException&) {
  }
}

bool CFileSystemManager::copyStream(IInStream* input, IOutStream* output,
                                    ICopyProgressListener* progress, int blockSize) {
  if (blockSize < 1) blockSize = kCopyBlockSize;
  StreamCopyBuffer buffer(nullptr, blockSize);
  P<ICopyProgressListener> heldProgress(progress);
  const int64_t total = input->getSize();
  if (input->isEOF()) return true;
  for (;;) {
    int count = input->read(buffer.get(), blockSize);
    if (progress && !progress->onProgress(input->getPosition(), total)) return false;
    if (count > 0) output->write(buffer.get(), count);
    // A read of nothing is the end of the data even when the size said otherwise.
    if (count <= 0 || input->isEOF()) return true;
  }
}

// ---- Moving ----

bool CFileSystemManager::moveFileWithProgress(const IURI* source, const IURI* destination,
                                              bool overwrite, ICopyProgressListener* progress) {
  requireDistinctFileURIs(source, destination, "IFileSystemManager::moveFileWithProgress",
                          kMoveFileAction);
  // A cancelled copy keeps the source, also when an older destination file is still there.
  if (!copyFileReportingCompletion(source, destination, overwrite, progress)) return false;
  if (!fileExists(destination)) return false;
  return deleteFile(source, true);
}

bool CFileSystemManager::moveFile(const IURI* source, const IURI* destination, bool overwrite) {
  return moveFileWithProgress(source, destination, overwrite, nullptr);
}

bool CFileSystemManager::moveFolder(const IURI* givenSource, const IURI* givenDestination,
                                    bool overwrite) {
  requireSeparateFolderURIs(givenSource, givenDestination);
  // Where a folder of the very name is there, the one Windows reads would move, or be
  // replaced, instead.
  refuseMisreadFile(givenSource, kMoveFolderAction);
  refuseMisreadFile(givenDestination, kMoveFolderAction);
  const P<IURI> source = withLastNameAsWindowsReadsIt(givenSource);
  const P<IURI> destination = withLastNameAsWindowsReadsIt(givenDestination);
  // A folder that is not there, or that no file system serves, has nothing to move; the
  // copy would first replace an existing destination by an empty folder.
  if (!supportsURI(source)) throw CURITypeNotSupportedError(source);
  for (const auto& [given, read] : {std::make_pair(givenSource, source.get()),
                                    std::make_pair(givenDestination, destination.get())}) {
    if (isReadApartFromSpelled(given, read) && folderExists(read)) {
      throwFolderOfTwoReadings(given, read);
    }
  }
  if (!folderExists(source)) return false;
  if (overwrite && folderExists(destination)) {
    const P<IURI> leftover = replaceFolderTree(source, destination);
    if (leftover) finishMoveWithLeftover(source, destination, leftover);
  } else {
    copyIntoNewFolderTree(source, destination, overwrite);
  }
  if (!folderExists(destination)) return false;
  return deleteFolderTree(source, true);
}

// The old destination steps aside while the tree is copied in its place, comes back when
// the copy fails, and is deleted only once the new tree is whole. A destination that
// cannot step aside (its file system has no disk path for it, or Windows refuses the
// rename) is not replaced at all. The result is the old destination when it could not be
// deleted, else null.
P<IURI> CFileSystemManager::replaceFolderTree(const IURI* source, const IURI* destination) {
  P<IURI> aside = moveAside(destination);
  if (!aside) throwMessage(kMoveFolderFailedKey, kMoveFolderFailedText, source, destination);
  try {
    copyIntoNewFolderTree(source, destination, false);
  } catch (const CException& error) {
    if (!moveBack(aside, destination)) throwOldDestinationKept(source, destination, aside, error);
    throw;
  }
  try {
    deleteFolderTree(aside, false);
  } catch (const CException&) {
    // Whatever stays of it is reported by its name below.
  }
  return folderExists(aside) ? aside : nullptr;
}

String CFileSystemManager::folderMoveText(const char* key, const char* defaultText,
                                          const IURI* source, const IURI* destination,
                                          const IURI* kept) {
  return localize(String(key), String(defaultText))
      .replace(String("%SRC%"), source->toString())
      .replace(String("%DEST%"), destination->toString())
      .replace(String("%KEPT%"), kept->toString());
}

void CFileSystemManager::throwOldDestinationKept(const IURI* source, const IURI* destination,
                                                 const IURI* aside, const CException& cause) {
  const String text =
      folderMoveText(kMoveFolderKeptKey, kMoveFolderKeptText, source, destination, aside);
  throw CFileError(text + " " + cause.getDescription(), aside);
}

// The new tree is in place: the source still goes to the recycle bin, and the error says
// where the rest of the old destination is.
void CFileSystemManager::finishMoveWithLeftover(const IURI* source, const IURI* destination,
                                                const IURI* leftover) {
  String text = folderMoveText(kMoveFolderLeftoverKey, kMoveFolderLeftoverText, source, destination,
                               leftover);
  try {
    deleteFolderTree(source, true);
  } catch (const CException& error) {
    text = text + " " + error.getDescription();
  }
  throw CMoveLeftoverError(text, leftover);
}

// The folders above the destination that are missing, the nearest first; each is made
// by the copy, and removed again, when empty, if the copy fails. Drive and share roots
// are never among them.
std::vector<P<IURI>> CFileSystemManager::missingParentsOf(const IURI* folder) {
  std::vector<P<IURI>> missing;
  const CURI up(String(null), String("../"));
  P<IURI> current = folder->clone();
  for (;;) {
    P<IURI> parent = make<CURI>(*current, up);
    const String path = orEmpty(parent->getPath());
    if (path.equals(orEmpty(current->getPath())) || path.getLength() <= kShortestRemovablePath ||
        folderExists(parent)) {
      return missing;
    }
    missing.push_back(parent);
    current = parent;
  }
}

// A failed copy removes the folder it made, with everything copied into it, and the
// empty parents it made for it; the source is never touched.
void CFileSystemManager::copyIntoNewFolderTree(const IURI* source, const IURI* destination,
                                               bool overwrite) {
  const std::vector<P<IURI>> parents = missingParentsOf(destination);
  createNewFolder(source, destination);
  try {
    copyFolderEntries(source, destination, overwrite);
  } catch (const CException&) {
    discardPartialTree(destination, parents);
    throw;
  }
}

// What a failed copy wrote; a failure here must not hide the error that made the copy
// fail.
void CFileSystemManager::discardPartialTree(const IURI* destination,
                                            const std::vector<P<IURI>>& parents) {
  try {
    if (folderExists(destination)) deleteFolderTree(destination, false);
    for (const P<IURI>& parent : parents) deleteFolder(parent, false);
  } catch (const CException&) {
  }
}

bool CFileSystemManager::copyFolderTree(const IURI* source, const IURI* destination,
                                        bool overwrite) {
  createNewFolder(source, destination);
  return copyFolderEntries(source, destination, overwrite);
}

// Makes the destination, which must not exist yet: once this returns, the folder is this
// copy's own.
void CFileSystemManager::createNewFolder(const IURI* source, const IURI* destination) {
  requireSeparateFolderURIs(source, destination);
  if (folderExists(destination)) {
    throwMessage(kMoveFolderExistsKey, kMoveFolderExistsText, source, destination);
  }
  createFolder(destination, true);
  if (!folderExists(destination)) {
    throwMessage(kMoveFolderCreateKey, kMoveFolderCreateText, source, destination);
  }
}

bool CFileSystemManager::copyFolderEntries(const IURI* source, const IURI* destination,
                                           bool overwrite) {
  P<IFileObjectCursor> cursor = getFolderCursor(source, String(null));
  bool success = true;
  for (;;) {
    if (!success) throwMessage(kMoveFolderFailedKey, kMoveFolderFailedText, source, destination);
    if (!cursor->next()) return true;
    P<IURI> entry = cursor->getURI();
    P<IURI> target = entry->clone();
    target->relativize(*source);
    target->resolve(*destination);
    if (cursor->isFolder()) {
      success = copyFolderTree(entry, target, overwrite);
    } else {
      try {
        copyFile(entry, target, overwrite, nullptr);
        success = true;
      } catch (const CError&) {
        success = false;
      }
    }
  }
}

// ---- Singleton ----

// The Windows file system is present before anyone sees the manager.
P<IFileSystemManager>* createFileSystemManager(P<IFileSystemManager>* out) {
  P<CFileSystemManager> manager = make<CFileSystemManager>();
  manager->registerFileSystem(make<win32::CFileSystem>());
  *out = manager;
  return out;
}

}  // namespace vemo

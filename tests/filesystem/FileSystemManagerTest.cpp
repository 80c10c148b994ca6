/*
 * Checks how CFileSystemManager forwards calls to the file systems registered with it, and what it
 * answers when none of them takes a URI. Most tests build a manager of their own and give it
 * CMemoryFileSystem fakes, which log operations in calls, so that an assertion can tell which fake
 * was asked and how often. Volume events travel the other way: a fake fires, the manager passes
 * the event on, and CRecordingListener writes it to a journal that the listeners of one test
 * share. The last test uses the manager behind getFileSystemManager and registers nothing with it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FileSystemTestSupport.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CFileSystemManager.h"
#include "vemo/CInvalidVolumeIDError.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/IFileTimes.h"

using namespace vemo;
using namespace fstest;

namespace {

typedef std::vector<std::string> Texts;

// With no file system registered, the operations fall into two groups: queries and deletions
// answer false, empty or null, while the calls in the dispatched table must throw. A new manager
// operation belongs in one of the two groups.
TEST(FileSystemManagerTest, WithoutFileSystemsOnlyTheQuietAnswersSucceed) {
  P<CFileSystemManager> manager = make<CFileSystemManager>();
  P<IURI> file = uri("fake:/a.txt");
  P<IURI> folder = uri("fake:/dir/");
  EXPECT_FALSE(manager->supportsURI(file));
  EXPECT_FALSE(manager->ownsVolumeId(String("fake:1")));
  EXPECT_EQ(texts(manager->getVolumeIds(String(null))), Texts());
  EXPECT_EQ(texts(manager->getRootURIs()), Texts());
  EXPECT_FALSE(manager->deleteFile(file, false));
  EXPECT_FALSE(manager->deleteFolder(folder, true));
  EXPECT_FALSE(manager->deleteFolderTree(folder, false));
  EXPECT_TRUE(manager->getIconURI().isNull());
  EXPECT_TRUE(manager->getEmptyReference(nullptr).isNull());
  EXPECT_THROW(manager->getVolume(String("fake:1")), CInvalidVolumeIDError);

  // One row for each throwing operation; uri is the text the error message must quote, so it has
  // to match the URI that the lambda passes.
  struct Dispatched {
    const char* what;
    std::function<void()> call;
    const char* uri;
  };
  const Dispatched dispatched[] = {
      {"getVolumeForURI", [&] { manager->getVolumeForURI(file); }, "fake:/a.txt"},
      {"getFreeSpace", [&] { manager->getFreeSpace(file); }, "fake:/a.txt"},
      {"getURIChain", [&] { manager->getURIChain(file); }, "fake:/a.txt"},
      {"getFolderCursor", [&] { manager->getFolderCursor(folder, String(null)); }, "fake:/dir/"},
      {"getShellFolderCursor", [&] { manager->getShellFolderCursor(folder); }, "fake:/dir/"},
      {"isNonFileURI", [&] { manager->isNonFileURI(file); }, "fake:/a.txt"},
      {"getFileObject", [&] { manager->getFileObject(file); }, "fake:/a.txt"},
      {"getFileInformation", [&] { manager->getFileInformation(file); }, "fake:/a.txt"},
      {"createFolder", [&] { manager->createFolder(folder, false); }, "fake:/dir/"},
  };
  // Three outcomes are told apart: no exception, the expected one with its exact message, and a
  // foreign one. Catching inside the loop lets the remaining rows run after a failure, and the
  // trace names the row.
  for (const Dispatched& d : dispatched) {
    SCOPED_TRACE(d.what);
    try {
      d.call();
      ADD_FAILURE() << "no error";
    } catch (const CURITypeNotSupportedError& error) {
      EXPECT_EQ(text(error.getDescription()),
                std::string("This type of URI ('") + d.uri + "') is not supported.");
    } catch (...) {
      ADD_FAILURE() << "another error";
    }
  }
}

// Two file systems that both accept "fake" URIs: each operation goes to the one its
// order names, and the other is not asked.
TEST(FileSystemManagerTest, DispatchAsksInTheOrderOfEachOperation) {
  P<CFileSystemManager> manager = make<CFileSystemManager>();
  P<CMemoryFileSystem> earlier = make<CMemoryFileSystem>("fake", "fake:1");
  P<CMemoryFileSystem> later = make<CMemoryFileSystem>("fake", "fake:2");
  earlier->addFile("/a.txt", "earlier");
  later->addFile("/a.txt", "later");
  manager->registerFileSystem(earlier);
  manager->registerFileSystem(later);
  P<IURI> file = uri("fake:/a.txt");
  P<IURI> folder = uri("fake:/");

  // servedByLater states the expected winner: true for operations where the file system registered
  // last is asked first, false where the one registered first is.
  struct Case {
    const char* what;
    std::function<void()> call;
    bool servedByLater;
  };
  // The order of the rows matters because the fakes keep their state between them. The deletions
  // really remove "/a.txt" and "/" from the earlier fake, so they stand after the reads; the later
  // fake keeps its content throughout.
  const Case cases[] = {
      {"getFileObject", [&] { manager->getFileObject(file); }, true},
      {"getVolumeForURI", [&] { manager->getVolumeForURI(file); }, true},
      {"getFreeSpace", [&] { EXPECT_EQ(manager->getFreeSpace(file), 42); }, true},
      {"getURIChain", [&] { manager->getURIChain(file); }, true},
      {"getFolderCursor", [&] { manager->getFolderCursor(folder, String(null)); }, true},
      {"getShellFolderCursor", [&] { manager->getShellFolderCursor(folder); }, true},
      {"isNonFileURI", [&] { EXPECT_TRUE(manager->isNonFileURI(file)); }, false},
      {"getFileInformation", [&] { manager->getFileInformation(file); }, false},
      {"deleteFile", [&] { manager->deleteFile(file, false); }, false},
      {"deleteFolder", [&] { manager->deleteFolder(folder, false); }, false},
      {"deleteFolderTree", [&] { manager->deleteFolderTree(folder, false); }, false},
      {"createFolder", [&] { manager->createFolder(folder, false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both logs are emptied for each row, so the counts below cover a single operation.
    earlier->calls.clear();
    later->calls.clear();
    c.call();
    CMemoryFileSystem* served = c.servedByLater ? later.get() : earlier.get();
    CMemoryFileSystem* other = c.servedByLater ? earlier.get() : later.get();
    // This has to be an ASSERT: with an empty log, reading calls[0] on the next line would be out
    // of bounds.
    ASSERT_EQ(served->calls.size(), 1u);
    // A log entry is the operation name followed by the URI, as in "getFileObject fake:/a.txt", so
    // just the leading part is compared.
    EXPECT_EQ(served->calls[0].substr(0, std::string(c.what).size()), c.what);
    EXPECT_EQ(other->calls, Texts());
  }
}

TEST(FileSystemManagerTest, VolumeIdsAndRootsAreJoinedFirstRegisteredFirst) {
  P<CFileSystemManager> manager = make<CFileSystemManager>();
  P<CMemoryFileSystem> one = make<CMemoryFileSystem>("one", "one:v");
  P<CMemoryFileSystem> two = make<CMemoryFileSystem>("two", "two:v");
  manager->registerFileSystem(one);
  manager->registerFileSystem(two);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  // The fake ignores the string passed to getVolumeIds, which is why "two:v" appears as well.
  EXPECT_EQ(texts(manager->getVolumeIds(String("one"))), (Texts{"one:v", "two:v"}));
  EXPECT_EQ(texts(manager->getRootURIs()), (Texts{"one:/", "two:/"}));
  EXPECT_TRUE(manager->ownsVolumeId(String("one:v")));
  EXPECT_FALSE(manager->ownsVolumeId(String("three:v")));

  // The volume goes to its owner only.
  manager->getVolume(String("one:v"));
  // The earlier queries for ids, roots and ownership leave no entry in the fake's log, so
  // getVolume is the sole one here.
  EXPECT_EQ(one->calls, Texts{"getVolume one:v"});
  EXPECT_EQ(two->calls, Texts());
  EXPECT_THROW(manager->getVolume(String("three:v")), CInvalidVolumeIDError);

  // URIs no file system takes are refused; those of an unregistered one again.
  manager->unregisterFileSystem(two);
  EXPECT_EQ(texts(manager->getRootURIs()), Texts{"one:/"});
  EXPECT_THROW(manager->getFileObject(uri("two:/x")), CURITypeNotSupportedError);
  manager->unregisterFileSystem(two);  // no longer registered: ignored
  // The fake counts every removal request, and no listener was ever added in this test. One
  // request over both calls shows that unregistering unsubscribes even then, and that the repeated
  // call does not reach the file system.
  EXPECT_EQ(two->listenerRemoves, 1);
}

TEST(FileSystemManagerTest, ListenersSubscribeTheManagerExactlyWhileThereAreAny) {
  P<CFileSystemManager> manager = make<CFileSystemManager>();
  P<CMemoryFileSystem> one = make<CMemoryFileSystem>("one", "one:v");
  P<CMemoryFileSystem> two = make<CMemoryFileSystem>("two", "two:v");
  manager->registerFileSystem(one);
  manager->registerFileSystem(two);
  EXPECT_EQ(one->listenerAdds, 0) << "no listener yet, no subscription";

  // Declared before the listeners because they write to it through a plain pointer and must not
  // outlive it.
  std::vector<std::string> journal;
  P<CRecordingListener> first = make<CRecordingListener>(&journal, "first");
  P<CRecordingListener> second = make<CRecordingListener>(&journal, "second");
  manager->addVolumeListener(first);
  EXPECT_EQ(one->listenerAdds, 1);
  EXPECT_EQ(two->listenerAdds, 1);
  manager->addHeldVolumeListener(second);
  EXPECT_EQ(one->listenerAdds, 1) << "a second listener does not subscribe again";

  P<CMemoryFileSystem> three = make<CMemoryFileSystem>("three", "three:v");
  manager->registerFileSystem(three);
  EXPECT_EQ(three->listenerAdds, 1) << "registered while listened to";

  // The second listener is still there, so the manager has to stay subscribed to its file systems.
  manager->removeVolumeListener(first);
  EXPECT_EQ(one->listenerRemoves, 0);
  // With the last listener gone the manager must leave all three file systems, including the one
  // registered in between. The count of zero below shows that the list is really empty, beyond the
  // number of calls.
  manager->removeVolumeListener(second);
  EXPECT_EQ(one->listenerRemoves, 1);
  EXPECT_EQ(two->listenerRemoves, 1);
  EXPECT_EQ(three->listenerRemoves, 1);
  EXPECT_EQ(one->listeners.count(), 0);
}

TEST(FileSystemManagerTest, VolumeEventsReachListenersLastAddedFirstFromTheManager) {
  P<CFileSystemManager> manager = make<CFileSystemManager>();
  P<CMemoryFileSystem> disk = make<CMemoryFileSystem>("fake", "fake:1");
  manager->registerFileSystem(disk);
  std::vector<std::string> journal;
  P<CRecordingListener> first = make<CRecordingListener>(&journal, "first");
  P<CRecordingListener> second = make<CRecordingListener>(&journal, "second");
  manager->addVolumeListener(first);
  manager->addVolumeListener(second);

  P<IURI> root = uri("fake:/E/");
  disk->fireArrived(root);
  disk->fireRemoved(root);
  EXPECT_EQ(journal, (Texts{"second arrived fake:/E/", "first arrived fake:/E/",
                            "second removed fake:/E/", "first removed fake:/E/"}));
  // Events carry their source as an IFileSystem pointer, so the manager is converted to that type
  // before the addresses are compared. The source must be the manager and not the disk that fired.
  IFileSystem* managerAsFileSystem = manager.get();
  EXPECT_EQ(first->lastSource, managerAsFileSystem);
  EXPECT_EQ(second->lastSource, managerAsFileSystem);
  manager->removeVolumeListener(first);
  manager->removeVolumeListener(second);
}

// A listener that asks the manager during an event and removes itself: the manager's
// mutex is taken again on the same thread, and the walk survives the shrinking list.
class CReenteringListener : public CObject, public virtual IFileSystemVolumeListener {
 public:
  // The manager is kept as a plain pointer, so this listener does not keep it alive; the manager
  // must exist for as long as events can arrive.
  explicit CReenteringListener(IFileSystemManager* manager) : m_manager(manager) {}
  bool answer = false;
  // The answer is stored before the listener removes itself, and no member is touched after the
  // removal.
  void onVolumeArrived(IFileSystem*, const IURI* root) override {
    answer = m_manager->folderExists(root);
    m_manager->removeVolumeListener(this);
  }
  void onVolumeRemoved(IFileSystem*, const IURI*) override {}

 private:
  IFileSystemManager* m_manager;
};

TEST(FileSystemManagerTest, ListenersMayCallTheManagerDuringAnEvent) {
  P<CFileSystemManager> manager = make<CFileSystemManager>();
  P<CMemoryFileSystem> disk = make<CMemoryFileSystem>("fake", "fake:1");
  disk->addFolder("/E/");
  manager->registerFileSystem(disk);
  std::vector<std::string> journal;
  P<CRecordingListener> recorder = make<CRecordingListener>(&journal, "recorder");
  P<CReenteringListener> reentering = make<CReenteringListener>(manager);
  manager->addVolumeListener(recorder);
  // Added last and therefore called first: it removes itself while the recorder is still waiting
  // for the same event. The journal below shows that the recorder was not skipped.
  manager->addHeldVolumeListener(reentering);
  disk->fireArrived(uri("fake:/E/"));
  EXPECT_TRUE(reentering->answer);
  EXPECT_EQ(journal, Texts{"recorder arrived fake:/E/"});
  manager->removeVolumeListener(recorder);
  // Reaches zero only if the listener's removal of itself counted as well; otherwise the manager
  // would still be subscribed.
  EXPECT_EQ(disk->listeners.count(), 0);
}

TEST(FileSystemManagerTest, ExistenceTestsFollowTheTrailingSlashWithoutAskingOtherwise) {
  P<CFileSystemManager> manager = make<CFileSystemManager>();
  P<CMemoryFileSystem> disk = make<CMemoryFileSystem>("fake", "fake:1");
  disk->addFile("/dir/a.txt", "abc");
  manager->registerFileSystem(disk);

  // file and folder are the expected answers of the two existence tests; asked tells whether the
  // disk should see a call at all.
  struct Case {
    const char* uri;
    bool file;
    bool folder;
    bool asked;
  };
  const Case cases[] = {
      {"fake:/dir/a.txt", true, false, true},    {"fake:/dir/", false, true, true},
      {"fake:/dir", false, false, true},  // a folder named without "/" is no file
      {"fake:/dir/a.txt/", false, false, true},  {"fake:/missing.txt", false, false, true},
      {"other:/dir/a.txt", false, false, false},  // nobody handles it: no error either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    P<IURI> u = uri(c.uri);
    // The fake logs a lookup before it throws for a missing path, so "fake:/missing.txt" also
    // counts as one call. Its supportsURI logs nothing, which leaves "other:/dir/a.txt" at zero.
    disk->calls.clear();
    EXPECT_EQ(manager->fileExists(u), c.file);
    EXPECT_EQ(manager->folderExists(u), c.folder);
    // Exactly one of the two tests reaches the file system: the other is decided by
    // the slash.
    EXPECT_EQ(disk->calls.size(), c.asked ? 1u : 0u);
  }
  // An empty URI is answered with false by both tests instead of an error.
  EXPECT_FALSE(manager->fileExists(P<IURI>(uri(""))));
  EXPECT_FALSE(manager->folderExists(P<IURI>(uri(""))));
}

TEST(FileSystemManagerTest, SizeAndTimesComeFromTheFileObject) {
  P<CFileSystemManager> manager = make<CFileSystemManager>();
  P<CMemoryFileSystem> disk = make<CMemoryFileSystem>("fake", "fake:1");
  disk->addFile("/dir/a.txt", "abcde");
  manager->registerFileSystem(disk);

  // The size is the length of the content, five bytes for "abcde".
  EXPECT_EQ(manager->getFileSize(uri("fake:/dir/a.txt")), 5);
  // Microseconds become milliseconds truncated toward zero: 1.5 ms is 1, -1.5 ms is -1.
  P<IFileTimes> times = manager->getFileTimes(uri("fake:/dir/a.txt"));
  EXPECT_EQ(times->getCreationTime(), 1);
  EXPECT_EQ(times->getLastAccessTime(), -1);
  EXPECT_EQ(times->getLastWriteTime(), 2999);

  // A folder named without "/" has times but no size.
  EXPECT_EQ(manager->getFileTimes(uri("fake:/dir"))->getCreationTime(), 1);
  // Existing folders count as not found here, whether or not they are written with the slash.
  const char* notFound[] = {"fake:/dir", "fake:/dir/", "fake:/missing", "", "other:/x"};
  for (const char* u : notFound) {
    SCOPED_TRACE(u);
    EXPECT_THROW(manager->getFileSize(uri(u)), CFileNotFoundError);
  }
  // The same list without "fake:/dir", which does have times; "fake:/dir/" is refused although the
  // folder exists.
  const char* noTimes[] = {"fake:/dir/", "fake:/missing", "", "other:/x"};
  for (const char* u : noTimes) {
    SCOPED_TRACE(u);
    EXPECT_THROW(manager->getFileTimes(uri(u)), CFileNotFoundError);
  }
}

TEST(FileSystemManagerTest, AFileSystemWithoutItsOwnCopyRaisesFromTheInterface) {
  P<CMemoryFileSystem> plain = make<CMemoryFileSystem>("fake", "fake:1");
  plain->addFile("/a.txt", "abc");
  // Called through the interface. A fake that does not copy by itself hands the call to its base
  // class, and the error must then name the interface's method.
  IFileSystem* fileSystem = plain.get();
  try {
    fileSystem->copyFile(uri("fake:/a.txt"), uri("fake:/b.txt"), false, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const CMethodNotImplementedError& error) {
    EXPECT_EQ(text(error.getMethod()), "IFileSystem::copyFile");
  }
  // The failed copy must not leave a destination file behind.
  EXPECT_FALSE(plain->hasFile("/b.txt"));
}

TEST(FileSystemManagerTest, TheAccessorHandsOutOneManager) {
  // The accessor returns a reference to a holder, so both calls must lead to the same object.
  P<IFileSystemManager>& first = getFileSystemManager();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.get(), getFileSystemManager().get());
  // Holds as long as no test registers a "fake" file system with the shared manager and leaves it
  // there.
  EXPECT_FALSE(first->supportsURI(uri("fake:/a.txt")));
}

}  // namespace

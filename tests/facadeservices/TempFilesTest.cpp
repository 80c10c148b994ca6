/*
 * Checks how the system makes unique and temporary files and folders, copies foreign content to
 * local files, turns text into valid names and paths, and moves URIs from one base folder to
 * another. Unique names consist of the prefix, eight hex digits from the shared random generator
 * and the suffix. Files from createTempFile are entered in system->tempFiles, which
 * deleteTempFiles works through and empties. Local copies read a source in blocks through the
 * registered stream factories, so tests with their own source register it first and take its
 * factory out afterwards. Most checks look at the real disk, under the fixture's temp folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FacadeFileSystems.h"
#include "FacadeServicesTestSupport.h"
#include "FacadeTestSystem.h"
#include "vemo/CError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CMersenneTwisterRandomNumberGenerator.h"
#include "vemo/CStreamError.h"
#include "vemo/Cast.h"
#include "vemo/win32/Win32Error.h"

namespace facadetest {
namespace {

namespace fs = std::filesystem;

// The members system, own, memory, manager and temp used below come from the base fixture.
class TempFilesTest : public FacadeFileSystemsTest {};

// regex_match has to cover the whole text, so the patterns need no anchors and a stray character
// before or after makes them fail.
bool matches(const std::string& text, const char* pattern) {
  return std::regex_match(text, std::regex(pattern));
}

TEST_F(TempFilesTest, UniqueFilesAreNewAndEmpty) {
  // The folder made/ does not exist yet: creating the file has to create it too.
  P<IURI> file = system->createUniqueFile(uri("made/"), String("tmp"), String(".dat"));
  ASSERT_TRUE(file);
  EXPECT_TRUE(matches(text(file->getFileName()), "tmp[0-9A-F]{8}\\.dat")) << text(file);
  EXPECT_EQ(text(file->getFolder()), text(uri("made/")->getPath()));
  EXPECT_TRUE(fs::is_regular_file(temp.path("made") / fs::u8path(text(file->getFileName()))));
  EXPECT_EQ(fs::file_size(temp.path("made") / fs::u8path(text(file->getFileName()))), 0u);
  // The same arguments again must not lead to the same file, since the random part differs and the
  // first name is now taken.
  P<IURI> other = system->createUniqueFile(uri("made/"), String("tmp"), String(".dat"));
  EXPECT_NE(text(other), text(file));
}

TEST_F(TempFilesTest, UniqueFilesStepOverTakenNames) {
  // The shared generator is set to a known state, and the names its next numbers give
  // are taken already.
  const uint32_t seed = 20261227;
  // The twin uses the same algorithm and the same seed, so its numbers foretell what the shared
  // generator will give next. Any other draw from the shared generator between here and
  // createUniqueFile would break the match.
  vemo::getRandomNumberGenerator()->seed(seed);
  vemo::CMersenneTwisterRandomNumberGenerator twin;
  twin.seed(seed);
  fs::create_directory(temp.path("taken"));
  std::set<std::string> taken;
  for (int i = 0; i < 3; ++i) {
    char name[32];
    snprintf(name, sizeof name, "t%08X.x", unsigned(twin.next()));
    taken.insert(name);
    temp.write(std::string("taken/") + name, "kept");
  }
  // Every taken name costs one number, so after three collisions the fourth number must make the
  // name. The twin has been drawn three times as well and supplies it next.
  P<IURI> file = system->createUniqueFile(uri("taken/"), String("t"), String(".x"));
  char expected[32];
  snprintf(expected, sizeof expected, "t%08X.x", unsigned(twin.next()));
  EXPECT_EQ(text(file->getFileName()), expected);
  // The old content shows that the taken files were neither opened for writing nor replaced during
  // the attempts.
  for (const std::string& name : taken) EXPECT_EQ(temp.read("taken/" + name), "kept") << name;
}

TEST_F(TempFilesTest, UniqueFoldersExistAndEndWithASlash) {
  // Neither x/ nor x/y/ exists, so the missing parents are created along with the folder.
  P<IURI> folder = system->createUniqueFolder(uri("x/y/"), String("dir-"), String(".d"));
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->isFolder()) << text(folder);
  const std::string path = text(folder->getPath());
  EXPECT_TRUE(matches(path, ".*/x/y/dir-[0-9A-F]{8}\\.d/")) << path;
  EXPECT_TRUE(system->folderExists(folder));
}

TEST_F(TempFilesTest, NoUniqueFileWhereNoFolderCanBe) {
  // A regular file stands where a folder would be needed, so no folder can be created below it and
  // no number of fresh names helps.
  temp.write("plain", "a file, not a folder");
  try {
    system->createUniqueFile(uri("plain/inner/"), String("t"), String(""));
    ADD_FAILURE() << "no error";
  } catch (const vemo::CFileNotFoundError&) {
    // The path cannot be found: the Windows error of the last attempt.
  }
}

TEST_F(TempFilesTest, NoUniqueFolderWhereItsParentCannotBe) {
  temp.write("plain", "a file, not a folder");
  // A parent under a file fails loudly; one with a name Windows refuses fails quietly,
  // and a folder that does not exist is no result either.
  for (const char* parent : {"plain/inner/", "bad|name/"}) {
    try {
      P<IURI> made = system->createUniqueFolder(uri(parent), String("t"), String(""));
      ADD_FAILURE() << parent << " answered " << text(made);
    } catch (const vemo::CError& error) {
      const std::string description = text(error.getDescription());
      const std::string lead = "Error creating unique folder name. ";
      // rfind with position 0 can match only at the very start, so this tests for the leading text
      // without searching the rest.
      ASSERT_EQ(description.rfind(lead, 0), 0u) << description;
      const std::string cause = description.substr(lead.size());
      EXPECT_FALSE(cause.empty()) << parent;
      EXPECT_NE(cause, text(vemo::getSystemErrorMessage(0)))
          << parent << ": the cause is the last attempt's, not the text for no error";
    }
  }
}

TEST_F(TempFilesTest, UniqueNamesOnEightThreads) {
  const int kThreads = 8;
  const int kNamesEach = 125;
  fs::create_directory(temp.path("many"));
  P<IURI> folder = uri("many/");
  // Both vectors get their full size before the threads start and each thread writes only to its
  // own element, so no lock is needed. Growing them while threads run would move the elements.
  std::vector<std::vector<std::string>> made(kThreads);
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value, because the loop changes t while the thread is already
    // running; the rest is shared by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      // An exception that left the thread function would end the whole process through
      // std::terminate, so its text is kept and checked after the join.
      try {
        for (int i = 0; i < kNamesEach; ++i) {
          made[t].push_back(
              text(system->createUniqueFile(folder, String("u"), String(".tmp"))->getFileName()));
        }
      } catch (const std::exception& error) {
        failures[t] = error.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::string> names;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], "") << "thread " << t;
    names.insert(made[t].begin(), made[t].end());
  }
  // The set drops duplicates, so a name handed out twice would leave fewer than 8 * 125 = 1000
  // entries.
  EXPECT_EQ(names.size(), size_t(kThreads * kNamesEach));
  std::set<std::string> onDisk;
  for (const auto& entry : fs::directory_iterator(temp.path("many"))) {
    onDisk.insert(entry.path().filename().u8string());
  }
  EXPECT_EQ(onDisk, names);
}

TEST_F(TempFilesTest, TemporaryFilesAreDeletedTogether) {
  // The temp folder is shared with other processes; the process id keeps the files of test runs at
  // the same time apart.
  const String prefix =
      String("zeb2facade") + String::fromLatin1(std::to_string(GetCurrentProcessId()).c_str());
  std::vector<P<IURI>> files;
  for (int i = 0; i < 3; ++i) files.push_back(system->createTempFile(prefix, String(".tmp")));
  for (const P<IURI>& file : files) {
    EXPECT_TRUE(system->fileExists(file)) << text(file);
    EXPECT_TRUE(text(file).rfind(text(system->getTempFolder()), 0) == 0) << text(file);
  }
  EXPECT_EQ(system->tempFiles->getCount(), 3);
  P<IURI> folder = system->createTempFolder(prefix, String(".d"));
  // The count stays at 3: a temporary folder is not entered in the list, and deleteTempFiles will
  // leave it alone.
  EXPECT_EQ(system->tempFiles->getCount(), 3);

  // One of them the caller deleted itself.
  system->deleteFile(files[1]);
  // Forgets the delete just made by hand, so that the count below covers only what deleteTempFiles
  // does.
  own->deletions.clear();
  system->deleteTempFiles();
  for (const P<IURI>& file : files) EXPECT_FALSE(system->fileExists(file)) << text(file);
  // Two and not three: the file that is already gone causes no error and adds no deletion.
  EXPECT_EQ(own->deletions.size(), 2u);
  EXPECT_EQ(system->tempFiles->getCount(), 0);
  // The list is empty now, so a repeated call has nothing to do and the count stays at two.
  system->deleteTempFiles();
  EXPECT_EQ(own->deletions.size(), 2u);
  EXPECT_TRUE(system->folderExists(folder));
  // The test has to remove the folder itself, since no list keeps it.
  system->deleteFolderTree(folder);
}

// A disk file system whose deletes fail loudly.
class CRefusingDiskFileSystem : public CFacadeDiskFileSystem {
 public:
  // Throws instead of returning false, so the error passes through deleteTempFiles before it can
  // clear its list.
  bool deleteFile(const IURI* uri, bool) override {
    throw vemo::CFileError(String("refused"), uri);
  }
};

TEST_F(TempFilesTest, AFailingDeleteKeepsTheList) {
  system->createTempFile(String("zeb2facade-refused"), String(".tmp"));
  // Fetched while the entry is still in the list, as the later successful call empties it and the
  // test needs the URI afterwards.
  P<IURI> file = vemo::cast<IURI>(system->tempFiles->get(0));
  system->ownFileSystem = make<CRefusingDiskFileSystem>();
  EXPECT_THROW(system->deleteTempFiles(), vemo::CFileError);
  // The entry survives the error, so the file is not forgotten and a later call can try again.
  EXPECT_EQ(system->tempFiles->getCount(), 1);
  // Putting the working file system back lets the second call delete the file, which would
  // otherwise stay in the temp folder.
  system->ownFileSystem = own;
  system->deleteTempFiles();
  EXPECT_FALSE(system->fileExists(file));
}

TEST_F(TempFilesTest, ValidFileNames) {
  struct Case {
    const char* what;
    const char* name;
    const char* replacement;  // nullptr: the null string
    const char* expected;
  };
  // The null string asks for percent escapes of the character codes, so a colon (0x3A) becomes
  // %3A, while an empty replacement drops the character. The literal with control characters is
  // split because a hex escape takes in all hex digits after it, and b and c are such digits.
  const Case cases[] = {
      {"replaced", "a:b/c", "_", "a_b_c"},
      {"escaped", "a:b/c", nullptr, "a%3Ab%2Fc"},
      {"dropped", "a:b/c", "", "abc"},
      {"every invalid character", "<>:\"/\\|?*", "-", "---------"},
      {"blanks trimmed", "  name.txt  ", "_", "name.txt"},
      {"a tab inside", "a\tb", "_", "a_b"},
      {"control characters and delete",
       "a\x01"
       "b\x7f"
       "c",
       nullptr, "a%01b%7Fc"},
      {"a longer replacement", "x?y", "[q]", "x[q]y"},
      {"only blanks", "   ", "_", ""},
      {"replaced blanks at the ends stay", "?a?", " ", "a"},
      {"beyond ASCII kept", "caf\xc3\xa9 \xf0\x9f\x8e\xb5.mp3", "_",
       "caf\xc3\xa9 \xf0\x9f\x8e\xb5.mp3"},
  };
  for (const Case& c : cases) {
    // Null and empty mean different things to makeValidFileName, so a null pointer must become the
    // null string and not an empty one.
    const String replacement =
        c.replacement ? testsupport::utf8(c.replacement) : String(vemo::null);
    EXPECT_EQ(text(system->makeValidFileName(testsupport::utf8(c.name), replacement)), c.expected)
        << c.what;
  }
}

TEST_F(TempFilesTest, ValidPaths) {
  struct Case {
    const char* what;
    const char* path;
    bool allowDriveColon;
    const char* expected;
  };
  // A colon is spared only as part of a drive: after a letter at the start, or after a slash and a
  // letter. "/C:/d:/e" keeps the first and loses the second, and "/:a" loses its colon because no
  // letter stands before it. Slashes separate segments and are kept, unlike in a file name.
  const Case cases[] = {
      {"drive colon kept", "C:/dir/x?y", true, "C:/dir/x_y"},
      {"drive colon replaced", "C:/dir/x?y", false, "C_/dir/x_y"},
      {"drive colon after a slash", "/C:/dir:x", true, "/C:/dir_x"},
      {"only the drive position", "/C:/d:/e", true, "/C:/d_/e"},
      {"colon at index 1 of a slash path", "/:a", true, "/_a"},
      {"backslash replaced", "a\\b/c", true, "a_b/c"},
      {"slashes kept", "//server/share/", false, "//server/share/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(system->makeValidPath(String(c.path), String("_"), c.allowDriveColon)),
              c.expected)
        << c.what;
  }
  // Without a replacement a path is escaped like a name: the bar is 0x7C, hence %7C.
  EXPECT_EQ(text(system->makeValidPath(String("a|b"), String(vemo::null), false)), "a%7Cb");
}

TEST_F(TempFilesTest, RebasedURIs) {
  struct Case {
    const char* what;
    const char* uri;
    const char* source;  // nullptr: none
    const char* target;
    const char* expected;
  };
  const Case cases[] = {
      {"below the source", "file:///C:/src/a/b.txt", "file:///C:/src/", "file:///D:/dst/",
       "file:///D:/dst/a/b.txt"},
      {"the source itself", "file:///C:/src/", "file:///C:/src/", "file:///D:/dst/",
       "file:///D:/dst/"},
      {"a relative reference", "a/b.txt", nullptr, "file:///D:/dst/", "file:///D:/dst/a/b.txt"},
      {"from another scheme names made valid", "http://host/s/a%3Fb/c:d.txt", "http://host/s/",
       "file:///D:/dst/", "file:///D:/dst/a_3Fb/c_3Ad.txt"},
      {"onto a device store with its fragment", "http://host/s/x/y", "http://host/s/",
       "wpd://device/store/#object", "wpd://device/store/x/y#object"},
      {"between hosts of one scheme", "http://a/s/x", "http://a/s/", "http://b/t/", "http://b/t/x"},
      {"outside the source", "file:///C:/elsewhere/x", "file:///C:/src/", "file:///D:/dst/",
       "<null>"},
      {"a sibling of the source", "file:///C:/src2/x", "file:///C:/src/", "file:///D:/dst/",
       "<null>"},
      {"on another host", "http://other/s/x", "http://host/s/", "http://b/t/", "<null>"},
      {"climbing out of the target", "../../escape.txt", nullptr, "file:///D:/dst/in/", "<null>"},
      {"climbing out by backslashes", "file:///C:/src/a%5C..%5C..%5Cx", "file:///C:/src/",
       "file:///D:/dst/", "<null>"},
      {"a network-path reference", "//evil/share/x", nullptr, "http://host/dst/", "<null>"},
      {"an empty URI", "", "file:///C:/src/", "file:///D:/dst/", "<null>"},
      {"a source that is no folder", "file:///C:/src/x", "file:///C:/src", "file:///D:/dst/",
       "<null>"},
      {"a relative source", "file:///C:/src/x", "src/", "file:///D:/dst/", "<null>"},
      {"no source for an absolute URI", "file:///C:/src/x", nullptr, "file:///D:/dst/", "<null>"},
      {"a target that is no folder", "a.txt", nullptr, "file:///D:/dst", "<null>"},
      {"a relative target", "a.txt", nullptr, "dst/", "<null>"},
  };
  for (const Case& c : cases) {
    // A null source means that the URI is itself the relative part; with an absolute URI that is
    // refused.
    P<IURI> source = c.source ? make<CURI>(String(c.source)) : nullptr;
    P<IURI> rebased =
        system->rebaseURI(make<CURI>(String(c.uri)), source, make<CURI>(String(c.target)));
    // A refusal is a null result, which text() renders as "<null>", so both outcomes fit one
    // comparison.
    EXPECT_EQ(text(rebased), c.expected) << c.what;
  }
  EXPECT_EQ(system->rebaseURI(nullptr, nullptr, make<CURI>(String("file:///D:/dst/"))), nullptr);
}

// A stream that delivers its first block and then nothing more, without ever ending;
// one that fails raises a stream error at its second read instead.
class CStalledStream : public vemo::CMemoryIOStream {
 public:
  using vemo::CMemoryIOStream::CMemoryIOStream;
  // Counts the call before deciding, so a read that throws or delivers nothing is included in
  // reads.
  int read(void* data, int length) override {
    ++reads;
    if (reads > 1 && fails) throw vemo::CStreamError(String("the source broke"));
    if (reads > 1) return 0;
    return vemo::CMemoryIOStream::read(data, length);
  }
  // As the end is never announced, a reader can notice the stall only by the reads that return 0.
  bool isEOF() override { return false; }
  int reads = 0;
  bool fails = false;
};

// Memory files whose reading stalls for the paths in stalled, or fails after the first
// block for those in failing.
class CStallingFileSystem : public fstest::CMemoryFileSystem {
 public:
  CStallingFileSystem() : fstest::CMemoryFileSystem("stall", "stall:volume") {}
  // Both sets hold paths as the URI's getPath gives them, such as /s/slow.bin, not whole URIs.
  std::set<std::string> stalled;
  std::set<std::string> failing;
  // Keeps the stream alive after makeLocalCopy has thrown, so that the test can still read its
  // counter.
  P<CStalledStream> lastStream;

 protected:
  P<vemo::CMemoryIOStream> openForReading(IURI* uri) override {
    P<vemo::CMemoryIOStream> stream = fstest::CMemoryFileSystem::openForReading(uri);
    const std::string path = text(uri->getPath());
    // A file that was not found and files named in neither set get the ordinary behaviour of the
    // memory file system.
    if (!stream || (!stalled.count(path) && !failing.count(path))) return stream;
    // The stream already opened is of the plain class, so the content is put into a new block and
    // a stalling stream is opened over that.
    const std::string data = content(path);
    P<vemo::IMemoryBlock> block = make<vemo::CMemoryBlock>(int(data.size()), data.data());
    lastStream = make<CStalledStream>(block.get(), uri);
    lastStream->fails = failing.count(path) > 0;
    return lastStream;
  }
};

TEST_F(TempFilesTest, LocalCopiesOfFileURIsAreTheURIs) {
  temp.write("local.txt", "x");
  // A file URI is local already, so it comes back as it is: nothing is copied and the target
  // folder is not even created. The null progress shows that a listener is optional.
  P<IURI> copy = system->makeLocalCopy(uri("never-made/"), uri("local.txt"), nullptr);
  EXPECT_EQ(text(copy), text(uri("local.txt")));
  EXPECT_FALSE(temp.exists("never-made"));
}

TEST_F(TempFilesTest, LocalCopiesCarryTheContentUnderAValidName) {
  std::string content(200000, '\0');
  // The pattern repeats every 256 bytes, and 65535 is no multiple of 256, so a block that is
  // skipped, doubled or swapped shows up as different content.
  for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7);
  memory->addFile("/m/a:b.bin", content);
  P<CProgressRecord> progress = make<CProgressRecord>();
  P<IURI> copy = system->makeLocalCopy(uri("copies/"), memoryURI("/m/a:b.bin"), progress);
  ASSERT_TRUE(copy);
  EXPECT_EQ(text(copy), text(uri("copies/a_b.bin")));
  EXPECT_EQ(temp.read("copies/a_b.bin"), content);
  // Blocks of 65535 bytes, each reported with the position and the size.
  const std::vector<std::pair<int64_t, int64_t>> expected = {
      {65535, 200000}, {131070, 200000}, {196605, 200000}, {200000, 200000}};
  // Three full blocks end at 196605, and the remaining 3395 bytes bring the last report to the
  // full size.
  EXPECT_EQ(progress->calls, expected);
}

TEST_F(TempFilesTest, LocalCopiesTakeAnotherNameBesideAnExistingFile) {
  memory->addFile("/m/a.b.c", "new");
  fs::create_directory(temp.path("copies"));
  temp.write("copies/a.b.c", "old");
  // Repeated so that the copies made here become obstacles too: the later rounds must avoid a.b.c
  // as well as the earlier numbered names.
  for (int i = 0; i < 3; ++i) {
    P<IURI> copy = system->makeLocalCopy(uri("copies/"), memoryURI("/m/a.b.c"), nullptr);
    ASSERT_TRUE(copy);
    const std::string name = text(copy->getFileName());
    std::smatch number;
    // The number goes behind the part before the first dot, and only the last extension is kept,
    // so a.b.c becomes a-N.c.
    ASSERT_TRUE(std::regex_match(name, number, std::regex("a-([0-9]+)\\.c"))) << name;
    EXPECT_LT(std::stol(number[1].str()), 100000) << name;
    EXPECT_EQ(temp.read("copies/" + name), "new");
  }
  EXPECT_EQ(temp.read("copies/a.b.c"), "old");
}

// Windows reserves device names whatever extension follows and ignores case and blanks before the
// dot. A number after the stem, as in CON-N.txt, makes an ordinary name.
TEST_F(TempFilesTest, LocalCopiesOfSourcesNamedAsADeviceTakeAnotherName) {
  struct Case {
    const char* source;
    const char* copy;  // the pattern of the copy's name
  } const cases[] = {
      {"CON.txt", "CON-[0-9]+\\.txt"},   {"PRN", "PRN-[0-9]+"},
      {"nul .txt", "nul -[0-9]+\\.txt"}, {"com1.bin", "com1-[0-9]+\\.bin"},
      {"AUX.tar.gz", "AUX-[0-9]+\\.gz"},
  };
  fs::create_directory(temp.path("copies"));
  temp.write("copies/neighbour.txt", "stays");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The file's content is its own name, so reading the copy also proves which source it came
    // from.
    memory->addFile(std::string("/m/") + c.source, c.source);
    P<IURI> copy =
        system->makeLocalCopy(uri("copies/"), memoryURI(std::string("/m/") + c.source), nullptr);
    ASSERT_TRUE(copy);
    const std::string name = text(copy->getFileName());
    EXPECT_TRUE(matches(name, c.copy)) << name;
    ASSERT_TRUE(temp.exists("copies/" + name)) << name;
    EXPECT_EQ(temp.read("copies/" + name), c.source);
  }
  EXPECT_EQ(temp.read("copies/neighbour.txt"), "stays");
}

TEST_F(TempFilesTest, ACancelledLocalCopyLeavesNoFile) {
  memory->addFile("/m/big.bin", std::string(150000, 'z'));
  P<CProgressRecord> progress = make<CProgressRecord>();
  // The listener's answer decides whether copying goes on; false cancels.
  progress->answer = false;
  EXPECT_EQ(system->makeLocalCopy(uri("copies/"), memoryURI("/m/big.bin"), progress), nullptr);
  // One report after the first 65535 of 150000 bytes, then the copy stops. Cancelling gives a null
  // result and no exception, and the partly written file is removed while the folder created for
  // it stays.
  EXPECT_EQ(progress->calls.size(), 1u);
  EXPECT_TRUE(fs::is_directory(temp.path("copies")));
  EXPECT_FALSE(temp.exists("copies/big.bin"));
}

TEST_F(TempFilesTest, AStalledStreamEndsTheLocalCopy) {
  P<CStallingFileSystem> stalling = make<CStallingFileSystem>();
  // The source must be known in two places: to the file system manager for its URIs and to the
  // stream manager for opening its streams.
  manager->registerFileSystem(stalling);
  vemo::getStreamManager()->registerFactory(stalling);
  stalling->addFile("/s/slow.bin", "first block only");
  stalling->stalled.insert("/s/slow.bin");
  // The pacing is shortened so that the copy gives up after five empty reads of one millisecond's
  // wait each, and the test does not have to sit through the usual patience.
  system->localCopyPacing.idleWaitMs = 1;
  system->localCopyPacing.idleReadLimit = 5;
  EXPECT_THROW(system->makeLocalCopy(uri("copies/"), stalling->uriOf("/s/slow.bin"), nullptr),
               vemo::CStreamError);
  // Comes before the ASSERT, which could leave the test and keep the factory registered in the
  // stream manager.
  vemo::getStreamManager()->unregisterFactory(stalling);
  ASSERT_TRUE(stalling->lastStream);
  // The first read and the bound of empty reads after it.
  EXPECT_EQ(stalling->lastStream->reads, 1 + 5);
  EXPECT_FALSE(temp.exists("copies/slow.bin"));
}

TEST_F(TempFilesTest, ASourceThatFailsMidwayLeavesNoPartialCopy) {
  P<CStallingFileSystem> failing = make<CStallingFileSystem>();
  manager->registerFileSystem(failing);
  vemo::getStreamManager()->registerFactory(failing);
  // Larger than one block of 65535 bytes, so a second read is needed, and that is the one that
  // throws.
  failing->addFile("/s/broken.bin", std::string(100000, 'b'));
  failing->failing.insert("/s/broken.bin");
  temp.write("neighbour.txt", "stays");
  EXPECT_THROW(system->makeLocalCopy(uri("copies/"), failing->uriOf("/s/broken.bin"), nullptr),
               vemo::CStreamError);
  vemo::getStreamManager()->unregisterFactory(failing);
  ASSERT_TRUE(failing->lastStream);
  EXPECT_EQ(failing->lastStream->reads, 2) << "the error came after the first block";
  EXPECT_TRUE(fs::is_directory(temp.path("copies")));
  // The first block had been read by then, so what was begun of the target must be cleared away
  // when the error passes through.
  EXPECT_FALSE(temp.exists("copies/broken.bin"));
  EXPECT_EQ(temp.read("neighbour.txt"), "stays");
}

// The random digits stand between prefix and suffix. A prefix such as "NUL." would give a name
// like NUL.0A1B2C3D, which Windows still takes for the device, and a name that ends in a dot or
// blank would lose that character.
TEST_F(TempFilesTest, PrefixesAndSuffixesThatCouldLeaveTheFolderOrNoNameHoldsAreRefused) {
  struct Case {
    const char* what;
    const char* prefix;
    const char* suffix;
  } const cases[] = {
      {"a parent segment and a slash", "../x", ""},
      {"a parent segment and a backslash", "..\\x", ""},
      {"a suffix that climbs", "", "/../../y"},
      {"a rooted prefix", "/rooted", ""},
      {"a drive colon", "C:", ""},
      {"a folder in the suffix", "", "/sub"},
      {"an asterisk", "a*", ""},
      {"a question mark", "", "?"},
      {"a double quote", "\"", ""},
      {"a vertical bar and angle brackets", "<a|b>", ""},
      {"a tab", "a\tb", ""},
      {"a line feed", "", "\n"},
      {"a dot segment as prefix", "..", ""},
      {"a dot segment as suffix", "", "."},
      {"a device's name before a dot", "NUL.", ""},
      {"the console, with a blank before the dot", "con .x", ""},
      {"a numbered port", "COM1.", ""},
      {"a printer port with a superscript digit", "lpt\u00B9.", ""},
      {"a suffix ending in a dot", "", ".tmp."},
      {"a suffix ending in a blank", "", ".tmp "},
  };
  fs::create_directory(temp.path("inner"));
  temp.write("neighbour.txt", "stays");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const String prefix = testsupport::utf8(c.prefix);
    const String suffix = testsupport::utf8(c.suffix);
    // The four makers must refuse alike, each with an argument error raised before anything is
    // created.
    EXPECT_THROW(system->createUniqueFile(uri("inner/"), prefix, suffix), vemo::CInvalidArgError);
    EXPECT_THROW(system->createUniqueFolder(uri("inner/"), prefix, suffix), vemo::CInvalidArgError);
    EXPECT_THROW(system->createTempFile(prefix, suffix), vemo::CInvalidArgError);
    EXPECT_THROW(system->createTempFolder(prefix, suffix), vemo::CInvalidArgError);
  }
  EXPECT_EQ(system->tempFiles->getCount(), 0);
  std::set<std::string> entries;
  // The search is recursive from the top of the temp folder, so a file that escaped from inner/ to
  // its parent would be found as well.
  for (const auto& entry : fs::recursive_directory_iterator(temp.path(""))) {
    entries.insert(entry.path().filename().u8string());
  }
  EXPECT_EQ(entries, (std::set<std::string>{"inner", "neighbour.txt"}));
  EXPECT_EQ(temp.read("neighbour.txt"), "stays");
}

TEST_F(TempFilesTest, PrefixesThatOnlyResembleADeviceMakeFilesOfThatName) {
  fs::create_directory(temp.path("inner"));
  // None of these forms a device name once the digits follow: "CON" gives something like
  // CON0A1B2C3D.tmp, COM10 has two digits, LPTX has no digit, and NULL and xAUX are longer than
  // the reserved words.
  for (const char* prefix : {"CON", "nul-", "NULL.", "COM10.", "LPTX.", "xAUX.", "CONIN"}) {
    SCOPED_TRACE(prefix);
    P<IURI> file = system->createUniqueFile(uri("inner/"), String(prefix), String(".tmp"));
    const std::string name = text(file->getFileName());
    EXPECT_EQ(name.substr(0, strlen(prefix)), prefix);
    EXPECT_TRUE(temp.exists("inner/" + name)) << name;
  }
}

TEST_F(TempFilesTest, DotsAndPercentSignsInsideAPrefixOrSuffixStayInTheName) {
  fs::create_directory(temp.path("inner"));
  // Two dots are refused only when they are the whole prefix; followed by other characters they
  // are no parent segment. The %2F is taken as plain text and not decoded, as a slash would split
  // the name.
  P<IURI> file = system->createUniqueFile(uri("inner/"), String("..x%2F"), String(".y"));
  const std::string name = text(file->getFileName());
  EXPECT_TRUE(matches(name, "\\.\\.x%2F[0-9A-F]{8}\\.y")) << name;
  EXPECT_TRUE(temp.exists("inner/" + name));
}

}  // namespace
}  // namespace facadetest

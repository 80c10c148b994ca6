#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../support/CurrentFolderChange.h"
#include "../support/TempFolder.h"
#include "../support/TestText.h"
#include "ValueStoresTestSupport.h"
#include "vemo/CError.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CJsonValueStore.h"
#include "vemo/CStreamClosedError.h"
#include "vemo/CURI.h"
#include "vemo/FileReplacement.h"
#include "vemo/IStreamManager.h"
#include "vemo/IValueStoreManager.h"
#include "vemo/win32/WinHandle.h"

using namespace vemo;
using testsupport::CurrentFolderChange;
using testsupport::TempFolder;
using valuestorestest::filesIn;

namespace {

void writeText(IOutStream* stream, const std::string& text) {
  stream->write(text.data(), static_cast<int>(text.size()));
}

}  // namespace

TEST(FileReplacement, NewContentTakesThePlaceOfTheOld) {
  TempFolder folder;
  replaceFileContents(folder.uri("a.txt"), [](IOutStream* s) { writeText(s, "first"); });
  EXPECT_EQ(folder.read("a.txt"), "first");
  replaceFileContents(folder.uri("a.txt"), [](IOutStream* s) { writeText(s, "2nd"); });
  EXPECT_EQ(folder.read("a.txt"), "2nd");
  EXPECT_EQ(filesIn(folder), 1);
}

// A writer that fails half-way leaves the old file whole and no temporary file, also
// where it kept the stream: the file is closed before it is deleted.
TEST(FileReplacement, FailedWriteKeepsTheOldFile) {
  for (const bool keepsStream : {false, true}) {
    TempFolder folder;
    folder.write("a.txt", "old content");
    P<IOutStream> kept;
    EXPECT_THROW(replaceFileContents(folder.uri("a.txt"),
                                     [&](IOutStream* s) {
                                       if (keepsStream) kept = s;
                                       writeText(s, "new beginning");
                                       throw CError(String("disk trouble"));
                                     }),
                 CError);
    if (keepsStream) {
      EXPECT_TRUE(kept->isClosed());
    }
    EXPECT_EQ(folder.read("a.txt"), "old content") << keepsStream;
    EXPECT_EQ(1, filesIn(folder)) << keepsStream;
  }
}

// The writer's stream is the replacement file beside the target: its URI names that file,
// and its position and size are what was written so far.
TEST(FileReplacement, TheWritersStreamIsTheReplacementFile) {
  TempFolder folder;
  folder.write("a.txt", "old");
  std::string name;
  replaceFileContents(folder.uri("a.txt"), [&name](IOutStream* s) {
    EXPECT_EQ(0, s->getPosition());
    writeText(s, "new text");
    EXPECT_EQ(8, s->getPosition());
    EXPECT_EQ(8, s->getSize());
    EXPECT_FALSE(s->isClosed());
    P<IURI> uri = s->getURI();
    ASSERT_FALSE(uri.isNull());
    name = testsupport::text(uri->getFileName());
    EXPECT_EQ(uri->getFileName(), s->getURI()->getFileName());
  });
  EXPECT_EQ("a.txt.", name.substr(0, 6));
  EXPECT_EQ(".tmp", name.substr(name.size() - 4));
  EXPECT_EQ("new text", folder.read("a.txt"));
  EXPECT_EQ(1, filesIn(folder));
}

// A writer that closes the stream leaves a stream that refuses further writes, and the
// rewrite fails with the old file kept.
TEST(FileReplacement, AStreamTheWriterClosedRefusesWritesAndKeepsTheOldFile) {
  TempFolder folder;
  folder.write("a.txt", "old");
  EXPECT_THROW(replaceFileContents(folder.uri("a.txt"),
                                   [](IOutStream* s) {
                                     writeText(s, "half");
                                     s->close();
                                     EXPECT_TRUE(s->isClosed());
                                     EXPECT_THROW(writeText(s, "more"), CStreamClosedError);
                                   }),
               CStreamClosedError);
  EXPECT_EQ("old", folder.read("a.txt"));
  EXPECT_EQ(1, filesIn(folder));
}

// A writer may keep the stream after the rewrite, one that succeeded or one that failed,
// and may have asked for its URI while writing or not: its URI still names the replacement
// file of the target it was made for, whatever becomes of the caller's URI object then,
// which the stream no longer holds once the rewrite is over.
TEST(FileReplacement, AStreamKeptAfterTheRewriteKeepsItsOwnURI) {
  struct Case {
    bool writerFails;
    bool asksForURIWhileWriting;
  };
  for (const Case& c :
       {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << c.writerFails << c.asksForURIWhileWriting);
    TempFolder folder;
    folder.write("a.txt", "old");
    CURI target(*folder.uri("a.txt"));
    P<IOutStream> kept;
    auto rewrite = [&] {
      replaceFileContents(&target, [&](IOutStream* s) {
        kept = s;
        if (c.asksForURIWhileWriting) s->getURI();
        writeText(s, "new");
        if (c.writerFails) throw CError(String("disk trouble"));
      });
    };
    if (c.writerFails) {
      EXPECT_THROW(rewrite(), CError);
    } else {
      rewrite();
    }
    EXPECT_EQ(1, target.getRefCount());
    target = *folder.uri("other.bin");
    EXPECT_TRUE(kept->isClosed());
    EXPECT_THROW(writeText(kept, "late"), CStreamClosedError);
    const std::string name = testsupport::text(kept->getURI()->getFileName());
    EXPECT_EQ("a.txt.", name.substr(0, 6));
    EXPECT_EQ(".tmp", name.substr(name.size() - 4));
    EXPECT_EQ(c.writerFails ? "old" : "new", folder.read("a.txt"));
    EXPECT_EQ(1, filesIn(folder));
  }
}

// Windows looks names up without case and without trailing dots and spaces: a target
// named so is the file that is there, whose content is replaced in its place, with no
// second file beside it and the neighbour untouched.
TEST(FileReplacement, ATargetNamedAsTheSystemFoldsItReplacesTheFileThere) {
  for (const char* name : {"A.TXT", "a.txt.", "a.txt ", "a.txt. .", "sub/../a.txt"}) {
    TempFolder folder;
    folder.write("a.txt", "old");
    folder.write("b.txt", "neighbour");
    std::filesystem::create_directory(folder.path("sub"));
    replaceFileContents(folder.uri(name), [](IOutStream* s) { writeText(s, "new"); });
    EXPECT_EQ("new", folder.read("a.txt")) << name;
    EXPECT_EQ("neighbour", folder.read("b.txt")) << name;
    EXPECT_EQ(3, filesIn(folder)) << name;
  }
}

// A name Windows takes for a device (NUL, CON, AUX, COM1, LPT1, with any extension or
// trailing spaces) is refused at once, on every road, with an error that names the
// device: opened by that name, the device would be read or written, or waited for
// without end, in place of a file. The folder is left as it was. A name that only
// begins as a device's names a file like any other.
TEST(FileReplacement, NamesWindowsTakesForDevicesAreRefusedAndLeaveTheFolderAsItWas) {
  const struct {
    const char* name;
    const char* device;  // empty: a file's name
  } cases[] = {
      {"nul.json", "nul"}, {"CON.txt", "CON"}, {"aux .json", "aux"}, {"com1.x.json", "com1"},
      {"lpt1", "lpt1"},    {"nulx.json", ""},  {"com0.json", ""},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    folder.write("b.txt", "neighbour");
    const P<IURI> uri = folder.uri(c.name);
    const bool isDevice = *c.device != '\0';
    const auto expectRefusedIfDevice = [&](const char* what, const std::function<void()>& call) {
      try {
        call();
        EXPECT_FALSE(isDevice) << c.name << ", " << what << ": not refused";
      } catch (const CFileAccessDeniedError& error) {
        const std::string description = testsupport::text(error.getDescription());
        EXPECT_TRUE(isDevice) << c.name << ", " << what << ": " << description;
        EXPECT_NE(description.find(std::string("its device ") + c.device + "."), std::string::npos)
            << c.name << ", " << what << ": " << description;
      }
    };
    expectRefusedIfDevice("writing", [&] { openOutStream(uri, 2, 2, false)->write("x", 1); });
    expectRefusedIfDevice("reading", [&] { openInStream(uri, 2); });
    expectRefusedIfDevice(
        "replacing", [&] { replaceFileContents(uri, [](IOutStream* s) { writeText(s, "{}"); }); });
    expectRefusedIfDevice("a replacement file", [&] { discardFile(createReplacementFile(uri)); });
    expectRefusedIfDevice("replacing with a file", [&] {
      TempFolder elsewhere;
      elsewhere.write("r.json", "{}");
      replaceFileWith(uri, elsewhere.uri("r.json"));
    });
    expectRefusedIfDevice("a store's commit", [&] {
      P<CJsonValueStore> store = make<CJsonValueStore>(uri, IValueStore::kModeReadWrite);
      store->storeString(String("key"), String("value"));
      store->commit();
    });
    EXPECT_EQ("neighbour", folder.read("b.txt")) << c.name;
    EXPECT_EQ(isDevice ? 1 : 2, filesIn(folder)) << c.name;
  }
}

namespace {

// The names in a folder whose path may be too long for the plain form.
std::vector<std::wstring> namesInLongFolder(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const std::wstring pattern =
      L"\\\\?\\" + std::filesystem::path(folder).make_preferred().wstring() + L"*";
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

}  // namespace

// A target whose path is too long for the plain form is replaced too.
TEST(FileReplacement, ATargetOfALongPathIsReplaced) {
  TempFolder folder;
  std::string relative;
  for (int level = 0; level < 3; ++level) {
    relative += std::string(90, static_cast<char>('a' + level)) + "/";
    std::filesystem::create_directory(folder.path(relative));
  }
  const std::string target = relative + "a.txt";
  ASSERT_GT(folder.path(target).wstring().size(), 260u);
  folder.write(target, "old");
  replaceFileContents(folder.uri(target), [](IOutStream* s) { writeText(s, "new"); });
  EXPECT_EQ("new", folder.read(target));
  EXPECT_EQ(std::vector<std::wstring>{L"a.txt"}, namesInLongFolder(folder.path(relative)));
}

namespace {

// The sharing a reader of the target may open it with: readers only, also writers, and
// also deleters.
const DWORD kReaderSharings[] = {FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};

win32::WinHandle openReader(const std::filesystem::path& file, DWORD sharing) {
  return win32::WinHandle(CreateFileW(file.wstring().c_str(), GENERIC_READ, sharing, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

// A reader that has the target open holds the rewrite back only until it lets go.
TEST(FileReplacement, ATargetAReaderHoldsIsReplacedOnceTheReaderLetsGo) {
  for (const DWORD sharing : kReaderSharings) {
    TempFolder folder;
    folder.write("a.txt", "old");
    folder.write("b.txt", "neighbour");
    win32::WinHandle reader = openReader(folder.path("a.txt"), sharing);
    ASSERT_TRUE(reader) << sharing;
    std::thread letGo([&reader] {
      Sleep(200);
      reader.reset();
    });
    EXPECT_NO_THROW(replaceFileContents(folder.uri("a.txt"), [](IOutStream* s) {
      writeText(s, "new");
    })) << sharing;
    letGo.join();
    EXPECT_EQ("new", folder.read("a.txt")) << sharing;
    EXPECT_EQ("neighbour", folder.read("b.txt")) << sharing;
    EXPECT_EQ(2, filesIn(folder)) << sharing;
  }
}

// A reader that keeps the target open fails the rewrite, which leaves the old content
// and no replacement file.
TEST(FileReplacement, ATargetAReaderKeepsOpenKeepsItsContent) {
  for (const DWORD sharing : kReaderSharings) {
    TempFolder folder;
    folder.write("a.txt", "old");
    folder.write("b.txt", "neighbour");
    const win32::WinHandle reader = openReader(folder.path("a.txt"), sharing);
    ASSERT_TRUE(reader) << sharing;
    try {
      replaceFileContents(folder.uri("a.txt"), [](IOutStream* s) { writeText(s, "new"); });
      ADD_FAILURE() << "replaced a held file " << sharing;
    } catch (const CError& error) {
      EXPECT_EQ(0u, testsupport::text(error.getDescription()).find("Error replacing the file: "))
          << testsupport::text(error.getDescription());
    }
    EXPECT_EQ("old", folder.read("a.txt")) << sharing;
    EXPECT_EQ("neighbour", folder.read("b.txt")) << sharing;
    EXPECT_EQ(2, filesIn(folder)) << sharing;
  }
}

TEST(FileReplacement, MissingFolderRaisesAndCreatesNothing) {
  TempFolder folder;
  EXPECT_ANY_THROW(
      replaceFileContents(folder.uri("no/such/a.txt"), [](IOutStream* s) { writeText(s, "x"); }));
  EXPECT_EQ(filesIn(folder), 0);
}

namespace {

// The id of a process that ran and has ended.
DWORD endedProcessId() {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  wchar_t command[] = L"cmd.exe /c exit 0";
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process)) {
    return 0;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return process.dwProcessId;
}

std::string tmpName(const std::string& target, DWORD pid, const std::string& rest) {
  return target + "." + std::to_string(pid) + rest;
}

}  // namespace

// A commit killed midway leaves its replacement file; the next commit that succeeds
// removes those of its own file whose process has ended, and nothing else.
TEST(FileReplacement, CommitsRemoveWhatEndedCommitsLeft) {
  const DWORD ended = endedProcessId();
  ASSERT_NE(ended, 0u);
  const DWORD neverRan = 0xFFFFFFF0;  // ids are multiples of four, far below this
  const DWORD running = GetCurrentProcessId();
  for (const std::string target : {"s.json", "s.xml"}) {
    TempFolder folder;
    // The count goes on past 2^31 (and round at 2^32) as digits without a sign.
    const std::vector<std::string> stale = {
        tmpName(target, ended, "-1.tmp"), tmpName(target, neverRan, "-77.tmp"),
        tmpName(target, ended, "-2147483648.tmp"), tmpName(target, ended, "-4294967295.tmp")};
    const std::vector<std::string> kept = {
        tmpName(target, running, "-999.tmp"),  // a commit of this process may be under way
        tmpName(target, ended, ".tmp"),        // not the pattern
        tmpName(target, ended, "-1.tmp.keep"),
        tmpName("other" + target, ended, "-1.tmp"),
        tmpName(target + "x", ended, "-1.tmp"),
        target + ".backup.tmp",
        target + ".x-1.tmp",
    };
    for (const std::string& name : stale) folder.write(name, "old");
    for (const std::string& name : kept) folder.write(name, "keep");
    std::filesystem::create_directory(folder.path(tmpName(target, ended, "-2.tmp")));

    P<IValueStore> store = getValueStoreManager()->createValueStore(folder.uri(target), 3);
    store->storeInt(String("a"), 1);
    store->commit();
    for (const std::string& name : stale) EXPECT_FALSE(folder.exists(name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(folder.read(name), "keep") << name;
    EXPECT_TRUE(folder.exists(tmpName(target, ended, "-2.tmp")));
    EXPECT_TRUE(folder.exists(target));
  }
}

// The sweep looks for what ended commits left by the plain path of the target, which
// Windows reads as another folder's file where a folder's name ends in a dot ("sub.\\s.json"
// as "sub\\s.json"). It runs only after a commit that succeeded, so that a store refused for
// such a name, where a file of the very name is there (the XML store already as it reads
// the file, the JSON store, which only writes here, as it commits), removes nothing in the
// other folder.
TEST(FileReplacement, AStoreRefusedForANameWindowsReadsAsAnotherSweepsNothing) {
  const DWORD ended = endedProcessId();
  ASSERT_NE(ended, 0u);
  for (const std::string target : {"s.json", "s.xml"}) {
    SCOPED_TRACE(target);
    TempFolder folder;
    std::filesystem::create_directory(folder.path("sub"));
    ASSERT_TRUE(CreateDirectoryW(TempFolder::longFormOf(folder.path("sub.")).c_str(), nullptr));
    const std::string leftover = "sub/" + tmpName(target, ended, "-1.tmp");
    folder.write(leftover, "old");
    folder.write("sub/" + target, "other");
    ASSERT_TRUE(win32::WinHandle(
        CreateFileW(TempFolder::longFormOf(folder.path("sub.\\" + target)).c_str(), GENERIC_WRITE,
                    0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
    const P<IURI> uri = make<CURI>(folder.uri("")->toString().append(("sub./" + target).c_str()));
    EXPECT_THROW(
        {
          P<IValueStore> store =
              getValueStoreManager()->createValueStore(uri, IValueStore::kModeWrite);
          store->storeInt(String("a"), 1);
          store->commit();
        },
        CFileAccessDeniedError);
    EXPECT_EQ("old", folder.read(leftover));
    EXPECT_EQ("other", folder.read("sub/" + target));
  }
}

// A relative target names the file of the folder that was current when the rewrite
// began. Another thread may change the current folder at any time: here the writer
// does, and the new content still goes to that file, or, where the rewrite fails part
// way or the caller discards its replacement file, the replacement file is still
// found and removed. The file of the same name in the new current folder, and its
// neighbour, are untouched.
TEST(FileReplacement, ARelativeTargetStaysWithTheFolderCurrentWhenTheRewriteBegan) {
  const struct {
    const char* what;
    // Rewrites the relative target; moveOn makes the other folder the current one.
    std::function<void(IURI* target, const std::function<void()>& moveOn)> rewrite;
    const char* content;  // what the target holds afterwards
    bool raises;
  } cases[] = {
      {"replaced",
       [](IURI* target, const std::function<void()>& moveOn) {
         replaceFileContents(target, [&](IOutStream* s) {
           writeText(s, "new");
           moveOn();
         });
       },
       "new", false},
      {"the writer fails",
       [](IURI* target, const std::function<void()>& moveOn) {
         replaceFileContents(target, [&](IOutStream* s) {
           writeText(s, "new");
           moveOn();
           throw CError(String("disk trouble"));
         });
       },
       "old", true},
      {"a reader keeps the target",
       [](IURI* target, const std::function<void()>& moveOn) {
         const win32::WinHandle reader =
             openReader(std::filesystem::absolute(L"t.txt"), FILE_SHARE_READ);
         ASSERT_TRUE(reader);
         replaceFileContents(target, [&](IOutStream* s) {
           writeText(s, "new");
           moveOn();
         });
       },
       "old", true},
      {"the replacement file is discarded",
       [](IURI* target, const std::function<void()>& moveOn) {
         const P<IURI> replacement = createReplacementFile(target);
         moveOn();
         discardFile(replacement);
       },
       "old", false},
  };
  for (const auto& c : cases) {
    TempFolder began, other;
    began.write("t.txt", "old");
    other.write("t.txt", "other's");
    other.write("b.txt", "neighbour");
    CurrentFolderChange current(began.path(""));
    ASSERT_TRUE(current.changed()) << c.what;
    CURI target(String("t.txt"));
    const std::wstring otherFolder = other.path("").wstring();
    bool raised = false;
    try {
      c.rewrite(&target, [&otherFolder] { SetCurrentDirectoryW(otherFolder.c_str()); });
    } catch (const CError& error) {
      raised = true;
      EXPECT_TRUE(c.raises) << c.what << ": " << testsupport::text(error.getDescription());
    }
    EXPECT_EQ(c.raises, raised) << c.what;
    EXPECT_EQ(c.content, began.read("t.txt")) << c.what;
    EXPECT_EQ(1, filesIn(began)) << c.what;
    EXPECT_EQ("other's", other.read("t.txt")) << c.what;
    EXPECT_EQ("neighbour", other.read("b.txt")) << c.what;
    EXPECT_EQ(2, filesIn(other)) << c.what;
  }
}

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "ValueStoresTestSupport.h"
#include "vemo/CError.h"
#include "vemo/FileReplacement.h"
#include "vemo/IValueStoreManager.h"

using namespace vemo;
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

// A writer that fails half-way leaves the old file whole and no temporary file.
TEST(FileReplacement, FailedWriteKeepsTheOldFile) {
  TempFolder folder;
  folder.write("a.txt", "old content");
  EXPECT_THROW(replaceFileContents(folder.uri("a.txt"),
                                   [](IOutStream* s) {
                                     writeText(s, "new beginning");
                                     throw CError(String("disk trouble"));
                                   }),
               CError);
  EXPECT_EQ(folder.read("a.txt"), "old content");
  EXPECT_EQ(filesIn(folder), 1);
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
    const std::vector<std::string> stale = {tmpName(target, ended, "-1.tmp"),
                                            tmpName(target, neverRan, "-77.tmp")};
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

// Two processes on one store file: a reader never makes the other's commits fail, a
// commit never makes the other's open fail, and of two writers the last commit wins
// with a whole file.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "../support/TempFolder.h"
#include "StoreSharingPeer.h"
#include "ValueStoresTestSupport.h"
#include "vemo/CException.h"
#include "vemo/IValueStoreManager.h"
#include "vemo/WideText.h"
#include "vemo/win32/WinHandle.h"

using namespace vemo;
using namespace valuestorestest;
using testsupport::TempFolder;
using win32::WinHandle;

namespace {

const DWORD kPeerWaitMs = 60000;
// The peer's exit code for a run with no failed pass.
const DWORD kPeerCleanRun = 100;

// valuestores_store_peer in a process of its own, reading or committing the file until
// it is stopped.
class StorePeer {
 public:
  StorePeer(const std::wstring& role, const std::filesystem::path& file) {
    static int counter = 0;
    const std::wstring base = L"zeb2_store_peer_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                              std::to_wstring(++counter);
    m_started.reset(CreateEventW(nullptr, TRUE, FALSE, (base + L"_started").c_str()));
    m_stop.reset(CreateEventW(nullptr, TRUE, FALSE, (base + L"_stop").c_str()));
    std::wstring command = L"valuestores_store_peer.exe " + role + L" \"" + file.wstring() +
                           L"\" " + base + L"_started " + base + L"_stop";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
      m_process.reset(process.hProcess);
      CloseHandle(process.hThread);
    }
  }
  ~StorePeer() {
    if (!m_process) return;
    SetEvent(m_stop.get());
    if (WaitForSingleObject(m_process.get(), kPeerWaitMs) != WAIT_OBJECT_0) {
      TerminateProcess(m_process.get(), 1);
    }
  }

  // Whether it runs and has made its first pass.
  bool started() {
    if (!m_process || !m_started) return false;
    HANDLE either[] = {m_started.get(), m_process.get()};
    return WaitForMultipleObjects(2, either, FALSE, kPeerWaitMs) == WAIT_OBJECT_0;
  }
  // Stops it: 100 plus the number of its passes that failed.
  DWORD stop() {
    SetEvent(m_stop.get());
    if (WaitForSingleObject(m_process.get(), kPeerWaitMs) != WAIT_OBJECT_0) return 999;
    DWORD code = 999;
    GetExitCodeProcess(m_process.get(), &code);
    return code;
  }

 private:
  WinHandle m_started;
  WinHandle m_stop;
  WinHandle m_process;
};

// Passes of this process that failed, and the first error.
struct Failures {
  int count = 0;
  std::wstring first;
  void add(const std::wstring& error) {
    if (error.empty()) return;
    if (count++ == 0) first = error;
  }
};

const char* const kStoreFiles[] = {"s.json", "s.xml"};
const int kPasses = 200;

P<IValueStore> openStore(const TempFolder& folder, const char* name, int mode) {
  return getValueStoreManager()->createValueStore(folder.uri(name), mode);
}

std::wstring commitRound(IValueStore* store, int round) {
  try {
    storeRound(store, GetCurrentProcessId(), round);
  } catch (const CException& e) {
    return toWideText(e.getDescription());
  }
  return std::wstring();
}

std::wstring readWhole(const TempFolder& folder, const char* name) {
  try {
    return wholenessError(openStore(folder, name, 1));
  } catch (const CException& e) {
    return toWideText(e.getDescription());
  }
}

// A store of the file that commits kPasses times while a peer of the role works on the
// same file in another process: no pass of either fails and the file is whole afterwards.
P<IValueStore> commitBesidePeer(const std::wstring& role, const TempFolder& folder,
                                const char* name) {
  P<IValueStore> store = openStore(folder, name, 3);
  storeRound(store, GetCurrentProcessId(), 0);
  StorePeer peer(role, folder.path(name));
  EXPECT_TRUE(peer.started()) << name;
  Failures failures;
  for (int round = 1; round <= kPasses; ++round) failures.add(commitRound(store, round));
  EXPECT_EQ(peer.stop(), kPeerCleanRun) << name;
  EXPECT_EQ(failures.count, 0) << name << ": " << text(fromWideText(failures.first));
  EXPECT_EQ(readWhole(folder, name), L"") << name;
  return store;
}

}  // namespace

TEST(StoreSharing, AReaderInAnotherProcessNeverFailsACommit) {
  for (const char* name : kStoreFiles) {
    TempFolder folder;
    commitBesidePeer(L"read", folder, name);
  }
}

TEST(StoreSharing, ACommitInAnotherProcessNeverFailsAnOpen) {
  for (const char* name : kStoreFiles) {
    TempFolder folder;
    storeRound(openStore(folder, name, 3), GetCurrentProcessId(), 0);
    StorePeer writer(L"commit", folder.path(name));
    ASSERT_TRUE(writer.started()) << name;
    Failures failures;
    for (int pass = 0; pass < kPasses; ++pass) failures.add(readWhole(folder, name));
    EXPECT_EQ(writer.stop(), kPeerCleanRun) << name;
    EXPECT_EQ(failures.count, 0) << name << ": " << text(fromWideText(failures.first));
  }
}

// Neither writer's commits fail; the file is always one writer's whole content, the
// last commit's in the end, and no replacement file is left.
TEST(StoreSharing, OfTwoWritersTheLastCommitWinsWithAWholeFile) {
  for (const char* name : kStoreFiles) {
    TempFolder folder;
    P<IValueStore> store = commitBesidePeer(L"commit", folder, name);

    // Whoever committed last so far, one more commit of this store wins.
    storeRound(store, GetCurrentProcessId(), kPasses + 1);
    P<IValueStore> reread = openStore(folder, name, 1);
    EXPECT_EQ(toWideText(reread->loadString(String(kSharedKey), String(), nullptr)),
              sharedText(GetCurrentProcessId(), kPasses + 1))
        << name;
    EXPECT_EQ(filesIn(folder), 1) << name;
  }
}

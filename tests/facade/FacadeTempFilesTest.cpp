/*
 * Lets eight threads call createTempFile on one CSystem at the same time, then removes the files
 * with a single deleteTempFiles call and counts those still on disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../support/TestText.h"
#include "FacadeTestSupport.h"

using namespace vemo;
using namespace vemo::win32;
using namespace facadetest;

TEST(FacadeTempFiles, FilesMadeOnEightThreadsAtOnceAreAllRecordedAndDeletedTogether) {
  const int kThreads = 8;
  const int kFilesEach = 150;
  onOwnThread([&] {
    P<CSystem> system = make<CSystem>();
    // The process ID keeps the names of test processes that run side by side apart.
    const String prefix =
        String("zeb2threads") + String::fromLatin1(std::to_string(GetCurrentProcessId()).c_str());
    std::vector<std::vector<P<IURI>>> made(kThreads);
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // A thread writes to its own slot of vectors sized beforehand, so no lock is needed. The
      // index is captured by value because the loop goes on changing it.
      threads.emplace_back([&, t] {
        // An exception that leaves a thread function ends the process, so its text is kept and
        // checked after the join.
        try {
          for (int i = 0; i < kFilesEach; ++i) {
            made[t].push_back(system->createTempFile(prefix, String(".tmp")));
          }
        } catch (const std::exception& error) {
          failures[t] = error.what();
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    system->deleteTempFiles();
    int madeCount = 0;
    int left = 0;
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ("", failures[t]) << "thread " << t;
      for (const P<IURI>& file : made[t]) {
        ++madeCount;
        if (!system->fileExists(file)) continue;
        ++left;
        system->deleteFile(file);
      }
    }
    // 8 * 150 = 1200 files are due, so a thread that stopped early shows up here too.
    EXPECT_EQ(kThreads * kFilesEach, madeCount);
    EXPECT_EQ(0, left) << "files the list lost stay behind";
  });
}

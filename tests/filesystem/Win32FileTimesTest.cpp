/*
 * Checks the creation, access and write times that CFileTimes reports for files and folders. A
 * test stamps known times on an entry with setTimes, then expectKnownTimes compares the getters
 * with those constants and, for creation, with what reportedTimes reads back from the file system.
 * Stamping has to come before the comparison, since the constants are the expected values for
 * access and write.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "../support/TempFolder.h"
#include "FileSystemTestSupport.h"
#include "vemo/win32/CFileTimes.h"
#include "vemo/win32/FileTimeConversions.h"
#include "vemo/win32/WinHandle.h"

using namespace vemo;

namespace {

struct KnownTimes {
  FILETIME creation;
  FILETIME lastAccess;
  FILETIME lastWrite;
};

// The third field is the day of the week, which SystemTimeToFileTime ignores, so 0 serves for any
// date. Minute and second are fixed at 30 and 15, and the result counts as UTC.
FILETIME fileTime(WORD year, WORD month, WORD day, WORD hour, WORD milliseconds) {
  SYSTEMTIME system = {year, month, 0, day, hour, 30, 15, milliseconds};
  FILETIME time;
  SystemTimeToFileTime(&system, &time);
  return time;
}

// The three dates lie years apart, so a getter that returned the wrong field would be noticed.
const KnownTimes kKnown = {fileTime(2001, 2, 3, 4, 789), fileTime(2019, 12, 31, 23, 1),
                           fileTime(2010, 6, 7, 8, 500)};

// Sets the three times of a file or folder through a handle of its own.
void setTimes(const std::filesystem::path& path, const KnownTimes& times) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; without it the folder test
  // could not set its times.
  win32::WinHandle handle(CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(handle.isValid());
  ASSERT_TRUE(SetFileTime(handle.get(), &times.creation, &times.lastAccess, &times.lastWrite));
}

// The times the file system itself reports, through a handle of the test's own.
KnownTimes reportedTimes(const std::filesystem::path& path) {
  KnownTimes times = {};
  win32::WinHandle handle(CreateFileW(path.wstring().c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // ASSERT_TRUE cannot be used in a function that returns a value. After a failed open the times
  // stay zeroed.
  EXPECT_TRUE(handle.isValid());
  EXPECT_TRUE(GetFileTime(handle.get(), &times.creation, &times.lastAccess, &times.lastWrite));
  return times;
}

// Every time as the file system reports it; last access and last write as they were set
// (not every file system keeps a creation time of its own).
void expectKnownTimes(IFileTimes* times, const std::filesystem::path& path) {
  KnownTimes reported = reportedTimes(path);
  EXPECT_EQ(times->getCreationTime(), win32::fileTimeToMilliseconds(&reported.creation));
  EXPECT_EQ(times->getLastAccessTime(), win32::fileTimeToMilliseconds(&kKnown.lastAccess));
  EXPECT_EQ(times->getLastWriteTime(), win32::fileTimeToMilliseconds(&kKnown.lastWrite));
  // The number fixes the epoch independently of fileTimeToMilliseconds: it counts from 1900-01-01
  // UTC, which is 2208988800000 ms before 1970, plus 1275899415500 ms from there to the date.
  EXPECT_EQ(times->getLastWriteTime(), 3484888215500LL) << "2010-06-07 08:30:15.500";
}

TEST(Win32FileTimesTest, AFileReportsItsTimesInMilliseconds) {
  testsupport::TempFolder temp;
  temp.write("a.txt", "abc");
  setTimes(temp.path("a.txt"), kKnown);
  P<IFileTimes> times = make<win32::CFileTimes>(temp.uri("a.txt"));
  expectKnownTimes(times, temp.path("a.txt"));
}

TEST(Win32FileTimesTest, AFileOpenForWritingElsewhereReportsItsTimes) {
  testsupport::TempFolder temp;
  temp.write("busy.txt", "abc");
  setTimes(temp.path("busy.txt"), kKnown);
  // A writer that lets others read only, as editors and loggers do.
  win32::WinHandle writer(CreateFileW(temp.path("busy.txt").wstring().c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer.isValid());
  // The writer is still open here. Opening the file for reading its data without sharing write
  // access would fail with a sharing violation.
  expectKnownTimes(make<win32::CFileTimes>(temp.uri("busy.txt")), temp.path("busy.txt"));
}

TEST(Win32FileTimesTest, AFolderReportsItsTimes) {
  testsupport::TempFolder temp;
  std::filesystem::create_directories(temp.path("folder"));
  setTimes(temp.path("folder"), kKnown);
  expectKnownTimes(make<win32::CFileTimes>(temp.uri("folder")), temp.path("folder"));
  // The same folder with a trailing slash must give the same times.
  expectKnownTimes(make<win32::CFileTimes>(temp.uri("folder/")), temp.path("folder"));
}

TEST(Win32FileTimesTest, WhatCannotBeOpenedReportsZeroTimes) {
  testsupport::TempFolder temp;
  const char* uris[] = {"", "fake:/a.txt"};
  std::vector<P<IURI>> missing = {temp.uri("missing.txt"), fstest::uri(uris[0]),
                                  fstest::uri(uris[1]), nullptr};
  // The list ends with a null URI, so construction has to cope with that too; failure shows as
  // zeros, not as an exception.
  for (const P<IURI>& uri : missing) {
    SCOPED_TRACE(fstest::text(uri.get()));
    P<IFileTimes> times = make<win32::CFileTimes>(uri);
    EXPECT_EQ(times->getCreationTime(), 0);
    EXPECT_EQ(times->getLastAccessTime(), 0);
    EXPECT_EQ(times->getLastWriteTime(), 0);
  }
}

}  // namespace

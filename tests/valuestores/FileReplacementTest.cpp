#include <gtest/gtest.h>

#include <filesystem>

#include "../support/TempFolder.h"
#include "ValueStoresTestSupport.h"
#include "vemo/CError.h"
#include "vemo/FileReplacement.h"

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

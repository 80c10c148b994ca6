#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "../support/TempFolder.h"
#include "../support/TestText.h"
#include "vemo/CFileError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CObject.h"
#include "vemo/ICopyProgressListener.h"
#include "vemo/ISystem.h"
#include "vemo/win32/WinHandle.h"

using namespace vemo;
using testsupport::TempFolder;
using testsupport::text;

namespace {

class CProgressRecorder : public CObject, public ICopyProgressListener {
 public:
  bool onProgress(int64_t done, int64_t total) override {
    reports.emplace_back(done, total);
    return false;
  }
  std::vector<std::pair<int64_t, int64_t>> reports;
};

class FacadeMove : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("source.opus", "SOURCE");
    folder.write("taken.opus", "TAKEN");
  }
  P<IURI> uri(const char* name) { return folder.uri(name); }

  TempFolder folder;
  P<ISystem>& system = getSystem();
};

TEST_F(FacadeMove, ToAFreeNameWithProgress) {
  P<CProgressRecorder> progress = make<CProgressRecorder>();
  system->moveFile(uri("source.opus").get(), uri("moved.opus").get(), false, progress.get());
  EXPECT_FALSE(folder.exists("source.opus"));
  EXPECT_EQ("SOURCE", folder.read("moved.opus"));
  const std::vector<std::pair<int64_t, int64_t>> expected = {{0, 6}, {6, 6}};
  EXPECT_EQ(expected, progress->reports);
  EXPECT_EQ(1, progress->getRefCount()) << "the listener is let go";
}

TEST_F(FacadeMove, OntoAnExistingFile) {
  struct Case {
    const char* name;
    bool overwrite;
    bool moved;
  };
  const Case cases[] = {{"kept without overwrite", false, false},
                        {"replaced with overwrite", true, true}};
  for (const Case& c : cases) {
    SetUp();
    P<IURI> source = uri("source.opus");
    P<IURI> taken = uri("taken.opus");
    try {
      system->moveFile(source.get(), taken.get(), c.overwrite);
      EXPECT_TRUE(c.moved) << c.name << ": no error";
    } catch (const CFileError& e) {
      EXPECT_FALSE(c.moved) << c.name;
      EXPECT_EQ("Error moving file '" + text(source->toString()) + "' to '" +
                    text(taken->toString()) + "'.",
                text(e.getDescription()))
          << c.name;
    }
    EXPECT_EQ(c.moved ? "SOURCE" : "TAKEN", folder.read("taken.opus")) << c.name;
    EXPECT_EQ(!c.moved, folder.exists("source.opus")) << c.name;
  }
}

TEST_F(FacadeMove, AMoveThatFailsKeepsTheDestination) {
  // The source is held open without sharing, so it cannot be moved away.
  win32::WinHandle held(CreateFileW(folder.path("source.opus").wstring().c_str(), GENERIC_READ, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  EXPECT_THROW(system->moveFile(uri("source.opus").get(), uri("taken.opus").get(), true),
               CFileError);
  held.reset();
  EXPECT_EQ("TAKEN", folder.read("taken.opus"));
  EXPECT_EQ("SOURCE", folder.read("source.opus"));
}

TEST_F(FacadeMove, AMissingSourceMovesNothing) {
  P<CProgressRecorder> progress = make<CProgressRecorder>();
  EXPECT_THROW(
      system->moveFile(uri("missing.opus").get(), uri("taken.opus").get(), true, progress.get()),
      CFileNotFoundError);
  EXPECT_TRUE(progress->reports.empty());
  EXPECT_EQ("TAKEN", folder.read("taken.opus"));
}

}  // namespace

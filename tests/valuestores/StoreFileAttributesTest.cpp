// A commit keeps the attributes of the file it replaces, and refuses a read-only file.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "../support/TempFolder.h"
#include "ValueStoresTestSupport.h"
#include "vemo/CException.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/IValueStoreManager.h"

using namespace vemo;
using namespace valuestorestest;
using testsupport::TempFolder;

namespace {

const char* const kStoreFiles[] = {"s.json", "s.xml"};

DWORD attributesOf(const TempFolder& folder, const std::string& name) {
  return GetFileAttributesW(folder.path(name).wstring().c_str());
}

bool setAttributes(const TempFolder& folder, const std::string& name, DWORD attributes) {
  return SetFileAttributesW(folder.path(name).wstring().c_str(), attributes) != 0;
}

// A store over the file with one value changed and committed.
void changeAndCommit(const TempFolder& folder, const std::string& name) {
  P<IValueStore> store = getValueStoreManager()->createValueStore(folder.uri(name), 3);
  store->storeInt(String("a"), 2);
  store->commit();
}

void makeStoreFile(const TempFolder& folder, const std::string& name) {
  P<IValueStore> store = getValueStoreManager()->createValueStore(folder.uri(name), 3);
  store->storeInt(String("a"), 1);
  store->commit();
}

// A commit of a change is refused as access denied, with a description that names the
// file and holds the word saying why.
void expectCommitRefused(const TempFolder& folder, const std::string& name, const char* why) {
  try {
    changeAndCommit(folder, name);
    ADD_FAILURE() << name << ": no error";
  } catch (const CFileAccessDeniedError& e) {
    const std::string description = text(e.getDescription());
    EXPECT_NE(description.find(why), std::string::npos) << description;
    EXPECT_NE(description.find(name), std::string::npos) << description;
  } catch (const CException& e) {
    ADD_FAILURE() << name << ": " << text(e.getDescription());
  }
}

int valueOf(const TempFolder& folder, const std::string& name) {
  return getValueStoreManager()
      ->createValueStore(folder.uri(name), 1)
      ->loadInt(String("a"), 0, nullptr);
}

}  // namespace

TEST(StoreFileAttributes, CommitKeepsTheAttributesOfTheFile) {
  const struct {
    const char* what;
    DWORD attributes;
  } cases[] = {
      {"hidden", FILE_ATTRIBUTE_HIDDEN},
      {"system", FILE_ATTRIBUTE_SYSTEM},
      {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {"archive", FILE_ATTRIBUTE_ARCHIVE},
      {"hidden and archive", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
  };
  for (const char* name : kStoreFiles) {
    for (const auto& c : cases) {
      TempFolder folder;
      makeStoreFile(folder, name);
      folder.write("neighbour.txt", "keep");
      ASSERT_TRUE(setAttributes(folder, name, c.attributes)) << c.what;
      const DWORD before = attributesOf(folder, name);
      ASSERT_EQ(before & c.attributes, c.attributes) << c.what;
      changeAndCommit(folder, name);
      EXPECT_EQ(attributesOf(folder, name), before) << name << ", " << c.what;
      EXPECT_EQ(valueOf(folder, name), 2) << name << ", " << c.what;
      EXPECT_EQ(folder.read("neighbour.txt"), "keep");
      EXPECT_EQ(filesIn(folder), 2) << name << ", " << c.what;
    }
  }
}

// Windows does not let a read-only file be replaced: the commit says so and leaves the
// file as it was.
TEST(StoreFileAttributes, ReadOnlyFileIsRefused) {
  for (const char* name : kStoreFiles) {
    for (DWORD attributes :
         {DWORD(FILE_ATTRIBUTE_READONLY), DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)}) {
      TempFolder folder;
      makeStoreFile(folder, name);
      const std::string before = folder.read(name);
      ASSERT_TRUE(setAttributes(folder, name, attributes));
      const DWORD attributesBefore = attributesOf(folder, name);
      expectCommitRefused(folder, name, "read-only");
      EXPECT_EQ(folder.read(name), before) << name;
      EXPECT_EQ(attributesOf(folder, name), attributesBefore) << name;
      EXPECT_EQ(filesIn(folder), 1) << name;
      ASSERT_TRUE(setAttributes(folder, name, FILE_ATTRIBUTE_NORMAL));
    }
  }
}

// A folder that has the store file's name cannot be replaced by a file: the commit says
// so at once, naming it, and the folder keeps what it holds.
TEST(StoreFileAttributes, FolderOfTheFilesNameIsRefused) {
  for (const char* name : kStoreFiles) {
    TempFolder folder;
    ASSERT_TRUE(CreateDirectoryW(folder.path(name).wstring().c_str(), nullptr)) << name;
    folder.write(std::string(name) + "/inside.txt", "keep");
    expectCommitRefused(folder, name, "folder");
    EXPECT_NE(attributesOf(folder, name) & FILE_ATTRIBUTE_DIRECTORY, 0u) << name;
    EXPECT_EQ(folder.read(std::string(name) + "/inside.txt"), "keep") << name;
    EXPECT_EQ(filesIn(folder), 1) << name;
  }
}

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "vemo/win32/WinHandle.h"

using testsupport::TempFolder;

namespace {

// The path in the long form, which Windows takes as it stands: the only way to a file
// whose name Windows otherwise takes for a device.
std::wstring longFormOf(const std::filesystem::path& path) {
  return L"\\\\?\\" + std::filesystem::absolute(path).make_preferred().wstring();
}

bool makeFileInLongForm(const std::filesystem::path& path) {
  vemo::win32::WinHandle file(CreateFileW(longFormOf(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), "{}", 2, &written, nullptr) && written == 2;
}

bool existsInLongForm(const std::filesystem::path& path) {
  return GetFileAttributesW(longFormOf(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Files whose names Windows takes for devices can only be made and removed in the long
// form: by the plain name the removal would reach the device and leave the file, or
// wait on the device. The test's folder goes with them, and so does one it holds.
TEST(TempFolder, AFolderHoldingFilesNamedLikeDevicesIsRemovedWithThem) {
  std::filesystem::path root;
  {
    TempFolder folder;
    root = folder.path("");
    std::filesystem::create_directory(folder.path("sub"));
    folder.write("neighbour.txt", "next door");
    for (const char* name : {"nul.json", "sub/nul.json", "sub/aux .json", "CON"}) {
      ASSERT_TRUE(makeFileInLongForm(folder.path(name))) << name;
      ASSERT_TRUE(existsInLongForm(folder.path(name))) << name;
    }
  }
  EXPECT_FALSE(existsInLongForm(root)) << "the folder is left";
}

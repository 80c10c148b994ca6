#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FacadeTestSystem.h"
#include "tests/filesystem/FileSystemTestSupport.h"
#include "tests/support/TempFolder.h"
#include "vemo/CFileError.h"
#include "vemo/CFileSystemManager.h"
#include "vemo/IPathes.h"
#include "vemo/IStreamManager.h"

namespace facadetest {

// The facade's own file system in the tests: real files under "file" URIs, every call
// logged. Creating an existing folder with failIfExists fails, and copies are made
// here, as the Windows file system does them.
class CFacadeDiskFileSystem : public fstest::CDiskFileSystem {
 public:
  bool createFolder(const vemo::IURI* uri, bool failIfExists) override {
    const std::filesystem::path path = pathOf(uri);
    std::error_code error;
    if (failIfExists && std::filesystem::exists(path, error)) {
      log("createFolder(fails, exists)", uri);
      throw vemo::CFileError(vemo::String("The folder exists."), uri);
    }
    return fstest::CDiskFileSystem::createFolder(uri, failIfExists);
  }

  void copyFile(const vemo::IURI* source, const vemo::IURI* destination, bool overwrite,
                vemo::ICopyProgressListener*) override {
    calls.push_back("copyFile " + fstest::text(source) + " " + fstest::text(destination));
    const auto option = overwrite ? std::filesystem::copy_options::overwrite_existing
                                  : std::filesystem::copy_options::none;
    std::error_code error;
    if (!std::filesystem::copy_file(pathOf(source), pathOf(destination), option, error)) {
      throw vemo::CFileError(vemo::String("The copy failed."), destination);
    }
  }

  static std::filesystem::path pathOf(const vemo::IURI* uri) {
    vemo::String path = vemo::String::toWCharZ(vemo::uriToWindowsPath(uri, false));
    return std::filesystem::path(static_cast<const wchar_t*>(path.getData()));
  }
};

// Hears the progress of a copy or move.
class CProgressRecord : public vemo::CObject, public virtual vemo::ICopyProgressListener {
 public:
  std::vector<std::pair<int64_t, int64_t>> calls;
  bool answer = true;
  bool onProgress(int64_t done, int64_t total) override {
    calls.emplace_back(done, total);
    return answer;
  }
};

// A test facade whose own file system is a logging disk file system, with a manager of
// its own that serves "mem" URIs from memory (also through the stream manager).
class FacadeFileSystemsTest : public ::testing::Test {
 protected:
  FacadeFileSystemsTest() {
    system->ownFileSystem = own;
    system->manager = manager.get();
    manager->registerFileSystem(memory);
    vemo::getStreamManager()->registerFactory(memory);
  }
  ~FacadeFileSystemsTest() override { vemo::getStreamManager()->unregisterFactory(memory); }

  vemo::P<vemo::IURI> uri(const std::string& name) { return temp.uri(name); }
  vemo::P<vemo::IURI> memoryURI(const std::string& path) { return memory->uriOf(path); }

  testsupport::TempFolder temp;
  vemo::P<CFacadeTestSystem> system = vemo::make<CFacadeTestSystem>();
  vemo::P<CFacadeDiskFileSystem> own = vemo::make<CFacadeDiskFileSystem>();
  vemo::P<fstest::CMemoryFileSystem> memory =
      vemo::make<fstest::CMemoryFileSystem>("mem", "mem:volume");
  vemo::P<vemo::CFileSystemManager> manager = vemo::make<vemo::CFileSystemManager>();
};

}  // namespace facadetest

#pragma once
#include <filesystem>
#include <string>

#include "tests/filesystem/FileSystemTestSupport.h"
#include "vemo/CFileError.h"
#include "vemo/IPathes.h"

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

}  // namespace facadetest

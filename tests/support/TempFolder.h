#pragma once
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vemo/IPathes.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace testsupport {

// A folder of its own under the temporary folder, removed with everything in it when
// the test ends.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    m_path =
        std::filesystem::temp_directory_path() /
        ("vemo_test_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter));
    // Process ids come round again: a folder left by a program that crashed starts empty.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path path(const std::string& name) const { return m_path / name; }

  // The "file" URI of a file in the folder.
  vemo::P<vemo::IURI> uri(const std::string& name) const {
    return vemo::windowsPathToURI(vemo::String::fromWChar(path(name).wstring().c_str()));
  }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream file(path(name), std::ios::binary);
    file << bytes;
  }

  std::string read(const std::string& name) const {
    std::ifstream file(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

 private:
  std::filesystem::path m_path;
};

}  // namespace testsupport

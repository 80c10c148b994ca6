#pragma once
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vemo/IPathes.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/win32/WinHandle.h"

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
    removeTree(longFormOf(m_path));
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() { removeTree(longFormOf(m_path)); }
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

  // The path in the long form ("\\?\"), which Windows takes as it stands: by its plain
  // name a file named like a device ("nul.json", "sub/aux .json", made in the long form)
  // is the device, which no delete removes and a serial port keeps waiting, and a tree
  // deeper than 260 characters is out of reach.
  static std::wstring longFormOf(const std::filesystem::path& path) {
    const std::wstring full = std::filesystem::absolute(path).make_preferred().wstring();
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
  }

  // Removes the folder, named in the long form, with everything in it. Each entry is
  // tried once, so a delete that fails can never hold the test up: what cannot be removed
  // stays, and the folders above it with it. A link to a folder is removed without being
  // entered.
  static void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    vemo::win32::WinFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (search) {
      do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") {
          removeEntry(folder + L"\\" + name, entry.dwFileAttributes);
        }
      } while (FindNextFileW(search.get(), &entry));
      search.reset();
    }
    RemoveDirectoryW(folder.c_str());
  }

 private:
  static void removeEntry(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      DeleteFileW(path.c_str());
    } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      RemoveDirectoryW(path.c_str());
    } else {
      removeTree(path);
    }
  }

  std::filesystem::path m_path;
};

}  // namespace testsupport

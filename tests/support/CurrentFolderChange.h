#pragma once
#include <windows.h>

#include <filesystem>
#include <string>

namespace testsupport {

// Makes the folder the current one, and the one that was current so again at the end.
class CurrentFolderChange {
 public:
  explicit CurrentFolderChange(const std::filesystem::path& folder) {
    wchar_t current[MAX_PATH];
    m_saved.assign(current, GetCurrentDirectoryW(MAX_PATH, current));
    m_changed = SetCurrentDirectoryW(folder.wstring().c_str()) != FALSE;
  }
  ~CurrentFolderChange() { SetCurrentDirectoryW(m_saved.c_str()); }
  CurrentFolderChange(const CurrentFolderChange&) = delete;
  CurrentFolderChange& operator=(const CurrentFolderChange&) = delete;

  bool changed() const { return m_changed; }

 private:
  std::wstring m_saved;
  bool m_changed = false;
};

}  // namespace testsupport

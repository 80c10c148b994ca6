#include "host/zebhost/CTempFolder.h"

#include <process.h>

namespace zeb2 {
namespace zebhost {

CTempFolder::CTempFolder(const std::wstring& name) {
  // The process id keeps parallel runs apart.
  m_path = std::filesystem::temp_directory_path() /
           (L"zebhost-" + name + L"-" + std::to_wstring(_getpid()));
  std::filesystem::remove_all(m_path);
  std::filesystem::create_directories(m_path);
}

CTempFolder::~CTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace zebhost
}  // namespace zeb2

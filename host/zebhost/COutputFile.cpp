#include "host/zebhost/COutputFile.h"

#include <windows.h>

#include "host/zebhost/CZebHostError.h"

namespace zeb2 {
namespace zebhost {

namespace {
const wchar_t kTemporarySuffix[] = L".zebhost-part";
}

COutputFile::COutputFile(const std::wstring& path)
    : m_path(path), m_temporaryPath(path + kTemporarySuffix) {}

COutputFile::~COutputFile() {
  if (!m_committed) DeleteFileW(m_temporaryPath.c_str());
}

void COutputFile::commit() {
  if (!MoveFileExW(m_temporaryPath.c_str(), m_path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    throw CZebHostError("cannot write " + narrow(m_path) + " (Windows error " +
                        std::to_string(GetLastError()) + ")");
  }
  m_committed = true;
}

}  // namespace zebhost
}  // namespace zeb2

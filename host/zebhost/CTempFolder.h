#pragma once
#include <filesystem>
#include <string>

namespace zeb2 {
namespace zebhost {

// A fresh folder of its own under the temporary folder, deleted with everything in it
// when the object goes.
class CTempFolder {
 public:
  explicit CTempFolder(const std::wstring& name);
  ~CTempFolder();
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  std::wstring file(const std::wstring& name) const { return (m_path / name).wstring(); }

 private:
  std::filesystem::path m_path;
};

}  // namespace zebhost
}  // namespace zeb2

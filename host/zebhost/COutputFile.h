#pragma once
#include <string>

namespace zeb2 {
namespace zebhost {

// An output file written under a temporary name beside its final one and renamed only
// when the conversion has succeeded: a failed conversion leaves no partial file, and
// an earlier file of that name stays until it is replaced.
class COutputFile {
 public:
  explicit COutputFile(const std::wstring& path);
  // Deletes the temporary file unless it was committed.
  ~COutputFile();
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Where to write; closed before commit().
  const std::wstring& temporaryPath() const { return m_temporaryPath; }
  // Moves the temporary file to the final name, replacing what is there; throws
  // CZebHostError when it cannot.
  void commit();

 private:
  std::wstring m_path;
  std::wstring m_temporaryPath;
  bool m_committed = false;
};

}  // namespace zebhost
}  // namespace zeb2

#pragma once
#include <cstdio>
#include <memory>
#include <string>

namespace zeb2 {
namespace zebhost {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
// A C runtime file closed on every path out of its scope.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Null when the file cannot be opened in the mode ("rb", "wb").
inline FileHandle openFile(const std::wstring& path, const wchar_t* mode) {
  return FileHandle(_wfopen(path.c_str(), mode));
}

}  // namespace zebhost
}  // namespace zeb2

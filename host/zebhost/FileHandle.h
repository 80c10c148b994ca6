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

// Bytes of a file's stdio buffer: with the C runtime's 4 KB, a WAV file costs one system
// call for every 20 ms of CD audio.
const size_t kFileBufferBytes = 256 * 1024;

// Null when the file cannot be opened in the mode ("rb", "wb").
inline FileHandle openFile(const std::wstring& path, const wchar_t* mode) {
  FileHandle file(_wfopen(path.c_str(), mode));
  if (file) std::setvbuf(file.get(), nullptr, _IOFBF, kFileBufferBytes);
  return file;
}

}  // namespace zebhost
}  // namespace zeb2

/*
 * Moves whole files between disk and byte vectors for the tests. Binary mode keeps Windows from
 * translating line-end bytes. Writing replaces an existing file, and reading one that cannot be
 * opened gives an empty vector.
 */
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/zebhost/CTempFolder.h"

namespace zebhost_test {

using TempFolder = zeb2::zebhost::CTempFolder;

inline void writeBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zebhost_test

#pragma once
#include <string>
#include <vector>

namespace zeb2 {
namespace zebhost {

// The identification header of an Ogg Opus file, as the file itself states it.
struct OpusFileHeader {
  int channels = 0;
  int inputRate = 0;
  int preSkip = 0;
  int mappingFamily = 0;
  // The channel count of every link, in file order, the first link's included.
  std::vector<int> linkChannels;
};

// Reads the header from the file's first page and the channel counts of the links that
// follow; throws CZebHostError when the file does not begin with one.
OpusFileHeader readOpusFileHeader(const std::wstring& path);

}  // namespace zebhost
}  // namespace zeb2

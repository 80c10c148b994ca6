/*
 * Parses the front of an Ogg Opus file strictly and scans the rest leniently. A first page that is
 * not as expected throws through a local helper, while a later unreadable page just ends the list
 * of channel counts. Both steps share the file position, so the first page must be consumed to its
 * end before the scan of later pages begins.
 */
#include "host/zebhost/OpusFileHeader.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/FileChecks.h"
#include "host/zebhost/ShownNames.h"

namespace zeb2 {
namespace zebhost {

namespace {

const size_t kPageHeaderSize = 27;
const size_t kOpusHeadSize = 19;
const uint8_t kBeginningOfStream = 0x02;

// The channel counts of the identification headers on the pages from the current
// position on: each beginning-of-stream page of an Opus stream starts a link (other
// multiplexed streams are skipped). Stops at the first page it cannot read.
void readLinkChannels(std::FILE* file, std::vector<int>& counts) {
  uint8_t page[kPageHeaderSize];
  while (std::fread(page, 1, sizeof page, file) == sizeof page &&
         std::memcmp(page, "OggS", 4) == 0) {
    // Byte 26 is the number of lacing values, 0 to 255, and their sum is the body size: 255, 255
    // and 10 make 520 bytes.
    std::vector<uint8_t> lacing(page[26]);
    if (std::fread(lacing.data(), 1, lacing.size(), file) != lacing.size()) return;
    long body = 0;
    for (uint8_t size : lacing) body += size;
    // The length is tested before reading, so a shorter body is skipped whole and the position
    // stays on page boundaries.
    if (page[5] & kBeginningOfStream && body >= static_cast<long>(kOpusHeadSize)) {
      uint8_t head[kOpusHeadSize];
      if (std::fread(head, 1, sizeof head, file) != sizeof head) return;
      if (std::memcmp(head, "OpusHead", 8) == 0) counts.push_back(head[9]);
      // These bytes are already read, so only the remainder is skipped: 0 for a 19-byte body.
      body -= static_cast<long>(kOpusHeadSize);
    }
    if (std::fseek(file, body, SEEK_CUR) != 0) return;
  }
}

}  // namespace

OpusFileHeader readOpusFileHeader(const std::wstring& path) {
  FileHandle file = openInputFile(path);
  // Each call throws, so the code after a failed check can rely on what was checked.
  auto fail = [&path](const char* reason) {
    throw CZebHostError(shownName(path) + ": not an Ogg Opus file: " + reason);
  };
  uint8_t page[kPageHeaderSize];
  if (std::fread(page, 1, sizeof page, file.get()) != sizeof page) fail("too short");
  if (std::memcmp(page, "OggS", 4) != 0) fail("no Ogg page at the start");
  std::vector<uint8_t> lacing(page[26]);
  if (std::fread(lacing.data(), 1, lacing.size(), file.get()) != lacing.size()) fail("truncated");
  uint8_t head[kOpusHeadSize];
  if (std::fread(head, 1, sizeof head, file.get()) != sizeof head) fail("truncated header");
  if (std::memcmp(head, "OpusHead", 8) != 0) fail("the first packet is no OpusHead");
  OpusFileHeader header;
  header.channels = head[9];
  // Low byte first: 0x38 and 0x01 give 0x138, which is 312.
  header.preSkip = head[10] | head[11] << 8;
  header.inputRate = static_cast<int>(static_cast<uint32_t>(head[12]) | head[13] << 8 |
                                      head[14] << 16 | static_cast<uint32_t>(head[15]) << 24);
  header.mappingFamily = head[18];
  // The scan below starts at the second page, so the first link is entered here.
  header.linkChannels.push_back(header.channels);
  long firstBody = 0;
  for (uint8_t size : lacing) firstBody += size;
  std::fseek(file.get(), firstBody - static_cast<long>(kOpusHeadSize), SEEK_CUR);
  readLinkChannels(file.get(), header.linkChannels);
  return header;
}

}  // namespace zebhost
}  // namespace zeb2

/*
 * Collects tags and writes them as the comment packet: vendor, tag count, "key=value" entries,
 * then zero padding. An empty vendor becomes libopus's version string, a repeated key replaces its
 * value, and an empty key is ignored.
 */
#include "zeb2/opus/COpusTags.h"

#include <opus.h>

#include <vector>

#include "vemo/IDataOutStream.h"
#include "zeb2/opus/HeaderPacketStream.h"

namespace zeb2 {
namespace opus {

namespace {

// A text's UTF-8 bytes: length first, then the bytes.
void writeCounted(vemo::IDataOutStream& out, const vemo::String& text) {
  const vemo::String utf8 = vemo::String::toUTF8(text);
  out.writeUInt32(static_cast<uint32_t>(utf8.getByteLength()));
  out.write(utf8.getData(), utf8.getByteLength());
}

}  // namespace

COpusTags::COpusTags(vemo::String vendor) : m_vendor(vendor) {
  if (m_vendor.isEmpty()) m_vendor = vemo::String::fromCodePage(opus_get_version_string());
}

void COpusTags::add(vemo::String key, vemo::String value) {
  if (key.isEmpty()) return;
  m_tags[key] = value;
}

// Adds 512 to 766 bytes and ends on a multiple of 255 less 1, which fills the last Ogg segment
// with 254 bytes: 252 gives 764, but 253 gives 1019.
int COpusTags::paddedSize(int contentSize) { return ((contentSize + 767) / 255) * 255 - 1; }

void COpusTags::write(vemo::IMemoryBlock& block) {
  HeaderPacketStream packet(block);
  vemo::IDataOutStream& out = packet.data();
  writeAscii(out, "OpusTags");
  writeCounted(out, m_vendor);
  out.writeUInt32(static_cast<uint32_t>(m_tags.size()));
  for (const auto& tag : m_tags) writeCounted(out, tag.first + "=" + tag.second);

  const int content = packet.written();
  const std::vector<uint8_t> padding(paddedSize(content) - content, 0);
  out.write(padding.data(), static_cast<int>(padding.size()));
  packet.finish();
}

}  // namespace opus
}  // namespace zeb2

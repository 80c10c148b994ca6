/*
 * Serialises the identification packet field by field in its fixed order through a
 * HeaderPacketStream on the caller's block, ending with finish(); the sizes 8 + 1 + 1 + 2 + 4 + 2
 * + 1 add up to kPacketSize, 19.
 */
#include "zeb2/opus/COpusHeader.h"

#include "vemo/CDataOutStream.h"
#include "vemo/CMemoryIOStream.h"
#include "zeb2/opus/HeaderPacketStream.h"

namespace zeb2 {
namespace opus {

COpusHeader::COpusHeader(int channels, int inputSampleRate, int preSkip)
    : m_channels(channels), m_inputSampleRate(inputSampleRate), m_preSkip(preSkip) {}

void COpusHeader::write(vemo::IMemoryBlock& block) {
  HeaderPacketStream packet(block);
  vemo::IDataOutStream& out = packet.data();
  writeAscii(out, "OpusHead");
  out.writeInt8(1);  // version
  out.writeInt8(static_cast<int8_t>(m_channels & 0xff));
  out.writeUInt16(static_cast<uint16_t>(m_preSkip & 0xffff));
  out.writeUInt32(static_cast<uint32_t>(m_inputSampleRate));
  out.writeUInt16(0);  // output gain
  out.writeInt8(0);    // channel mapping family
  packet.finish();
}

}  // namespace opus
}  // namespace zeb2

#pragma once
#include <cstdint>

#include "vemo/IDataOutStream.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/P.h"

namespace vemo {
class CDataOutStream;
class CMemoryIOStream;
}  // namespace vemo

namespace zeb2 {
namespace opus {

// Writes one header packet into the caller's block from its start: a typed data stream
// over a memory stream over the block. finish() cuts the block to the bytes written.
class HeaderPacketStream {
 public:
  explicit HeaderPacketStream(vemo::IMemoryBlock& block);
  ~HeaderPacketStream();
  HeaderPacketStream(const HeaderPacketStream&) = delete;
  HeaderPacketStream& operator=(const HeaderPacketStream&) = delete;

  vemo::IDataOutStream& data();
  // Bytes written since the packet began.
  int written();
  // Sets the block's size to the packet's length.
  void finish();

 private:
  vemo::IMemoryBlock& m_block;
  vemo::P<vemo::CMemoryIOStream> m_memory;
  vemo::P<vemo::CDataOutStream> m_data;
  int64_t m_start;
};

// The bytes of a zero-terminated ASCII text, without its terminator.
void writeAscii(vemo::IOutStream& out, const char* text);

}  // namespace opus
}  // namespace zeb2

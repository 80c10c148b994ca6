/*
 * Typed writes pass through a data stream and a memory stream into the block, with length measured
 * from the position at construction; finish() comes after the last write.
 */
#include "zeb2/opus/HeaderPacketStream.h"

#include <cstring>

#include "vemo/CDataOutStream.h"
#include "vemo/CMemoryIOStream.h"

namespace zeb2 {
namespace opus {

// Each of m_memory, m_data and m_start is built from the one before, so their declaration order
// must stay.
HeaderPacketStream::HeaderPacketStream(vemo::IMemoryBlock& block)
    : m_block(block),
      m_memory(vemo::make<vemo::CMemoryIOStream>(&block)),
      m_data(vemo::make<vemo::CDataOutStream>(m_memory.get())),
      m_start(m_data->getPosition()) {}

HeaderPacketStream::~HeaderPacketStream() {}

vemo::IDataOutStream& HeaderPacketStream::data() { return *m_data; }

int HeaderPacketStream::written() { return static_cast<int>(m_data->getPosition() - m_start); }

void HeaderPacketStream::finish() { m_block.setSize(written()); }

void writeAscii(vemo::IOutStream& out, const char* text) {
  out.write(text, static_cast<int>(std::strlen(text)));
}

}  // namespace opus
}  // namespace zeb2

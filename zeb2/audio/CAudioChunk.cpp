/*
 * Pairs a time with a reference to a memory block and answers data and size queries straight from
 * that block.
 */
#include "zeb2/audio/CAudioChunk.h"

#include "vemo/IDataInStream.h"
#include "vemo/IDataOutStream.h"

namespace zeb2 {
namespace audio {

CAudioChunk::CAudioChunk(double time, vemo::IMemoryBlock* block) : m_time(time), m_block(block) {}

double CAudioChunk::getTime() const { return m_time; }

const void* CAudioChunk::getData() const {
  const vemo::IMemoryBlock* block = m_block.get();
  return block->getData();
}

int CAudioChunk::getSize() const { return m_block->getSize(); }

// Shares the block rather than copying its bytes.
void CAudioChunk::getMemoryBlock(vemo::P<vemo::IMemoryBlock>& out) const { out = m_block; }

void CAudioChunk::serialize(vemo::IDataOutStream* out) {
  out->writeDouble(m_time);
  m_block->serialize(out);
}

// Refills the block the chunk already holds, reading in the order serialize writes.
bool CAudioChunk::deserialize(vemo::IDataInStream* in) {
  m_time = in->readDouble();
  return m_block->deserialize(in);
}

}  // namespace audio
}  // namespace zeb2

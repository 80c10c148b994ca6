#pragma once
#include "vemo/CObject.h"
#include "vemo/IMemoryBlock.h"

namespace zeb2 {
namespace opus {

// The identification header ("OpusHead", RFC 7845 section 5.1) of a mono or stereo
// stream: channel mapping family 0, no output gain.
class COpusHeader : public vemo::CObject {
 public:
  static const int kPacketSize = 19;

  // The channel count is written as its low 8 bits, the pre-skip (48 kHz samples) as
  // its low 16 bits; the input rate is the host's, not the encoder's.
  COpusHeader(int channels, int inputSampleRate, int preSkip);

  // Writes the packet at the start of the block and sets the block's size to it.
  void write(vemo::IMemoryBlock& block);

 private:
  int m_channels;
  int m_inputSampleRate;
  int m_preSkip;
};

}  // namespace opus
}  // namespace zeb2

#pragma once

struct SwrContext;

namespace zeb2 {
namespace samplerateconverter {

// A libswresample context for signed 16-bit audio, input and output each interleaved
// or one plane a channel (planar), with the polyphase filter the converter uses (16
// taps, 1024 phases, no linear interpolation, cut-off 1.0); every channel is filtered
// on its own. Failures raise vemo::CError naming the call; free the context with
// swr_free.
SwrContext* createResampler(int channels, int sourceRate, int destinationRate,
                            bool planarInput = false, bool planarOutput = false);

// Fails with vemo::CError naming the call when the result is a libav error code.
void checkResampler(const char* call, int result);

}  // namespace samplerateconverter
}  // namespace zeb2

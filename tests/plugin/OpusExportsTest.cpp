// The module re-exports the codec's own interface under the codec's names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/CPluginModule.h"

namespace {

// The codec's states pass as plain void pointers. Nothing checks these signatures against the
// exports, so a wrong one would only show when the function is called.
typedef const char* (*GetVersionString)();
typedef void* (*EncoderCreate)(int32_t, int, int, int*);
typedef int32_t (*Encode)(void*, const int16_t*, int, unsigned char*, int32_t);
typedef void (*EncoderDestroy)(void*);
typedef void* (*DecoderCreate)(int32_t, int, int*);
typedef int (*Decode)(void*, const unsigned char*, int32_t, int16_t*, int, int);
typedef void (*DecoderDestroy)(void*);

// A null export stays null through the cast, which lets the test check all seven pointers before
// calling any.
template <class Function>
Function find(const zeb2::host::CPluginModule& module, const char* name) {
  return reinterpret_cast<Function>(module.getExport(name));
}

}  // namespace

TEST(OpusExports, EncodeAndDecodeAFrameThroughTheModule) {
  zeb2::host::CPluginModule module;
  auto version = find<GetVersionString>(module, "opus_get_version_string");
  auto encoderCreate = find<EncoderCreate>(module, "opus_encoder_create");
  auto encode = find<Encode>(module, "opus_encode");
  auto encoderDestroy = find<EncoderDestroy>(module, "opus_encoder_destroy");
  auto decoderCreate = find<DecoderCreate>(module, "opus_decoder_create");
  auto decode = find<Decode>(module, "opus_decode");
  auto decoderDestroy = find<DecoderDestroy>(module, "opus_decoder_destroy");
  ASSERT_TRUE(version && encoderCreate && encode && encoderDestroy && decoderCreate && decode &&
              decoderDestroy);
  // Compares just the first 8 characters, leaving the version number that follows free to change.
  EXPECT_EQ(std::strncmp(version(), "libopus ", 8), 0) << version();

  int error = -1;
  void* encoder = encoderCreate(48000, 1, 2049, &error);
  ASSERT_EQ(error, 0);
  void* decoder = decoderCreate(48000, 1, &error);
  ASSERT_EQ(error, 0);
  // At 48000 Hz, 960 mono samples are 20 ms, a frame length Opus accepts.
  std::vector<int16_t> frame(960);
  for (size_t i = 0; i < frame.size(); ++i)
    frame[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 440.0 * i / 48000.0));
  unsigned char packet[1500];
  int32_t bytes = encode(encoder, frame.data(), 960, packet, sizeof(packet));
  EXPECT_GT(bytes, 0);
  std::vector<int16_t> decoded(960);
  // The frame size counts samples, not bytes. Only the decoded length is checked, because the
  // codec is lossy and the samples need not match.
  EXPECT_EQ(decode(decoder, packet, bytes, decoded.data(), 960, 0), 960);
  // Both states are destroyed while the module is still loaded, as the destroy functions live in
  // it.
  encoderDestroy(encoder);
  decoderDestroy(decoder);
}

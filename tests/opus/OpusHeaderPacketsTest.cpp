// The identification and comment header packets, in-process.
#include <gtest/gtest.h>
#include <opus.h>

#include <cstring>
#include <string>
#include <vector>

#include "vemo/CMemoryBlock.h"
#include "vemo/String.h"
#include "zeb2/opus/COpusHeader.h"
#include "zeb2/opus/COpusTags.h"

using vemo::make;
using vemo::P;
using vemo::String;
using zeb2::opus::COpusHeader;
using zeb2::opus::COpusTags;

namespace {

// A block as the writer hands it over: 1024 bytes of garbage.
P<vemo::IMemoryBlock> writerBlock() {
  P<vemo::IMemoryBlock> block = make<vemo::CMemoryBlock>(1024);
  // The fill makes bytes that a packet writer forgets to set visible: they stay 0xAA where the
  // tests expect zeros or fields.
  block->fill(0xAA);
  return block;
}

std::vector<uint8_t> bytesOf(const P<vemo::IMemoryBlock>& block) {
  const uint8_t* data = block->getData();
  // The size is read after writing, so a writer must also shrink the block to its packet.
  // Otherwise 1024 bytes would come back instead of 19 or 764.
  return std::vector<uint8_t>(data, data + block->getSize());
}

std::vector<uint8_t> headerBytes(int channels, int rate, int preSkip) {
  P<vemo::IMemoryBlock> block = writerBlock();
  make<COpusHeader>(channels, rate, preSkip)->write(*block);
  return bytesOf(block);
}

std::vector<uint8_t> tagsBytes(COpusTags& tags) {
  P<vemo::IMemoryBlock> block = writerBlock();
  tags.write(*block);
  return bytesOf(block);
}

uint32_t le32At(const std::vector<uint8_t>& bytes, size_t offset) {
  // The top byte is widened before the shift, because a byte of 0x80 or more moved up by 24 bits
  // would not fit a signed int. The lower three always fit. The bytes 44 AC 00 00 give 0xAC44 =
  // 44100.
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         uint32_t(bytes[offset + 3]) << 24;
}

std::string textAt(const std::vector<uint8_t>& bytes, size_t offset, size_t length) {
  return std::string(bytes.begin() + offset, bytes.begin() + offset + length);
}

// The comments of a comment header, as "key=value" texts.
std::vector<std::string> commentsOf(const std::vector<uint8_t>& packet) {
  const uint32_t vendor = le32At(packet, 8);
  // The comment count follows 8 bytes of signature, 4 bytes of vendor length and the vendor text
  // itself.
  size_t offset = 12 + vendor;
  const uint32_t count = le32At(packet, offset);
  offset += 4;
  std::vector<std::string> comments;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t length = le32At(packet, offset);
    comments.push_back(textAt(packet, offset + 4, length));
    // Each comment is a 4-byte length and its text, without a terminator. The next one is found
    // only through this length, so one wrong length spoils everything after it.
    offset += 4 + length;
  }
  return comments;
}

size_t contentSizeOf(const std::vector<uint8_t>& packet) {
  size_t offset = 12 + le32At(packet, 8);
  const uint32_t count = le32At(packet, offset);
  offset += 4;
  // The length is read at the current offset before the offset moves past it. What remains at the
  // end is where the padding begins.
  for (uint32_t i = 0; i < count; ++i) offset += 4 + le32At(packet, offset);
  return offset;
}

}  // namespace

TEST(OpusHeader, StereoExampleIsByteExact) {
  // After the signature come version 1, 2 channels, the pre-skip 0x0138 = 312, the rate 0x0000AC44
  // = 44100, a gain of 0 and mapping family 0, with multi-byte fields in little-endian order.
  const std::vector<uint8_t> expected = {0x4F, 0x70, 0x75, 0x73, 0x48, 0x65, 0x61, 0x64, 0x01, 0x02,
                                         0x38, 0x01, 0x44, 0xAC, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(headerBytes(2, 44100, 312), expected);
}

TEST(OpusHeader, FieldsAreCutToTheirWidths) {
  struct Case {
    const char* what;
    int channels;
    int rate;
    int preSkip;
    uint8_t channelByte;
    uint16_t preSkipField;
  };
  // Values too large for a field lose their upper bits and raise no error: 0x12345 is stored as
  // 0x2345, and 0x102 channels as 2. The header therefore relies on its caller for sensible
  // values.
  const Case cases[] = {
      {"mono", 1, 48000, 156, 1, 156},
      {"pre-skip above 65535 keeps its low 16 bits", 2, 48000, 0x12345, 2, 0x2345},
      {"channel count above 255 keeps its low 8 bits", 0x102, 48000, 312, 2, 312},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = headerBytes(c.channels, c.rate, c.preSkip);
    ASSERT_EQ(bytes.size(), size_t(COpusHeader::kPacketSize)) << c.what;
    EXPECT_EQ(bytes[9], c.channelByte) << c.what;
    EXPECT_EQ(bytes[10] | bytes[11] << 8, c.preSkipField) << c.what;
    EXPECT_EQ(le32At(bytes, 12), uint32_t(c.rate)) << c.what;
    EXPECT_EQ(bytes[18], 0) << c.what << ": mapping family 0";
  }
}

TEST(OpusTags, TheWritersCommentHeaderIs764Bytes) {
  P<COpusTags> tags = make<COpusTags>();
  tags->add(String("ENCODER"), String("Zebulite 2"));
  const std::vector<uint8_t> packet = tagsBytes(*tags);
  // The contents are 8 + 4 + vendor + 4 + 4 + 18 bytes, where 18 is the length of
  // "ENCODER=Zebulite 2". The total holds for vendor texts of up to 214 bytes.
  ASSERT_EQ(packet.size(), 764u);
  EXPECT_EQ(textAt(packet, 0, 8), "OpusTags");
  const std::string vendor = opus_get_version_string();
  EXPECT_EQ(le32At(packet, 8), vendor.size());
  EXPECT_EQ(textAt(packet, 12, vendor.size()), vendor);
  EXPECT_EQ(commentsOf(packet), std::vector<std::string>{"ENCODER=Zebulite 2"});
  // The zeros have to be written explicitly, since the block arrives filled with 0xAA.
  for (size_t n = contentSizeOf(packet); n < packet.size(); ++n) {
    ASSERT_EQ(packet[n], 0) << "padding byte " << n;
  }
}

TEST(OpusTags, KeysAreOrderedAndKeptOnce) {
  P<COpusTags> tags = make<COpusTags>(String("vendor"));
  tags->add(String("TITLE"), String("first"));
  // A tag with an empty key is dropped without an error and does not count as a comment.
  tags->add(String(""), String("ignored"));
  tags->add(String("ARTIST"), String("someone"));
  // Adding a key again replaces its value, so "first" must not appear. Keys differ by case, and
  // "title" sorts last because lower-case letters have higher code points.
  tags->add(String("TITLE"), String("second"));
  tags->add(String("title"), String("lower case sorts after"));
  const std::vector<uint8_t> packet = tagsBytes(*tags);
  EXPECT_EQ(textAt(packet, 12, 6), "vendor");
  const std::vector<std::string> expected = {"ARTIST=someone", "TITLE=second",
                                             "title=lower case sorts after"};
  EXPECT_EQ(commentsOf(packet), expected);
}

// Keys sort by code point: a UTF-16 code-unit order would put the key beyond the basic
// plane before the one at U+FF21. Every length counts UTF-8 bytes, not characters.
TEST(OpusTags, TextsAreUtf8AndKeysSortByCodePoint) {
  const char vendor[] = "v\xC3\xA9ndor";  // "vendor" with e-acute: 7 bytes
  P<COpusTags> tags = make<COpusTags>(String::fromUTF8(vendor));
  // The keys are added in falling order, U+1F600 first, so the expected order can come only from
  // sorting. In UTF-16, U+1F600 begins with 0xD83D, which is less than 0xFF21.
  const char* const keys[] = {"\xF0\x9F\x98\x80", "\xEF\xBC\xA1", "\xC3\xA9", "a", "Z"};
  for (const char* key : keys) tags->add(String::fromUTF8(key), String::fromUTF8("\xC3\xA9"));
  const std::vector<uint8_t> packet = tagsBytes(*tags);
  ASSERT_EQ(le32At(packet, 8), 7u) << "vendor length in bytes";
  EXPECT_EQ(textAt(packet, 12, 7), vendor);
  const std::vector<std::string> expected = {"Z=\xC3\xA9", "a=\xC3\xA9", "\xC3\xA9=\xC3\xA9",
                                             "\xEF\xBC\xA1=\xC3\xA9", "\xF0\x9F\x98\x80=\xC3\xA9"};
  EXPECT_EQ(commentsOf(packet), expected);
  // Each bracket is the 4-byte length plus key, equals sign and a 2-byte value: the 4-byte key
  // makes 4 + 1 + 2 = 7. The sum is 69.
  EXPECT_EQ(contentSizeOf(packet),
            8u + 4 + 7 + 4 + (4 + 4) + (4 + 4) + (4 + 5) + (4 + 6) + (4 + 7));
}

TEST(OpusTags, PaddingFollowsTheContentSize) {
  struct Case {
    const char* what;
    int vendorLength;
    size_t content;
    size_t total;
  };
  // No tags: 8 + 4 + vendor + 4 bytes of content.
  const Case cases[] = {
      {"one-byte vendor", 1, 17, 764},          {"content of 252 bytes", 236, 252, 764},
      {"content of 253 bytes", 237, 253, 1019}, {"content of 507 bytes still fits", 491, 507, 1019},
      {"content of 508 bytes", 492, 508, 1274},
  };
  for (const Case& c : cases) {
    P<COpusTags> tags =
        make<COpusTags>(String::fromLatin1(std::string(c.vendorLength, 'v').c_str()));
    const std::vector<uint8_t> packet = tagsBytes(*tags);
    EXPECT_EQ(contentSizeOf(packet), c.content) << c.what;
    EXPECT_EQ(packet.size(), c.total) << c.what;
    EXPECT_EQ(le32At(packet, 12 + c.vendorLength), 0u) << c.what << ": no comments";
    // The static calculation and the written packet must agree, so a change to the padding has to
    // reach both.
    EXPECT_EQ(int(c.total), COpusTags::paddedSize(int(c.content))) << c.what;
  }
}

TEST(OpusTags, EmptyVendorIsTheLibraryVersion) {
  // A null vendor must not give an empty vendor field: the library's version text takes its place.
  P<COpusTags> tags = make<COpusTags>(String(vemo::null));
  const std::vector<uint8_t> packet = tagsBytes(*tags);
  const std::string vendor = opus_get_version_string();
  EXPECT_EQ(textAt(packet, 12, vendor.size()), vendor);
}

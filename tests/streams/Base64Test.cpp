#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vemo/Base64.h"
#include "vemo/CMemoryManager.h"

using namespace vemo;

namespace {

std::string charsOf(const String& text) {
  std::string chars;
  for (int i = 0; i < text.getLength(); ++i) chars += static_cast<char>(text.charAt(i));
  return chars;
}

std::string bytesOf(const P<IMemoryBlock>& block) {
  const IMemoryBlock* constBlock = block.get();
  return std::string(reinterpret_cast<const char*>(constBlock->getData()), block->getSize());
}

const unsigned char* asBytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Every length from 0 to 64, each byte value somewhere among them.
std::vector<std::string> roundTripInputs() {
  std::vector<std::string> inputs;
  for (int length = 0; length <= 64; ++length) {
    std::string bytes;
    for (int i = 0; i < length; ++i) bytes += static_cast<char>((i * 37 + length * 11) & 255);
    inputs.push_back(bytes);
  }
  return inputs;
}

struct CodecVector {
  const char* what;
  const char* bytes;
  const char* text;
};

// RFC 4648, section 10, and the classic three-letter example.
const CodecVector kCodecVectors[] = {
    {"empty input", "", ""},
    {"one byte, two padding characters", "f", "Zg=="},
    {"two bytes, one padding character", "fo", "Zm8="},
    {"one full group", "foo", "Zm9v"},
    {"full group and one byte", "foob", "Zm9vYg=="},
    {"full group and two bytes", "fooba", "Zm9vYmE="},
    {"two full groups", "foobar", "Zm9vYmFy"},
    {"Man", "Man", "TWFu"},
    {"Ma", "Ma", "TWE="},
    {"M", "M", "TQ=="},
    {"the last two alphabet characters", "\xfb\xff", "+/8="},
};

}  // namespace

TEST(Base64CodecTest, EncodesTheStandardVectors) {
  for (const CodecVector& row : kCodecVectors) {
    std::string bytes(row.bytes);
    EXPECT_EQ(row.text, charsOf(base64Encode(asBytes(bytes), static_cast<int>(bytes.size()))))
        << row.what;
  }
}

TEST(Base64CodecTest, DecodesTheStandardVectors) {
  for (const CodecVector& row : kCodecVectors) {
    std::string text(row.text);
    P<IMemoryBlock> block = base64Decode(text.data(), static_cast<int>(text.size()), nullptr);
    EXPECT_EQ(row.bytes, bytesOf(block)) << row.what;
  }
}

TEST(Base64CodecTest, EncodedTextIsACodePageStringOfTheExactLength) {
  String text = base64Encode(asBytes("Ma"), 2);
  EXPECT_EQ(4, text.getLength());
  EXPECT_EQ(4, text.getByteLength());
}

TEST(Base64CodecTest, RoundTripsEveryLengthUpTo64) {
  for (const std::string& bytes : roundTripInputs()) {
    const int length = static_cast<int>(bytes.size());
    std::string text = charsOf(base64Encode(asBytes(bytes), length));
    EXPECT_EQ(static_cast<size_t>((length + 2) / 3 * 4), text.size()) << "length " << length;
    P<IMemoryBlock> block = base64Decode(text.data(), static_cast<int>(text.size()), nullptr);
    EXPECT_EQ(bytes, bytesOf(block)) << "length " << length;
  }
}

TEST(Base64CodecTest, IgnoresAnIncompleteLastGroup) {
  P<IMemoryBlock> block = base64Decode("TWFuTW", 6, nullptr);
  EXPECT_EQ("Man", bytesOf(block));
}

TEST(Base64CodecTest, TakesTheBlockFromTheGivenManager) {
  P<IMemoryManager> manager = make<CMemoryManager>();
  P<IMemoryBlock> block = base64Decode("TWFuTWE=", 8, manager);
  EXPECT_EQ("ManMa", bytesOf(block));
}

TEST(Base64CodecTest, PaddingInsideTheTextKeepsTheLaterGroupsInOrder) {
  // Two padded texts joined: each group's bytes follow the previous group's.
  P<IMemoryBlock> block = base64Decode("TQ==TWE=", 8, nullptr);
  EXPECT_EQ("MMa", bytesOf(block));
}

TEST(Base64CodecTest, AlphabetIsTheStandardOne) {
  EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
            getBase64Alphabet().getText());
  EXPECT_EQ(Base64Alphabet::kInvalidValue, getBase64Alphabet().valueOf('='));
  EXPECT_EQ(63, getBase64Alphabet().valueOf('/'));
}

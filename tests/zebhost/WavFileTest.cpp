// WAV files written by CWavWriter and read back by CWavReader, and headers the reader
// must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "ZebHostTestSupport.h"
#include "host/zebhost/CWavReader.h"
#include "host/zebhost/CWavWriter.h"
#include "host/zebhost/CZebHostError.h"
#include "vemo/CFileNotFoundError.h"

using namespace zeb2::zebhost;
using zebhost_test::readBytes;
using zebhost_test::TempFolder;
using zebhost_test::writeBytes;

namespace {

// Every byte value in turn, so that sign, offset and byte order all show.
std::vector<uint8_t> patternBytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  // 37 is odd, so 256 steps in a row give each byte value once. Adding i / 256 shifts every
  // further block by one: byte 0 is 0 but byte 256 is 1, so data displaced by a whole block shows
  // too.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + i / 256);
  return bytes;
}

// Low byte first, as RIFF stores its numbers; bits above the sixteenth are dropped. The vector
// must already reach at + 1, since nothing here grows it.
void put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Low half first: 4000000000 (0xEE6B2800) is stored as 00 28 6B EE.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  put16(bytes, at, value & 0xFFFF);
  put16(bytes, at + 2, value >> 16);
}

uint32_t get32(const std::vector<uint8_t>& bytes, size_t at) {
  // A byte is promoted to int before it is shifted, so the top one is made unsigned first; 0x80 or
  // more shifted by 24 would otherwise reach the sign bit.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// A valid 16-bit stereo file of four frames, for the malformed cases to spoil.
std::vector<uint8_t> validFile() {
  // 44 bytes of headers, then 16 data bytes that stay zero: four frames of 2 channels x 2 bytes.
  std::vector<uint8_t> bytes(44 + 16);
  std::memcpy(&bytes[0], "RIFF", 4);
  // The RIFF size leaves out its own 8-byte chunk header: 60 - 8 = 52.
  put32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
  std::memcpy(&bytes[8], "WAVEfmt ", 8);
  // Size of the format chunk's body, which starts at 20; the data chunk therefore begins at 20 +
  // 16 = 36.
  put32(bytes, 16, 16);
  put16(bytes, 20, 1);
  put16(bytes, 22, 2);
  put32(bytes, 24, 8000);
  // Bytes per second and bytes per frame follow from the fields before them: 2 channels x 2 bytes
  // = 4, and 8000 x 4 = 32000. A case that spoils one of them makes the chunk contradict itself.
  put32(bytes, 28, 32000);
  put16(bytes, 32, 4);
  put16(bytes, 34, 16);
  std::memcpy(&bytes[36], "data", 4);
  put32(bytes, 40, 16);
  return bytes;
}

}  // namespace

// Each case goes through the writer, then the raw file is checked, and only then the reader, so an
// error that writer and reader share would still show in the sizes.
TEST(WavFile, WrittenFilesReadBackUnchanged) {
  struct Case {
    const char* what;
    WavFormat format;
    uint32_t frames;
  };
  const Case cases[] = {
      {"8-bit mono, odd byte count padded", {8000, 1, 1}, 101},
      {"8-bit stereo", {11025, 2, 1}, 100},
      {"16-bit mono", {16000, 1, 2}, 333},
      {"16-bit stereo", {44100, 2, 2}, 441},
      {"24-bit mono, odd byte count padded", {22050, 1, 3}, 77},
      {"24-bit stereo", {48000, 2, 3}, 480},
      {"32-bit mono", {32000, 1, 4}, 64},
      {"32-bit stereo", {96000, 2, 4}, 960},
      {"16-bit six channels", {48000, 6, 2}, 50},
      {"no frames at all", {48000, 2, 2}, 0},
  };
  TempFolder folder(L"wav");
  for (const Case& c : cases) {
    // All cases use the same path, so the writer must also replace a longer file: 1764 data bytes
    // of the 16-bit stereo case come before 231 of the 24-bit mono one.
    std::wstring path = folder.file(L"roundtrip.wav");
    std::vector<uint8_t> pcm = patternBytes(c.frames * c.format.bytesPerFrame());
    {
      CWavWriter writer(path, c.format);
      // In two parts, as a decoder hands over its chunks.
      size_t half = (c.frames / 2) * c.format.bytesPerFrame();
      writer.write(pcm.data(), half);
      writer.write(pcm.data() + half, pcm.size() - half);
      EXPECT_EQ(writer.framesWritten(), c.frames) << c.what;
      writer.close();
    }
    std::vector<uint8_t> file = readBytes(path);
    // RIFF chunks are padded to an even length: 101 data bytes take 102 in the file.
    size_t padded = pcm.size() + (pcm.size() & 1);
    EXPECT_EQ(file.size(), CWavWriter::kHeaderSize + padded) << c.what;
    // The RIFF size counts the pad byte and the data size does not. For 101 data bytes the file
    // has 146 bytes, the RIFF size is 138 and the data size 101.
    EXPECT_EQ(get32(file, 4), file.size() - 8) << c.what;
    EXPECT_EQ(get32(file, 40), pcm.size()) << c.what;

    CWavReader reader(path);
    EXPECT_TRUE(reader.format() == c.format) << c.what;
    EXPECT_EQ(reader.frameCount(), c.frames) << c.what;
    EXPECT_EQ(reader.readAll(), pcm) << c.what;
    EXPECT_EQ(reader.framesLeft(), 0u) << c.what;
  }
}

// Compares the writer's output byte for byte with the header built by hand in validFile(),
// independently of CWavReader.
TEST(WavFile, WriterHeaderIsPlainPcm) {
  TempFolder folder(L"wavheader");
  std::wstring path = folder.file(L"header.wav");
  std::vector<uint8_t> pcm = patternBytes(16);
  {
    CWavWriter writer(path, WavFormat{8000, 2, 2});
    writer.write(pcm.data(), pcm.size());
  }  // the destructor finishes the file too
  std::vector<uint8_t> expected = validFile();
  std::memcpy(&expected[44], pcm.data(), pcm.size());
  EXPECT_EQ(readBytes(path), expected);
}

// Rebuilds validFile() as RIFF header, a LIST chunk, a 40-byte extensible format chunk and the
// original data chunk; the reader must report the same format and frames as for the plain file.
TEST(WavFile, ReaderAcceptsExtensibleFormatAndSkipsOtherChunks) {
  TempFolder folder(L"wavext");
  std::wstring path = folder.file(L"extensible.wav");
  std::vector<uint8_t> plain = validFile();
  std::vector<uint8_t> bytes(plain.begin(), plain.begin() + 12);
  // An odd-sized chunk first: its pad byte must be skipped too.
  const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // The chunk declares 3 bytes but takes 4. A reader that went on right after the third would look
  // for the next chunk header one byte too early.
  bytes.insert(bytes.end(), list, list + sizeof list);
  std::vector<uint8_t> format(8 + 40, 0);
  std::memcpy(&format[0], "fmt ", 4);
  put32(format, 4, 40);
  // The 16 basic format bytes move behind the new 8-byte chunk header, so body offset n is at 8 +
  // n from here on.
  std::copy(plain.begin() + 20, plain.begin() + 36, format.begin() + 8);
  // 0xFFFE is the format tag that refers to the sub-format further on.
  put16(format, 8, 0xFFFE);
  // The extension holds 22 bytes: 40 less the 16 basic ones and the 2 of this field. The next
  // field gives the valid bits of a sample.
  put16(format, 24, 22);
  put16(format, 26, 16);
  put16(format, 32, 1);  // sub-format: integer PCM
  bytes.insert(bytes.end(), format.begin(), format.end());
  bytes.insert(bytes.end(), plain.begin() + 36, plain.end());
  // Set only after every chunk is in place, as it covers them all: 12 + 12 + 48 + 24 = 96 bytes,
  // less 8, is 88.
  put32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
  writeBytes(path, bytes);
  CWavReader reader(path);
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_TRUE((reader.format() == WavFormat{8000, 2, 2}));
  EXPECT_EQ(reader.frameCount(), 4u);
}

TEST(WavFile, ReaderTakesAnUnknownDataSizeToTheEndOfTheFile) {
  struct Case {
    const char* what;
    size_t extraBytes;
    uint32_t frames;
  };
  // Tools writing to a pipe leave both sizes at 0xFFFFFFFF; a partial frame at the end
  // is no frame.
  const Case cases[] = {
      {"as written", 0, 4},
      {"with two more frames", 8, 6},
      {"with a partial frame", 3, 4},
  };
  TempFolder folder(L"wavpipe");
  std::wstring path = folder.file(L"piped.wav");
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = validFile();
    // The data runs to the end of the file, so 8 more bytes make 24, or six frames, while 3 more
    // make 19, which still holds four whole frames.
    bytes.resize(bytes.size() + c.extraBytes, 0x11);
    put32(bytes, 4, 0xFFFFFFFF);
    put32(bytes, 40, 0xFFFFFFFF);
    writeBytes(path, bytes);
    CWavReader reader(path);
    EXPECT_EQ(reader.frameCount(), c.frames) << c.what;
    // The bytes of the partial frame must not be returned either: 16 here, not 19.
    EXPECT_EQ(reader.readAll().size(), c.frames * 4u) << c.what;
  }
}

TEST(WavFile, ADataChunkCutShortIsReadAsFarAsItGoes) {
  struct Case {
    const char* what;
    uint32_t declared;
    uint32_t frames;
    const char* warning;  // empty: none
  };
  // validFile() holds 16 bytes of data: four stereo 16-bit frames.
  const Case cases[] = {
      {"complete", 16, 4, ""},
      {"a byte short", 17, 4,
       "declares 17 bytes but only 16 follow; 1 bytes (0.000 s) are missing"},
      {"six frames short", 40, 4,
       "24 bytes (0.001 s) are missing, and the 4 frames present are read"},
  };
  TempFolder folder(L"wavcut");
  std::wstring path = folder.file(L"cut.wav");
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = validFile();
    // Only the data size changes; the RIFF size still matches the real file.
    put32(bytes, 40, c.declared);
    writeBytes(path, bytes);
    CWavReader reader(path);
    EXPECT_EQ(reader.frameCount(), c.frames) << c.what;
    EXPECT_EQ(reader.readAll().size(), c.frames * 4u) << c.what;
    EXPECT_EQ(reader.missingBytes(), c.declared - 16) << c.what;
    // Needs a comparison of its own, because searching for an empty text succeeds in every string.
    if (*c.warning == '\0') {
      EXPECT_EQ(reader.truncationWarning(), "") << c.what;
    } else {
      EXPECT_NE(reader.truncationWarning().find(c.warning), std::string::npos)
          << c.what << ": " << reader.truncationWarning();
      EXPECT_NE(reader.truncationWarning().find("cut.wav: the data chunk"), std::string::npos)
          << c.what;
    }
  }
}

TEST(WavFile, MalformedHeadersAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>& bytes);
    const char* reason;
  };
  // Each function spoils one thing in a valid file. The lengths pick the place of the cut: 30
  // leaves 10 of the 16 format bytes, 40 leaves 4 of the 8 bytes of the data chunk's header, and
  // 36 ends right behind the format chunk.
  const Case cases[] = {
      {"truncated inside the RIFF header", [](std::vector<uint8_t>& b) { b.resize(10); },
       "truncated RIFF header"},
      {"truncated inside the format chunk", [](std::vector<uint8_t>& b) { b.resize(30); },
       "truncated format chunk"},
      {"truncated chunk header", [](std::vector<uint8_t>& b) { b.resize(40); },
       "truncated chunk header"},
      {"wrong RIFF magic", [](std::vector<uint8_t>& b) { std::memcpy(&b[0], "RIFX", 4); },
       "not a RIFF WAVE file"},
      {"wrong WAVE magic", [](std::vector<uint8_t>& b) { std::memcpy(&b[8], "AVI ", 4); },
       "not a RIFF WAVE file"},
      {"zero channels", [](std::vector<uint8_t>& b) { put16(b, 22, 0); }, "zero channels"},
      {"zero sample rate", [](std::vector<uint8_t>& b) { put32(b, 24, 0); }, "zero sample rate"},
      {"sample rate beyond any decoder's",
       [](std::vector<uint8_t>& b) { put32(b, 24, 4000000000u); },
       "a sample rate of 4000000000 Hz; the host reads 1 to 768000 Hz"},
      {"floating-point samples", [](std::vector<uint8_t>& b) { put16(b, 20, 3); },
       "not integer PCM (format tag 3)"},
      {"five bytes a sample", [](std::vector<uint8_t>& b) { put16(b, 34, 40); },
       "unsupported sample size of 5 bytes"},
      {"12-bit samples", [](std::vector<uint8_t>& b) { put16(b, 34, 12); },
       "inconsistent format chunk: 12 bits"},
      {"block size not channels times sample size",
       [](std::vector<uint8_t>& b) { put16(b, 32, 3); }, "inconsistent format chunk"},
      {"format chunk too short", [](std::vector<uint8_t>& b) { put32(b, 16, 14); },
       "format chunk too short"},
      {"no data chunk", [](std::vector<uint8_t>& b) { b.resize(36); }, "no data chunk"},
      {"data before the format",
       [](std::vector<uint8_t>& b) {
         // Renames the format chunk to an empty data chunk, so that the reader meets data while it
         // has no format yet.
         std::memcpy(&b[12], "data", 4);
         put32(b, 16, 0);
       },
       "data chunk before the format chunk"},
  };
  TempFolder folder(L"wavbad");
  std::wstring path = folder.file(L"bad.wav");
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = validFile();
    c.spoil(bytes);
    writeBytes(path, bytes);
    try {
      CWavReader reader(path);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const CZebHostError& error) {
      EXPECT_NE(error.text().find("bad.wav: unreadable WAV file: "), std::string::npos)
          << c.what << ": " << error.text();
      EXPECT_NE(error.text().find(c.reason), std::string::npos) << c.what << ": " << error.text();
    }
  }
}

TEST(WavFile, InputsThatAreNoFileSaySo) {
  TempFolder folder(L"wavmissing");
  std::filesystem::create_directory(folder.file(L"folder.wav"));
  // The first two rows open the same absent file and check two parts of one message.
  const struct {
    const char* what;
    const wchar_t* name;
    const char* message;
  } cases[] = {
      {"missing", L"absent.wav", "cannot read "},
      {"missing", L"absent.wav", "absent.wav: no such file"},
      {"missing folder", L"nowhere\\a.wav", "a.wav: no such folder"},
      {"a folder", L"folder.wav", "folder.wav is a folder, not a file"},
  };
  for (const auto& c : cases) {
    try {
      CWavReader reader(folder.file(c.name));
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const CZebHostError& error) {
      EXPECT_NE(error.text().find(c.message), std::string::npos) << c.what << ": " << error.text();
    }
  }
}

TEST(WavFile, WriterRefusesPartialFramesAndBadFormats) {
  TempFolder folder(L"wavwrite");
  // Declared after the folder and so destroyed before it; the file is finished while the folder
  // object still exists.
  CWavWriter writer(folder.file(L"partial.wav"), WavFormat{8000, 2, 3});
  uint8_t bytes[5] = {};
  // A 24-bit stereo frame takes 6 bytes, so 5 are not a whole one.
  EXPECT_THROW(writer.write(bytes, 5), CZebHostError);
  // The format is refused in the constructor, before any data is written.
  EXPECT_THROW(CWavWriter(folder.file(L"bad.wav"), (WavFormat{8000, 2, 5})), CZebHostError);
  EXPECT_THROW(CWavWriter(folder.file(L"no-folder/x.wav"), (WavFormat{8000, 2, 2})), CZebHostError);
}

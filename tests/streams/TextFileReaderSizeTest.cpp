// A text file reader reads a stream in a first read of its own size and the rest, if
// any, by the size the stream tells; it still reads all of a stream that holds more than
// its size said (a file that grew) or less (one that shrank), and every file whole,
// whatever its size beside that first read.
#include <gtest/gtest.h>

#include <string>

#include "../support/TempFolder.h"
#include "../support/TestText.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CTextFileReader.h"
#include "vemo/IURI.h"

using namespace vemo;

namespace {

// A memory stream whose size is told as another than the bytes it holds.
class CMisreportingStream : public CMemoryIOStream {
 public:
  CMisreportingStream(IMemoryBlock* block, int64_t toldSize)
      : CMemoryIOStream(block), m_toldSize(toldSize) {}
  int64_t getSize() override { return m_toldSize; }

 private:
  int64_t m_toldSize;
};

// UTF-8 text of the length: a word with a letter of two bytes, then digits.
std::string textOfLength(int length) {
  std::string text = "w\xC3\xB6rld ";
  for (int i = 0; static_cast<int>(text.size()) < length; ++i)
    text += static_cast<char>('0' + i % 10);
  text.resize(length);
  return text;
}

const int kFirst = CTextFileReader::kFirstReadBytes;
// Short texts, and texts at the first read's edge and beyond it.
const int kLengths[] = {0, 1, 27, kFirst - 1, kFirst, kFirst + 1, 3 * kFirst + 5};

}  // namespace

TEST(TextFileReaderSize, ReadsAllBytesWhateverSizeTheStreamTells) {
  for (const int length : kLengths) {
    if (length < 27) continue;
    const std::string content = textOfLength(length);
    const struct {
      const char* what;
      int64_t toldSize;
    } cases[] = {
        {"the true size", length},
        {"fewer bytes (it grew)", 5},
        {"one byte fewer", length - 1},
        {"more bytes (it shrank)", length + 7},
        {"no size", 0},
    };
    for (const auto& c : cases) {
      P<CMemoryBlock> block = make<CMemoryBlock>(length, content.data());
      P<CMisreportingStream> stream = make<CMisreportingStream>(block.get(), c.toldSize);
      P<CTextFileReader> reader =
          make<CTextFileReader>(static_cast<IInStream*>(stream.get()), CTextFileReader::kUTF8);
      EXPECT_EQ(testsupport::text(reader->getText()), content) << length << ": " << c.what;
    }
  }
}

// From its position, a stream is read to its end however much of it lies before.
TEST(TextFileReaderSize, ReadsAStreamFromItsPositionWhateverItsSize) {
  for (const int length : kLengths) {
    for (const int skipped : {0, 3, kFirst + 2}) {
      if (skipped > length) continue;
      const std::string content = textOfLength(length);
      P<CMemoryBlock> block = make<CMemoryBlock>(length, content.data());
      P<CMemoryIOStream> stream = make<CMemoryIOStream>(block.get());
      stream->skip(skipped);
      P<CTextFileReader> reader =
          make<CTextFileReader>(static_cast<IInStream*>(stream.get()), CTextFileReader::kLatin1);
      EXPECT_EQ(testsupport::text(reader->getText()),
                testsupport::text(String::fromLatin1(content.data() + skipped, length - skipped)))
          << length << " from " << skipped;
    }
  }
}

TEST(TextFileReaderSize, ReadsAFileWholeWhateverItsSize) {
  testsupport::TempFolder folder;
  for (const int length : kLengths) {
    const std::string content = textOfLength(length);
    folder.write("text.txt", content);
    P<CTextFileReader> reader =
        make<CTextFileReader>(folder.uri("text.txt").get(), CTextFileReader::kUTF8);
    EXPECT_EQ(testsupport::text(reader->getText()), content) << length;
    EXPECT_EQ(length, reader->getEncodedByteCount()) << length;
  }
}

// A text file reader reads a stream of known size in one piece, and still reads all of
// a stream that holds more than its size said (a file that grew) or less (one that
// shrank).
#include <gtest/gtest.h>

#include <string>

#include "../support/TestText.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CTextFileReader.h"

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

}  // namespace

TEST(TextFileReaderSize, ReadsAllBytesWhateverSizeTheStreamTells) {
  const std::string content = "{\"a\": \"hello, w\xC3\xB6rld\"}";
  const int length = static_cast<int>(content.size());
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
    EXPECT_EQ(testsupport::text(reader->getText()), content) << c.what;
  }
}

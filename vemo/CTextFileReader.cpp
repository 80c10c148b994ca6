#include "vemo/CTextFileReader.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "vemo/CException.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CString.h"
#include "vemo/CUTF8CharEncoding.h"
#include "vemo/Cast.h"
#include "vemo/ISeekableStream.h"
#include "vemo/IStreamManager.h"
#include "vemo/WellFormedUTF8.h"

namespace vemo {

namespace {

// Readers may share the file with others that read and write it.
const int kShareReadWrite = 2;
// Whole settings files in a few reads: every read of a file costs a call to the system.
const int kCopyBufferSize = 64 * 1024;

enum class Decoding { kByArgument, kUTF8, kUTF16BE, kUTF16LE, kUTF32BE, kUTF32LE };

struct ByteOrderMark {
  int code;
  const char* name;
  uint8_t bytes[4];
  int length;
  Decoding decoding;
};

// The recognised marks, by code. The marks of encodings the reader cannot decode are
// skipped and the rest is read as UTF-8.
const ByteOrderMark kByteOrderMarks[] = {
    {0, "none", {0}, 0, Decoding::kByArgument},
    {1, "UTF-8", {0xEF, 0xBB, 0xBF}, 3, Decoding::kUTF8},
    {2, "UTF-16 big-endian", {0xFE, 0xFF}, 2, Decoding::kUTF16BE},
    {3, "UTF-16 little-endian", {0xFF, 0xFE}, 2, Decoding::kUTF16LE},
    {4, "UTF-32 big-endian", {0x00, 0x00, 0xFE, 0xFF}, 4, Decoding::kUTF32BE},
    {5, "UTF-32 little-endian", {0xFF, 0xFE, 0x00, 0x00}, 4, Decoding::kUTF32LE},
    {6, "UTF-7", {0x2B, 0x2F}, 2, Decoding::kUTF8},
    {7, "UTF-1", {0xF7, 0x64, 0x4C}, 3, Decoding::kUTF8},
    {8, "UTF-EBCDIC", {0xDD, 0x73, 0x66, 0x73}, 4, Decoding::kUTF8},
    {9, "SCSU", {0x0E, 0xFE, 0xFF}, 3, Decoding::kUTF8},
    {10, "BOCU-1", {0xFB, 0xEE}, 2, Decoding::kUTF8},
    {11, "GB-18030", {0x84, 0x31, 0x95, 0x33}, 4, Decoding::kUTF8},
};

// The longest mark the data starts with, so that FF FE 00 00 is UTF-32 little-endian
// rather than UTF-16 little-endian followed by a NUL character.
const ByteOrderMark& detectByteOrderMark(const uint8_t* data, int size) {
  const ByteOrderMark* found = &kByteOrderMarks[0];
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    if (mark.length > found->length && size >= mark.length &&
        std::memcmp(data, mark.bytes, mark.length) == 0) {
      found = &mark;
    }
  }
  return *found;
}

void swapUnits(uint8_t* data, int size, int unitSize) {
  for (int offset = 0; offset + unitSize <= size; offset += unitSize) {
    for (int i = 0; i < unitSize / 2; ++i) {
      std::swap(data[offset + i], data[offset + unitSize - 1 - i]);
    }
  }
}

// One character per whole 4-byte unit, up to the first NUL character, held as UTF-16.
String decodeUTF32LE(const uint8_t* data, int size) {
  std::vector<unsigned int> units(size / 4);
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 4);
  size_t length = 0;
  while (length < units.size() && units[length] != 0) ++length;
  if (length == 0) return String::fromWChar(L"", 0);
  return String::toWChar(String::fromUTF32(units.data(), static_cast<int>(length)));
}

// Whether the four bytes are all ASCII and none is zero.
inline bool isPlainAsciiWord(uint32_t word) {
  return ((word | ((word - 0x01010101u) & ~word)) & 0x80808080u) == 0;
}

// A copy of well-formed UTF-8 bytes in one allocation with its string object.
String keptUTF8(const uint8_t* bytes, int byteLength, int characters) {
  // The encoding first: a look-up that raises then leaves no block behind.
  const P<ICharEncoding> encoding = getUTF8CharEncoding();
  void* block = CString::allocateBlock(static_cast<size_t>(byteLength) + 1);
  unsigned char* copy = CString::blockBytes(block);
  std::memcpy(copy, bytes, byteLength);
  copy[byteLength] = 0;
  return String(CString::makeInBlock(block, byteLength, characters, encoding));
}

// Well-formed UTF-8 is kept as it is, up to its first zero byte: a UTF-8 string (the
// parsers read those fastest) whose characters are counted on the way. Other bytes go
// through the string classes' own decoder.
String decodeUTF8(const uint8_t* data, int size) {
  int characters = 0;
  int i = 0;
  while (i < size) {
    if (size - i >= 4) {
      uint32_t word;
      std::memcpy(&word, data + i, 4);
      if (isPlainAsciiWord(word)) {
        i += 4;
        characters += 4;
        continue;
      }
    }
    if (data[i] == 0) break;
    int length = 1;
    unsigned codePoint;
    if (data[i] >= 0x80) length = wellFormedUTF8Sequence(data + i, size - i, &codePoint);
    if (length == 0) return String::fromUTF8(data, size);
    i += length;
    ++characters;
  }
  return keptUTF8(data, i, characters);
}

String decodeByArgument(const uint8_t* data, int size, int encoding) {
  const char* text = reinterpret_cast<const char*>(data);
  switch (encoding) {
    case CTextFileReader::kLatin1:
      return String::fromLatin1(text, size);
    case CTextFileReader::kUTF8:
      return decodeUTF8(data, size);
    case CTextFileReader::kUTF16LE:
      return String::fromUTF16(data, size & ~1);
    case CTextFileReader::kUTF32LE:
      return decodeUTF32LE(data, size);
    default:
      return String::fromCodePage(text, size);
  }
}

// Decodes the data behind the mark; byte-swapped encodings are swapped in place.
String decode(uint8_t* data, int size, Decoding decoding, int encoding) {
  switch (decoding) {
    case Decoding::kUTF8:
      return decodeUTF8(data, size);
    case Decoding::kUTF16BE:
      swapUnits(data, size, 2);
      return String::fromUTF16(data, size & ~1);
    case Decoding::kUTF16LE:
      return String::fromUTF16(data, size & ~1);
    case Decoding::kUTF32BE:
      swapUnits(data, size, 4);
      return decodeUTF32LE(data, size);
    case Decoding::kUTF32LE:
      return decodeUTF32LE(data, size);
    case Decoding::kByArgument:
      break;
  }
  return decodeByArgument(data, size, encoding);
}

// The bytes from the stream's position to its end when it knows its size, else 0. A
// stream opened here stood at its start, so its position is what was read since, which
// spares asking the system for it.
int bytesLeftIn(IInStream* stream, bool openedHere, int64_t readSinceOpened) {
  ISeekableStream* seekable = cast<ISeekableStream>(stream);
  if (!seekable) return 0;
  const int64_t position = openedHere ? readSinceOpened : seekable->getPosition();
  const int64_t left = seekable->getSize() - position;
  return left > 0 && left < INT_MAX ? static_cast<int>(left) : 0;
}

// Reads up to count bytes into the block's room, behind what it holds: false when the
// stream ended first.
bool readInto(IInStream* input, IMemoryBlock* block, int count) {
  const int start = block->getSize();
  block->setSize(start + count);
  int done = 0;
  while (done < count) {
    const int n = input->read(block->getData() + start + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  block->setSize(start + done);
  return done == count;
}

}  // namespace

const char CTextFileReader::kNoMoreLinesText[] = "Error readline. No more lines to read";

CTextFileReader::CTextFileReader(IURI* uri, int encoding)
    : m_input(openInStream(uri, kShareReadWrite)) {
  readAll(encoding, true);
}

CTextFileReader::CTextFileReader(IInStream* stream, int encoding) : m_input(stream) {
  readAll(encoding, false);
}

CTextFileReader::~CTextFileReader() {}

CStringLineTokenizerEnum* CTextFileReader::lines() {
  // Made on first use: splitting copies the whole text, and most readers want it whole.
  if (!m_lines) reset();
  return m_lines;
}

bool CTextFileReader::hasMoreLines() { return lines()->hasNext(); }

void CTextFileReader::reset() { m_lines = make<CStringLineTokenizerEnum>(m_text); }

String CTextFileReader::readLine() {
  if (!lines()->hasNext()) throw CException(String(kNoMoreLinesText), String("Error"));
  return m_lines->next();
}

String CTextFileReader::readToEnd() {
  std::wstring joined;
  while (lines()->hasNext()) {
    String line = String::toWChar(m_lines->next());
    if (!joined.empty()) joined += L'\n';
    joined.append(static_cast<const wchar_t*>(line.getData()), line.getByteLength() / 2);
  }
  return String::fromWChar(joined.c_str(), static_cast<int>(joined.size()));
}

int CTextFileReader::getLineCount() {
  P<CStringLineTokenizerEnum> counter = make<CStringLineTokenizerEnum>(m_text);
  int count = 0;
  for (; counter->hasNext(); counter->next()) ++count;
  return count;
}

String CTextFileReader::getText() { return m_text; }

void CTextFileReader::readAll(int encoding, bool atStart) {
  // A file that fits the first read is read whole without asking its size, which costs
  // a call to the system of its own: the read that finds no more bytes tells its end.
  P<IMemoryBlock> block = make<CMemoryBlock>();
  block->reserve(kFirstReadBytes);
  if (readInto(m_input, block, kFirstReadBytes)) {
    // The rest of a larger one, of a size the stream tells, in one piece, with room for
    // one byte more: what it holds beyond the size (a file that grew meanwhile), and a
    // stream of unknown size, is copied on to its end.
    const int expected = bytesLeftIn(m_input, atStart, block->getSize());
    block->reserve(block->getSize() + expected + 1);
    if (expected == 0 || (readInto(m_input, block, expected) && readInto(m_input, block, 1))) {
      P<CMemoryIOStream> bytes = make<CMemoryIOStream>(block.get());
      bytes->seekFromEnd(0);
      bytes->copyFrom(m_input, nullptr, kCopyBufferSize, nullptr);
      block = bytes->getBlock();
    }
  }
  const int size = block->getSize();
  // An empty block may have no buffer at all; the decoders want a pointer.
  uint8_t noBytes[4] = {0};
  uint8_t* data = size > 0 ? block->getData() : noBytes;
  const ByteOrderMark& mark = detectByteOrderMark(data, size);
  m_encodedByteCount = size - mark.length;
  m_text = decode(data + mark.length, m_encodedByteCount, mark.decoding, encoding);
}

}  // namespace vemo

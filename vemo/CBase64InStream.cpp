/*
 * Turns Base64 text from a source into bytes in one go and hands them out piece by piece. Reads
 * and skips all end in take, which calls fill when m_decoded has run out and then serves from it.
 * fill collects the source's text in a temporary memory stream and decodes it into the block of
 * m_decoded. Skipped bytes advance m_delivered just as read ones do.
 */
#include "vemo/CBase64InStream.h"

#include <cstring>

#include "vemo/Base64.h"
#include "vemo/MemoryStreamBuffers.h"

namespace vemo {

namespace {

// The text ends at its first zero byte, or with the data when there is none: texts of
// either form, standard padded ones and unpadded ones ended by a zero byte, are read.
int lengthUpToZero(const char* chars, int size) {
  // An empty block may have no data pointer, and memchr must not get a null one even for zero
  // bytes.
  const void* zero = size > 0 ? std::memchr(chars, 0, size) : nullptr;
  return zero ? static_cast<int>(static_cast<const char*>(zero) - chars) : size;
}

}  // namespace

CBase64InStream::CBase64InStream(IInStream* source, IMemoryManager* manager)
    : m_source(source),
      m_blockManager(memoryManagerOrOwn(manager)),
      m_decoded(makeEmptyMemoryStream(m_blockManager, kInitialCapacity)),
      m_delivered(0) {}

CBase64InStream::~CBase64InStream() {}

int64_t CBase64InStream::getPosition() { return m_delivered; }

int64_t CBase64InStream::getSize() { return -1; }

bool CBase64InStream::isClosed() { return m_source->isClosed(); }

void CBase64InStream::close() { m_source->close(); }

P<IURI> CBase64InStream::getURI() { return m_source->getURI(); }

void CBase64InStream::readFully(void* data, int length) { read(data, length); }

int CBase64InStream::read(void* data, int length) {
  return take(static_cast<uint8_t*>(data), length);
}

int CBase64InStream::readSome(void* data, int length) { return read(data, length); }

void CBase64InStream::skipFully(int count) { skip(count); }

int CBase64InStream::skip(int count) { return take(nullptr, count); }

int CBase64InStream::skipSome(int count) { return skip(count); }

// Both tests are needed, since a fill drains the source while decoded bytes still wait: after a
// fill of 1000 bytes and a read of 10, the source is at its end but 990 bytes are left.
bool CBase64InStream::isEOF() { return m_source->isEOF() && m_decoded->isEOF(); }

int CBase64InStream::take(uint8_t* data, int length) {
  int total = 0;
  while (length > 0 && !isEOF()) {
    if (m_decoded->isEOF()) fill(length);
    const int n = data ? m_decoded->read(data + total, length) : m_decoded->skip(length);
    total += n;
    length -= n;
  }
  m_delivered += total;
  return total;
}

void CBase64InStream::fill(int requested) {
  m_decoded->clear();
  const int capacity = requested > kInitialCapacity ? requested : kInitialCapacity;
  P<CMemoryIOStream> text = makeEmptyMemoryStream(m_blockManager, capacity);
  text->copyFrom(m_source, nullptr, kCopyBufferSize, nullptr);

  P<IMemoryBlock> textBlock = text->getBlock();
  const char* chars = reinterpret_cast<const char*>(textBlock->getData());
  const int textLength = lengthUpToZero(chars, textBlock->getSize());

  // Decoded straight into the buffer's block; a failed allocation passes out of here.
  P<IMemoryBlock> decodedBlock = m_decoded->getBlock();
  // The block is first sized for text without padding, then cut to what the decoder reports: 8
  // characters ending in == get room for 6 bytes and keep 4.
  decodedBlock->setSize(base64UnpaddedDecodedLength(textLength));
  decodedBlock->setSize(base64DecodeInto(chars, textLength, decodedBlock->getData()));
  m_decoded->seek(0);
}

}  // namespace vemo

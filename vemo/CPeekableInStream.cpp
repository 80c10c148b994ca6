/*
 * Lets callers look ahead in a stream that may only move forward. Peeked bytes are copied from the
 * inner stream into m_peekBuffer, and m_pendingRewind remembers where the look-ahead began.
 * Consuming methods first apply that rewind, then serve buffered bytes, then ask the inner stream
 * for the rest. Any new consuming method must keep this order, or peeked bytes would be lost or
 * delivered out of order.
 */
#include "vemo/CPeekableInStream.h"

#include <cstring>

#include "vemo/CMemoryManager.h"
#include "vemo/MemoryStreamBuffers.h"

namespace vemo {

namespace {

// Negative, because 0 is a valid place to rewind to.
const int64_t kNoRewind = -1;

// The offset of the first occurrence of the pattern in the window, or -1. The stop
// signal is looked at after every place that did not match.
int64_t findInWindow(const uint8_t* window, int windowLength, const uint8_t* pattern,
                     int patternLength, ISignal* stop) {
  // Jumps between occurrences of the pattern's first byte, so the pattern must not be empty. For
  // "ab" in "aab", place 0 fails the comparison, the search resumes at 1 and returns 1.
  int from = 0;
  while (windowLength - from >= patternLength) {
    const void* hit = std::memchr(window + from, pattern[0], windowLength - from);
    if (!hit) return -1;
    const int place = static_cast<int>(static_cast<const uint8_t*>(hit) - window);
    // The length test comes first, because memchr may find the first byte too near the window's
    // end for a full comparison.
    if (windowLength - place >= patternLength &&
        std::memcmp(window + place, pattern, patternLength) == 0) {
      return place;
    }
    if (stop && stop->isSet()) return -1;
    from = place + 1;
  }
  return -1;
}

}  // namespace

CPeekableInStream::CPeekableInStream(IInStream* inner)
    : m_inner(inner), m_blockManager(make<CMemoryManager>()), m_pendingRewind(kNoRewind) {}

CPeekableInStream::~CPeekableInStream() {}

// Successive peeks go on where the last one stopped: two peeks of 3 bytes deliver bytes 0 to 2 and
// then 3 to 5, and the next read starts again at byte 0.
int CPeekableInStream::peek(void* data, int length) {
  prepareLookAhead(length);
  uint8_t* bytes = static_cast<uint8_t*>(data);
  int fromBuffer = 0;
  if (!m_peekBuffer->isEOF()) fromBuffer = m_peekBuffer->read(bytes, length);
  int fromInner = 0;
  if (fromBuffer < length) {
    fromInner = m_inner->read(bytes + fromBuffer, length - fromBuffer);
    // The cursor is at the buffer's end here, so the new bytes go behind the others.
    if (fromInner > 0) m_peekBuffer->write(bytes + fromBuffer, fromInner);
  }
  return fromBuffer + fromInner;
}

// Subtracts the bytes between cursor and buffer end from the inner position: inner at 10, buffer
// size 6 and cursor at 2 give 10 - 4 = 6. It applies no rewind, so after a peek it reports the
// look-ahead cursor; getPosition rewinds first.
int64_t CPeekableInStream::getReadPosition() {
  int64_t ahead = 0;
  if (m_peekBuffer) ahead = m_peekBuffer->getSize() - m_peekBuffer->getPosition();
  return m_inner->getPosition() - ahead;
}

int64_t CPeekableInStream::find(IMemoryBlock* pattern, int maxBytes, ISignal* stop) {
  const int patternLength = pattern ? pattern->getSize() : 0;
  // Every search takes its whole window into the look-ahead, whatever it finds, so the
  // look-ahead holds the same bytes afterwards on every path.
  int64_t result = -1;
  if (maxBytes > 0) {
    // Called ahead of peek so that a new buffer starts with room for the whole window.
    prepareLookAhead(maxBytes);
    P<IMemoryBlock> window = m_blockManager->allocate(maxBytes);
    const int windowLength = peek(window->getData(), maxBytes);
    if (patternLength > 0 && patternLength <= windowLength) {
      result =
          findInWindow(window->getData(), windowLength, pattern->getData(), patternLength, stop);
    }
  }
  // The empty pattern occurs right at the cursor.
  if (patternLength == 0) result = 0;
  // Whatever it finds, a search leaves the cursor at the read position.
  applyPendingRewind();
  return result;
}

void CPeekableInStream::applyPendingRewind() {
  if (m_pendingRewind < 0) return;
  if (m_peekBuffer) m_peekBuffer->seek(m_pendingRewind);
  m_pendingRewind = kNoRewind;
}

// Buffered bytes are discarded and the inner stream is not moved back, so reading continues behind
// them.
void CPeekableInStream::dropPeekBuffer() {
  applyPendingRewind();
  m_pendingRewind = kNoRewind;
  m_peekBuffer = nullptr;
}

int64_t CPeekableInStream::getPosition() {
  applyPendingRewind();
  return getReadPosition();
}

int64_t CPeekableInStream::getSize() { return m_inner->getSize(); }

bool CPeekableInStream::isClosed() { return m_inner->isClosed(); }

void CPeekableInStream::close() { m_inner->close(); }

P<IURI> CPeekableInStream::getURI() { return m_inner->getURI(); }

void CPeekableInStream::readFully(void* data, int length) {
  // Without this, a read after a peek would start behind the peeked bytes.
  applyPendingRewind();
  const int fromBuffer = readFromBuffer(data, length);
  if (length > fromBuffer) {
    m_inner->readFully(static_cast<uint8_t*>(data) + fromBuffer, length - fromBuffer);
  }
}

int CPeekableInStream::read(void* data, int length) {
  applyPendingRewind();
  const int fromBuffer = readFromBuffer(data, length);
  if (length <= fromBuffer) return fromBuffer;
  return fromBuffer + m_inner->read(static_cast<uint8_t*>(data) + fromBuffer, length - fromBuffer);
}

int CPeekableInStream::readSome(void* data, int length) {
  applyPendingRewind();
  const int fromBuffer = readFromBuffer(data, length);
  if (length <= fromBuffer) return fromBuffer;
  return fromBuffer +
         m_inner->readSome(static_cast<uint8_t*>(data) + fromBuffer, length - fromBuffer);
}

void CPeekableInStream::skipFully(int count) {
  applyPendingRewind();
  const int inBuffer = skipInBuffer(count);
  if (count > inBuffer) m_inner->skipFully(count - inBuffer);
}

int CPeekableInStream::skip(int count) {
  applyPendingRewind();
  const int inBuffer = skipInBuffer(count);
  if (count <= inBuffer) return inBuffer;
  return inBuffer + m_inner->skip(count - inBuffer);
}

int CPeekableInStream::skipSome(int count) {
  applyPendingRewind();
  const int inBuffer = skipInBuffer(count);
  if (count <= inBuffer) return inBuffer;
  return inBuffer + m_inner->skipSome(count - inBuffer);
}

bool CPeekableInStream::isEOF() {
  applyPendingRewind();
  // The inner stream can be at its end while peeked bytes still wait, so both must be exhausted.
  return m_inner->isEOF() && (!m_peekBuffer || m_peekBuffer->isEOF());
}

void CPeekableInStream::prepareLookAhead(int capacity) {
  if (!m_peekBuffer) m_peekBuffer = makeEmptyMemoryStream(m_blockManager, capacity);
  // Records only the first cursor of a run of peeks; overwriting it would make the rewind return
  // too late.
  if (m_pendingRewind < 0) m_pendingRewind = m_peekBuffer->getPosition();
}

int CPeekableInStream::readFromBuffer(void* data, int length) {
  if (!m_peekBuffer) return 0;
  const int count = m_peekBuffer->read(data, length);
  // Releasing the buffer is possible here because the callers have already applied the rewind, so
  // no recorded offset refers to it.
  if (m_peekBuffer->isEOF()) m_peekBuffer = nullptr;
  return count;
}

// Does not release a drained buffer; its cursor then stands at the end, so it adds nothing to the
// position arithmetic.
int CPeekableInStream::skipInBuffer(int count) {
  if (!m_peekBuffer) return 0;
  return m_peekBuffer->skip(count);
}

}  // namespace vemo

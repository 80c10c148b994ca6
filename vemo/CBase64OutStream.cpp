#include "vemo/CBase64OutStream.h"

#include <vector>

#include "vemo/Base64.h"
#include "vemo/MemoryStreamBuffers.h"

namespace vemo {

CBase64OutStream::CBase64OutStream(IOutStream* target, IMemoryManager* manager)
    : m_target(target),
      m_blockManager(memoryManagerOrOwn(manager)),
      m_collected(makeEmptyMemoryStream(m_blockManager, kInitialCapacity)),
      m_encodedCount(0) {}

CBase64OutStream::~CBase64OutStream() {
  // A destructor must not throw: a target that fails here (typically one closed
  // already) simply gets no text.
  try {
    flush();
  } catch (...) {
  }
}

int64_t CBase64OutStream::getPosition() { return m_target->getPosition(); }

int64_t CBase64OutStream::getSize() { return m_target->getSize(); }

bool CBase64OutStream::isClosed() { return m_target->isClosed(); }

void CBase64OutStream::close() { m_target->close(); }

P<IURI> CBase64OutStream::getURI() { return m_target->getURI(); }

void CBase64OutStream::write(const void* data, int length) { writeSome(data, length); }

int CBase64OutStream::writeSome(const void* data, int length) {
  return m_collected->writeSome(data, length);
}

void CBase64OutStream::flush() {
  P<IMemoryBlock> block = m_collected->getBlock();
  const int collectedCount = block->getSize();
  if (collectedCount > m_encodedCount) {
    writeText(block->getData() + m_encodedCount, collectedCount - m_encodedCount);
  }
  m_encodedCount = collectedCount;
  m_target->flush();
}

// Standard padded text and nothing after it: a target that holds text (a URI's path)
// gets nothing but Base64 characters.
void CBase64OutStream::writeText(const uint8_t* bytes, int count) {
  const int textLength = base64TextLength(count, true);
  if (textLength == 0) return;
  std::vector<char> text(textLength);
  base64EncodeInto(bytes, count, text.data(), true);
  m_target->write(text.data(), textLength);
}

}  // namespace vemo

#include "vemo/CBase64OutStream.h"

#include <vector>

#include "vemo/Base64.h"
#include "vemo/CMemoryManager.h"

namespace vemo {

namespace {

P<IMemoryManager> managerOrOwn(IMemoryManager* manager) {
  if (manager) return manager;
  return make<CMemoryManager>();
}

}  // namespace

CBase64OutStream::CBase64OutStream(IOutStream* target, IMemoryManager* manager)
    : m_target(target), m_blockManager(managerOrOwn(manager)), m_encodedCount(-1) {
  P<IMemoryBlock> block = m_blockManager->allocate(kInitialCapacity);
  block->setSize(0);
  m_collected = make<CMemoryIOStream>(block);
}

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
  const int from = m_encodedCount < 0 ? 0 : m_encodedCount;
  if (m_encodedCount >= 0 && collectedCount == from) {
    m_target->flush();
    return;
  }
  const int count = collectedCount - from;
  const int textLength = base64TextLength(count, false);
  std::vector<char> text(textLength + 1, '\0');
  const IMemoryBlock* constBlock = block.get();
  base64EncodeInto(constBlock->getData() + from, count, text.data(), false);
  m_target->write(text.data(), textLength + 1);
  m_encodedCount = collectedCount;
  m_target->flush();
}

}  // namespace vemo

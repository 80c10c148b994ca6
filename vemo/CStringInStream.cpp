/*
 * Serves a text's code units as a byte stream: construction copies them into a memory block once,
 * and nearly every later call goes straight to a memory stream over that block.
 */
#include "vemo/CStringInStream.h"

#include <cstring>
#include <cwchar>

#include "vemo/CMemoryBlock.h"

namespace vemo {

namespace {

// The count is narrowed to int, so the text's bytes have to number no more than INT_MAX.
P<CMemoryIOStream> streamOverCopy(const void* bytes, size_t byteCount) {
  P<CMemoryBlock> block = make<CMemoryBlock>(static_cast<int>(byteCount), bytes);
  return make<CMemoryIOStream>(block.get());
}

}  // namespace

// strlen stops at the first zero byte, so the text must be non-null and terminated.
CStringInStream::CStringInStream(const char* text)
    : m_inner(streamOverCopy(text, std::strlen(text))) {}

// wcslen counts units while the block wants bytes: with a two-byte wchar_t, L"abc" gives 3 * 2 =
// 6.
CStringInStream::CStringInStream(const wchar_t* text)
    : m_inner(streamOverCopy(text, std::wcslen(text) * sizeof(wchar_t))) {}

CStringInStream::~CStringInStream() {}

int64_t CStringInStream::getPosition() { return m_inner->getPosition(); }

int64_t CStringInStream::getSize() { return m_inner->getSize(); }

bool CStringInStream::isClosed() { return m_inner->isClosed(); }

void CStringInStream::close() { m_inner->close(); }

P<IURI> CStringInStream::getURI() { return nullptr; }

void CStringInStream::readFully(void* data, int length) { m_inner->readFully(data, length); }

int CStringInStream::read(void* data, int length) { return m_inner->read(data, length); }

int CStringInStream::readSome(void* data, int length) { return m_inner->readSome(data, length); }

void CStringInStream::skipFully(int count) { m_inner->skipFully(count); }

int CStringInStream::skip(int count) { return m_inner->skip(count); }

int CStringInStream::skipSome(int count) { return m_inner->skipSome(count); }

bool CStringInStream::isEOF() { return m_inner->isEOF(); }

}  // namespace vemo

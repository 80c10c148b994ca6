/*
 * Keeps three file times as given at construction and hands each back unchanged, without checking
 * their order or range.
 */
#include "vemo/CFileTimes.h"

namespace vemo {

CFileTimes::CFileTimes(int64_t creation, int64_t lastAccess, int64_t lastWrite)
    : m_creation(creation), m_lastAccess(lastAccess), m_lastWrite(lastWrite) {}

int64_t CFileTimes::getCreationTime() { return m_creation; }

int64_t CFileTimes::getLastAccessTime() { return m_lastAccess; }

int64_t CFileTimes::getLastWriteTime() { return m_lastWrite; }

}  // namespace vemo

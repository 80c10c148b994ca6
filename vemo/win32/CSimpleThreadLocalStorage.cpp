/*
 * Keeps one pointer per thread under a single index; when no index could be allocated, setting
 * gives false and reading gives null.
 */
#include "vemo/win32/CSimpleThreadLocalStorage.h"

namespace vemo {
namespace win32 {

CSimpleThreadLocalStorage::CSimpleThreadLocalStorage() : m_index(TlsAlloc()) {}

CSimpleThreadLocalStorage::~CSimpleThreadLocalStorage() {
  if (m_index != TLS_OUT_OF_INDEXES) TlsFree(m_index);
}

bool CSimpleThreadLocalStorage::setValue(void* value) {
  return m_index != TLS_OUT_OF_INDEXES && TlsSetValue(m_index, value);
}

void* CSimpleThreadLocalStorage::getValue() {
  // A thread that has set no value also reads null.
  return m_index != TLS_OUT_OF_INDEXES ? TlsGetValue(m_index) : nullptr;
}

}  // namespace win32
}  // namespace vemo

/*
 * Stores an error's name and description and converts the description to narrow text on demand.
 * what() tries the description's own bytes first and otherwise copies a converted string into a
 * per-thread buffer, because the pointer must outlive the call. A separate helper turns whichever
 * exception is being handled into a report text.
 */
#include "vemo/CException.h"

#include <typeinfo>

#include "vemo/CCPCharEncoding.h"
#include "vemo/CCastError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CThreadLocalStorage.h"
#include "vemo/Cast.h"
#include "vemo/ICharEncoding.h"
#include "vemo/IMemoryBlock.h"

namespace vemo {

const char CException::kWhatFallback[] = "(the error text cannot be converted)";

namespace {
// The calling thread's buffer for converted texts, made on first need and kept in the
// one shared thread-local slot.
IMemoryBlock* threadTextBuffer(int initialSize) {
  CThreadLocalStorage* storage = getThreadLocalStorage();
  if (IBase* held = storage->getObject()) {
    IMemoryBlock* block = cast<IMemoryBlock>(held);
    // The slot is shared, so an object of another kind may be in it; it is reported, not
    // overwritten.
    if (!block) throw CCastError(held, typeid(IMemoryBlock));
    return block;
  }
  P<CMemoryBlock> block = make<CMemoryBlock>(initialSize);
  // The slot must hold the block, because the local reference ends on return and callers get a
  // bare pointer.
  storage->setObject(block.get());
  return block.get();
}
}  // namespace

CException::CException(const String& description, const String& name)
    : m_name(name), m_description(description) {}

CException::CException(const CException& other)
    : std::exception(other),
      CObject(other),
      m_name(other.m_name),
      m_description(other.m_description) {}

CException::~CException() {}

const char* CException::what() const noexcept {
  // what() is noexcept, so an exception escaping the conversion would end the program.
  try {
    return narrowDescription();
  } catch (...) {
    return kWhatFallback;
  }
}

const char* CException::narrowDescription() const {
  IString* description = m_description.get();
  // Text already narrow and terminated is returned in place, without touching the thread's buffer;
  // that pointer depends on the description staying alive.
  if (description->getEncodingId() == kCodePageEncodingId && description->isZeroTerminated()) {
    const char* own = static_cast<const char*>(description->getData());
    return own ? own : "";
  }
  String narrow = String::toCodePageZ(m_description);
  if (!narrow.getData()) return "";
  // The byte length leaves out the terminator, so its encoded size is added and it gets copied
  // along.
  int length = narrow.getByteLength() + getCPCharEncoding()->getEncodedSize(0);
  IMemoryBlock* buffer = threadTextBuffer(length);
  buffer->assign(narrow.getData(), length);
  return reinterpret_cast<const char*>(buffer->getData());
}

String CException::getName() const { return m_name; }

String CException::getDescription() const { return m_description; }

P<CException> CException::clone() const { return make<CException>(m_description, m_name); }

String describeCurrentException() {
  try {
    // Rethrows to recover the type; with no exception being handled this would terminate.
    // CException is caught before std::exception, its base, or its name would be lost.
    throw;
  } catch (const CException& error) {
    return error.getName() + ": " + error.getDescription();
  } catch (const std::exception& error) {
    return String::fromCodePage(error.what());
  } catch (...) {
    return String("unknown exception");
  }
}

}  // namespace vemo

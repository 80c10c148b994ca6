/*
 * Lays out one allocation as a live counter, then equal string slots, then the text units. Sizes
 * and offsets build up in add, allocate turns them into a block, and finish constructs the counter
 * and the strings in place over the written units. From then on the counter decides when the
 * memory goes.
 */
#include "vemo/WideStringGroup.h"

#include <cstdint>
#include <new>

#include "vemo/Atomic.h"
#include "vemo/CInvalidObjectStateError.h"
#include "vemo/CWCharString.h"

namespace vemo {

namespace {

// The block: the count of live strings, the string objects, then their units.
struct BlockHeader {
  volatile int32_t live;
};

// Rounds up to a multiple of 8, so 13 gives 16, keeping each slot's offset 8-byte aligned.
constexpr size_t roundUp(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }
constexpr size_t kHeaderSize = roundUp(sizeof(BlockHeader));
constexpr size_t kSlotSize = roundUp(sizeof(CWCharString));

size_t slotOffset(int i) { return kHeaderSize + static_cast<size_t>(i) * kSlotSize; }

}  // namespace

WideStringGroup::~WideStringGroup() {
  if (!m_finished) {
    ::operator delete(m_block);
    return;
  }
  for (int i = 0; i < m_count; ++i) {
    if (m_strings[i]) m_strings[i]->release();
  }
}

int WideStringGroup::add(int length) {
  if (m_block || m_count == kMaxStrings) {
    throw CInvalidObjectStateError(String("WideStringGroup: no room for another string"), nullptr,
                                   nullptr);
  }
  m_lengths[m_count] = length;
  // Relative to the units area, whose start is unknown until the last add fixes the slot count.
  m_offsets[m_count] = m_size;
  // Two bytes per unit plus a terminator: lengths 3 and 5 get offsets 0 and 8, 20 bytes in all.
  m_size += 2 * (static_cast<size_t>(length) + 1);
  return m_count++;
}

void WideStringGroup::allocate() {
  m_block = static_cast<unsigned char*>(::operator new(slotOffset(m_count) + m_size));
}

wchar_t* WideStringGroup::units(int i) const {
  return reinterpret_cast<wchar_t*>(m_block + slotOffset(m_count) + m_offsets[i]);
}

void WideStringGroup::finish() {
  new (m_block) BlockHeader{m_count};
  for (int i = 0; i < m_count; ++i) {
    wchar_t* text = units(i);
    text[m_lengths[i]] = 0;
    CWCharString* s =
        new (m_block + slotOffset(i)) CWCharString(text, 2 * m_lengths[i], -1, CString::kInBlock);
    s->setGroupBlock(m_block);
    m_strings[i] = s;
  }
  m_finished = true;
}

String WideStringGroup::take(int i) {
  IString* s = m_strings[i];
  // Cleared so that the destructor does not release the reference handed over here.
  m_strings[i] = nullptr;
  return String(P<IString>(s, AdoptTag()));
}

void WideStringGroup::releaseBlock(void* block) {
  if (!atomicDecrement(&static_cast<BlockHeader*>(block)->live)) ::operator delete(block);
}

}  // namespace vemo

/*
 * Edits a shell item-id list, a packed run of items that each start with their own byte length,
 * closed by a zero length. Changes measure the held items, fill a new block, terminate it and only
 * then swap it in through hold. So a failed allocation throws with the old list intact, and the
 * source of a copy may lie inside the held list.
 */
#include "vemo/win32/CItemIDList.h"

#include <cstring>

#include "vemo/CError.h"

namespace vemo {
namespace win32 {

namespace {

const char kAllocationError[] = "could not allocate memory";
const int kTerminatorSize = 2;

const BYTE* bytesOf(const void* p) { return static_cast<const BYTE*>(p); }

void writeTerminator(BYTE* at) { std::memset(at, 0, kTerminatorSize); }

}  // namespace

CItemIDList::CItemIDList() : m_list(nullptr) {}

CItemIDList::CItemIDList(const ITEMIDLIST* list, bool copy)
    : m_list(copy ? copyOf(list) : const_cast<ITEMIDLIST*>(list)) {}

CItemIDList::CItemIDList(const CItemIDList& other) : CObject(other), m_list(copyOf(other.m_list)) {}

CItemIDList& CItemIDList::operator=(const CItemIDList& other) {
  if (this != &other) assign(other.m_list);
  return *this;
}

CItemIDList::~CItemIDList() { CoTaskMemFree(m_list); }

// Walks the items by their cb, which counts the length field itself: items of 20 and 12 bytes give
// 20 + 12 + 2 = 34, and an empty list gives 2.
int CItemIDList::byteSize(const ITEMIDLIST* list) {
  if (!list) return 0;
  int size = kTerminatorSize;
  for (const SHITEMID* item = &list->mkid; item->cb != 0;
       item = reinterpret_cast<const SHITEMID*>(bytesOf(item) + item->cb)) {
    size += item->cb;
  }
  return size;
}

ITEMIDLIST* CItemIDList::allocate(int size) {
  void* block = CoTaskMemAlloc(size);
  if (!block) throw CError(String(kAllocationError));
  return static_cast<ITEMIDLIST*>(block);
}

ITEMIDLIST* CItemIDList::copyOf(const ITEMIDLIST* list) {
  if (!list) return nullptr;
  int size = byteSize(list);
  ITEMIDLIST* block = allocate(size);
  std::memcpy(block, list, size);
  return block;
}

// Gives 0 both for no list and for the empty list, so appending to either starts a fresh list.
int CItemIDList::itemBytes() const { return m_list ? byteSize(m_list) - kTerminatorSize : 0; }

// Takes ownership of the block, which must not be the one already held, since that is freed first.
void CItemIDList::hold(ITEMIDLIST* block) {
  CoTaskMemFree(m_list);
  m_list = block;
}

void CItemIDList::assign(const ITEMIDLIST* list) {
  // Copied first: a list that cannot be copied leaves the old one in place.
  hold(copyOf(list));
}

const SHITEMID* CItemIDList::getFirstItem() const {
  if (!m_list || m_list->mkid.cb == 0) return nullptr;
  return &m_list->mkid;
}

const SHITEMID* CItemIDList::getNextItem(const SHITEMID* item) {
  const SHITEMID* next = reinterpret_cast<const SHITEMID*>(bytesOf(item) + item->cb);
  return next->cb == 0 ? nullptr : next;
}

bool CItemIDList::isEmpty() const { return m_list && m_list->mkid.cb == 0; }

void CItemIDList::append(const SHITEMID* item) {
  const int held = itemBytes();
  BYTE* block = reinterpret_cast<BYTE*>(allocate(held + item->cb + kTerminatorSize));
  if (held > 0) std::memcpy(block, m_list, held);
  // The item may belong to this very list, as the old block is still alive here.
  std::memcpy(block + held, item, item->cb);
  writeTerminator(block + held + item->cb);
  hold(reinterpret_cast<ITEMIDLIST*>(block));
}

void CItemIDList::appendList(const CItemIDList& other) {
  const int held = itemBytes();
  const int added = other.itemBytes();
  BYTE* block = reinterpret_cast<BYTE*>(allocate(held + added + kTerminatorSize));
  if (held > 0) std::memcpy(block, m_list, held);
  if (added > 0) std::memcpy(block + held, other.m_list, added);
  writeTerminator(block + held + added);
  hold(reinterpret_cast<ITEMIDLIST*>(block));
}

const SHITEMID* CItemIDList::getLastItem() const {
  const SHITEMID* last = getFirstItem();
  if (!last) return nullptr;
  for (const SHITEMID* next = getNextItem(last); next; next = getNextItem(next)) last = next;
  return last;
}

bool CItemIDList::removeLast() {
  const SHITEMID* last = getLastItem();
  if (!last) return false;
  // The offset of the last item is the size of all before it: with items of 20 and 12 bytes, 20
  // are kept in a block of 22. A sole item gives 0 and leaves the empty list, not a null one.
  const int kept = int(bytesOf(last) - bytesOf(m_list));
  BYTE* block = reinterpret_cast<BYTE*>(allocate(kept + kTerminatorSize));
  if (kept > 0) std::memcpy(block, m_list, kept);
  writeTerminator(block + kept);
  hold(reinterpret_cast<ITEMIDLIST*>(block));
  return true;
}

void CItemIDList::split(P<CItemIDList>& parent, P<CItemIDList>& last) const {
  P<CItemIDList> copy = make<CItemIDList>(*this);
  if (copy->removeLast()) {
    last = make<CItemIDList>();
    // The item is read from this list, which still has it; the copy has already lost it.
    last->append(getLastItem());
    parent = copy;
    return;
  }
  last = copy;
  parent = nullptr;
}

}  // namespace win32
}  // namespace vemo

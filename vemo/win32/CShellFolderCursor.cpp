/*
 * Lists a folder given by URI, taking the form of each item in turn through the inherited setItem.
 * The constructor binds the folder and opens the enumerator; the first next collects and orders
 * all the items, and each call then moves on to the next one that can be described. The whole list
 * has to be read first because the computer and network folders may turn up anywhere in it.
 */
#include "vemo/win32/CShellFolderCursor.h"

#include "vemo/CException.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/UriToPath.h"
#include "vemo/win32/ShellIdURI.h"

namespace vemo {
namespace win32 {

namespace {

const SHCONTF kEnumeratedItems = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

P<CItemIDList> folderListOf(const IURI* folder) {
  if (folder->isScheme(String("file"))) return pathToItemIDList(uriToPath(folder, false));
  if (folder->isScheme(String("shellid"))) return uriToItemIDList(folder);
  throw CURITypeNotSupportedError(folder);
}

}  // namespace

CShellFolderCursor::CShellFolderCursor(const IURI* folder) {
  // The order here is the order of delivery: the computer folder first, then the network.
  for (int csidl : {CSIDL_DRIVES, CSIDL_NETWORK})
    m_firstURIs.push_back(specialFolderShellIdURI(csidl));
  // Binding stands outside the try, so its errors reach the caller, while a failed enumeration
  // below only leaves the cursor empty.
  m_parent = make<CShellFolder>(*folderListOf(folder));
  try {
    m_enumerator.reset(m_parent->enumObjects(nullptr, kEnumeratedItems));
  } catch (const CException&) {
    // Nothing to list: the cursor simply has no items.
    m_enumerator.reset();
  }
}

bool CShellFolderCursor::next() {
  if (!m_enumerator) return false;
  if (!m_collected) collect();
  while (m_index < m_items.size()) {
    // The index moves on before the item is tried, so an item that fails is not tried again.
    P<CItemIDList> item = m_items[m_index++];
    // An item the shell cannot describe is left out, whatever the failure.
    try {
      if (setItem(m_parent, *item)) return true;
    } catch (...) {
    }
  }
  return false;
}

void CShellFolderCursor::collect() {
  std::vector<P<CItemIDList>> enumerated;
  ITEMIDLIST* raw = nullptr;
  ULONG fetched = 0;
  while (m_enumerator->Next(1, &raw, &fetched) == S_OK && fetched == 1 && raw)
    enumerated.push_back(make<CItemIDList>(raw, false));
  m_items = inDeliveryOrder(enumerated, m_firstURIs);
  m_collected = true;
}

std::vector<P<CItemIDList>> CShellFolderCursor::inDeliveryOrder(
    const std::vector<P<CItemIDList>>& items, const std::vector<P<IURI>>& firstURIs) {
  std::vector<P<CItemIDList>> slots(firstURIs.size());
  std::vector<P<CItemIDList>> ordered;
  for (const P<CItemIDList>& item : items) {
    String text = itemIDListToShellIdURI(*item, true)->toASCIIString();
    size_t slot = 0;
    // A URI that could not be made is null and is passed over; an item matching no slot ends at
    // slots.size().
    while (slot < slots.size() &&
           !(firstURIs[slot] && text.equalsIgnoreCase(firstURIs[slot]->toASCIIString())))
      ++slot;
    if (slot < slots.size()) {
      slots[slot] = item;
    } else {
      ordered.push_back(item);
    }
  }
  // Inserting at the front from the last slot back keeps the slot order: with A and B ordered,
  // network N gives N, A, B, then computer C gives C, N, A, B.
  for (size_t slot = slots.size(); slot-- > 0;)
    if (slots[slot]) ordered.insert(ordered.begin(), slots[slot]);
  return ordered;
}

P<IFileObjectCursor> CShellFolderCursor::getChildCursor() {
  P<IURI> uri = getURI();
  return make<CShellFolderCursor>(uri.get());
}

}  // namespace win32
}  // namespace vemo

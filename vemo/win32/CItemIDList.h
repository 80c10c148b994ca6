#pragma once
#include <shlobj.h>
#include <windows.h>

#include "vemo/CObject.h"
#include "vemo/P.h"

namespace vemo {
namespace win32 {

// Owns one shell item-id list in COM task memory, or none ("no list", which is not the
// empty list of the desktop). Every change builds a new block and frees the old one, so
// pointers handed out stay valid only until the next change.
class CItemIDList : public CObject {
 public:
  CItemIDList();
  // copy true: holds a copy of the list (none for null); false: takes over the task
  // memory list and frees it.
  CItemIDList(const ITEMIDLIST* list, bool copy);
  CItemIDList(const CItemIDList& other);
  CItemIDList& operator=(const CItemIDList& other);
  ~CItemIDList() override;

  // Frees the held list, then holds a copy of list (none for null).
  void assign(const ITEMIDLIST* list);
  // The held list; the object keeps ownership.
  const ITEMIDLIST* getList() const { return m_list; }
  // Null when no list is held or the list is empty.
  const SHITEMID* getFirstItem() const;
  // Null when the terminator follows.
  static const SHITEMID* getNextItem(const SHITEMID* item);
  // A list is held and it has no item.
  bool isEmpty() const;
  bool isNull() const { return m_list == nullptr; }
  // The held items followed by a copy of item.
  void append(const SHITEMID* item);
  // The held items followed by other's items.
  void appendList(const CItemIDList& other);
  // Drops the last item; false, with nothing changed, without items.
  bool removeLast();
  // parent: this list without its last item, last: that item as a list of its own; for
  // no list or the empty list parent is null and last a copy of this list.
  void split(P<CItemIDList>& parent, P<CItemIDList>& last) const;

  // The bytes of a list with its terminator (the sum of the cb fields plus 2); 0 for null.
  static int byteSize(const ITEMIDLIST* list);

 private:
  // A new block of the given size from task memory; CError when there is none.
  static ITEMIDLIST* allocate(int size);
  static ITEMIDLIST* copyOf(const ITEMIDLIST* list);
  // Null without items.
  const SHITEMID* getLastItem() const;
  // The bytes of the items, the terminator left out.
  int itemBytes() const;
  void hold(ITEMIDLIST* block);

  ITEMIDLIST* m_list;
};

}  // namespace win32
}  // namespace vemo

#pragma once
#include <vector>

#include "vemo/IFileObjectCursor.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/win32/CItemIDList.h"
#include "vemo/win32/CShellFileObject.h"
#include "vemo/win32/ComPtr.h"

namespace vemo {
namespace win32 {

// Walks the items of a shell folder, hidden ones included; it is itself the shell file
// object of the item it stands on. The computer and network folders come first, then
// every other item in the shell's order.
class CShellFolderCursor : public CShellFileObject, public virtual IFileObjectCursor {
 public:
  // A "file" or "shellid" URI; another scheme raises CURITypeNotSupportedError, a folder
  // the shell cannot bind CError. A folder that cannot be enumerated has no items.
  explicit CShellFolderCursor(const IURI* folder);

  // Reads the whole enumeration on the first call, then delivers one item a call,
  // leaving out the items the shell tells nothing about.
  bool next() override;
  // A cursor over the current item's URI; CError there when it cannot be bound.
  P<IFileObjectCursor> getChildCursor() override;

  // The items in delivery order: those whose shellid folder URI equals one of the first
  // URIs (ignoring case) move to the front in the order of the first URIs, a later equal
  // item replacing an earlier one; the others follow in their order. Null first URIs
  // match nothing.
  static std::vector<P<CItemIDList>> inDeliveryOrder(const std::vector<P<CItemIDList>>& items,
                                                     const std::vector<P<IURI>>& firstURIs);

 private:
  // Reads the enumeration to its end.
  void collect();

  ComPtr<IEnumIDList> m_enumerator;
  size_t m_index = 0;
  bool m_collected = false;
  std::vector<P<CItemIDList>> m_items;
  std::vector<P<IURI>> m_firstURIs;
};

}  // namespace win32
}  // namespace vemo

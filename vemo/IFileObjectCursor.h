#pragma once
#include "vemo/IFileObject.h"
#include "vemo/P.h"

namespace vemo {

// Walks the entries of one folder; its file-object operations describe the entry it
// stands on.
class IFileObjectCursor : public virtual IFileObject {
 public:
  // Moves to the next entry; false at the end.
  virtual bool next() = 0;
  // A cursor over the children of the current entry.
  virtual P<IFileObjectCursor> getChildCursor() = 0;
};

}  // namespace vemo

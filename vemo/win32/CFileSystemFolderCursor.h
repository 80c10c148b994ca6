#pragma once
#include "vemo/CURI.h"
#include "vemo/IFileObjectCursor.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/win32/CFindRecordFileObject.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// Walks the entries of one folder on disk in the order the directory search yields
// them, leaving out the folder's "." and ".." entries; it is itself the file object of
// the entry it stands on.
class CFileSystemFolderCursor : public CFindRecordFileObject, public virtual IFileObjectCursor {
 public:
  static const char kNotAFolderKey[];
  static const char kNotAFolderText[];

  // The pattern is a wildcard pattern of the directory search ("*" and "?"); empty or
  // null lists every entry. A pattern holding a path separator raises CInvalidArgError.
  // A folder that cannot be searched has no entries.
  CFileSystemFolderCursor(const IURI* folder, const String& pattern = String(null));

  bool next() override;
  // A cursor over the current entry's children; CError when the entry is no folder.
  P<IFileObjectCursor> getChildCursor() override;
  // The entry's URI in the folder; folders end with "/".
  P<IURI> getURI() override;
  // The null string: the cursor reports no type texts.
  String getTypeDescription() override;

 private:
  // Moves the search on; ends it for good when there is no further entry.
  void advance();
  void skipDotEntries();
  bool isOpen() const { return m_search.isValid(); }

  CURI m_folder;
  // Made from a file's URI in the folder: the entries' URIs differ from it in their
  // last segment.
  CURI::SiblingMaker m_siblings;
  WinFindHandle m_search;
  bool m_beforeFirst = true;
};

}  // namespace win32
}  // namespace vemo

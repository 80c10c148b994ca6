#pragma once
#include <windows.h>
// clang-format off
#include <shlobj.h>
// clang-format on

#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IFileObject.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/win32/CItemIDList.h"
#include "vemo/win32/CShellFolder.h"
#include "vemo/win32/IconURICache.h"

namespace vemo {
namespace win32 {

// The file object of one item of the shell namespace, known by its parent folder and
// its item-id list relative to that folder. Items with a file-system path have their
// "file" URI and read size and times from the disk; the others have their "shellid" URI
// and cannot be changed.
class CShellFileObject : public CObject, public virtual IFileObject {
 public:
  // What the shell is asked about every item: file system, folder, file-system ancestor,
  // browsable, hidden and read-only.
  static const SFGAOF kAttributeMask = 0x780C0000;

  // With a parent the item is set at once; without one the object has no item (kind -1)
  // until setItem.
  explicit CShellFileObject(const P<CShellFolder>& parent = P<CShellFolder>(),
                            const CItemIDList* item = nullptr);

  // Loads every property but size and times; false when the shell gave no attributes.
  bool setItem(const P<CShellFolder>& parent, const CItemIDList& item);
  // Reads size and times once; -1 for an item without a path or whose file cannot be read.
  void loadDetails();
  // A folder is what the shell calls a folder without calling it browsable as well: a
  // browsable folder (an archive the shell opens in place) counts as a file.
  static bool isFolderWord(SFGAOF word);

  int getKind() override;
  bool isFile() override;
  bool isFolder() override;
  bool isContainer() override;
  bool isFileSystemAncestor() override;
  String getName() override;
  uint64_t getSize() override;
  int64_t getLastAccessTime() override;
  int64_t getLastWriteTime() override;
  int64_t getCreationTime() override;
  // Writes the file's creation time; CReadOnlyError for an item without a path.
  void setCreationTime(int64_t time) override;
  int getAttributes() override;
  // Writes the file's two flags; CReadOnlyError for an item without a path.
  void setAttributes(int attributes) override;
  P<IURI> getURI() override;
  // The parent folder's icon for the item, asked once for each value of open.
  P<IURI> getIconURI(bool open) override;
  // The shell's type name; the null string when it gives none.
  String getTypeDescription() override;

  // Any interface is answered; casts then settle it by the object's real type.
  bool supportsInterface(const std::type_info& type, IBase** delegate,
                         CastCandidate** candidates) const override;

 protected:
  P<CShellFolder> m_parent;

 private:
  // The local path of the file URI; CReadOnlyError naming the item when there is none.
  String changeablePath();

  int m_kind = -1;
  P<CItemIDList> m_absolute;
  P<CItemIDList> m_item;
  P<IURI> m_shellIdURI;
  P<IURI> m_fileURI;
  P<IURI> m_uri;
  String m_name;
  int m_attributes = 0;
  bool m_container = false;
  bool m_fileSystemAncestor = false;
  int64_t m_size = -1;
  int64_t m_lastAccess = -1;
  int64_t m_lastWrite = -1;
  int64_t m_creation = -1;
  bool m_detailsLoaded = false;
  IconURICache m_icons;
};

}  // namespace win32
}  // namespace vemo

#pragma once
#include <windows.h>

#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IFileObject.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/win32/IconURICache.h"

namespace vemo {
namespace win32 {

// What the file objects over the disk share: every property read from one record of
// the directory search, the two changes that write the file and then the record, and
// the shell's icons for the object's URI. The subclasses fill the record and say which
// URI the object has.
class CFindRecordFileObject : public CObject, public virtual IFileObject {
 public:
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
  // Writes the creation time of the file, then records it.
  void setCreationTime(int64_t time) override;
  int getAttributes() override;
  // Writes the hidden and read-only attributes of the file, then records the new word.
  void setAttributes(int attributes) override;
  // The shell's icon for the URI, asked once for each value of open.
  P<IURI> getIconURI(bool open) override;

  // Any interface is answered; casts then settle it by the object's real type.
  bool supportsInterface(const std::type_info& type, IBase** delegate,
                         CastCandidate** candidates) const override;

  // Sets or clears the hidden and read-only attributes of the file or folder at the path
  // of the URI as the flags say, keeping its other attributes; returns the attribute word
  // written. A path that Windows reads as another item, or as a device, is refused.
  static DWORD writeAttributes(const String& path, const IURI* uri, int flags);
  // Sets the creation time alone of the file or folder at the path of the URI; returns
  // the time written. Refuses the paths writeAttributes refuses.
  static FILETIME writeCreationTime(const String& path, const IURI* uri, int64_t time);
  // The attribute flags of an attribute word.
  static int attributeFlags(DWORD word);

 protected:
  CFindRecordFileObject();

  WIN32_FIND_DATAW m_record;
  IconURICache m_icons;
};

}  // namespace win32
}  // namespace vemo

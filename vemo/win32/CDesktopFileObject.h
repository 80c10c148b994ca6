#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IFileObject.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/win32/CItemIDList.h"

namespace vemo {
namespace win32 {

// The file object of the desktop, the root of the shell namespace. It has no size,
// times or attributes and cannot be changed.
class CDesktopFileObject : public CObject, public virtual IFileObject {
 public:
  static const char kRootInfoFailedText[];

  // Raises CError when the shell tells nothing about its root.
  CDesktopFileObject();

  int getKind() override;
  bool isFile() override;
  bool isFolder() override;
  bool isContainer() override;
  bool isFileSystemAncestor() override;
  String getName() override;
  // -1 for the size and the three times.
  uint64_t getSize() override;
  int64_t getLastAccessTime() override;
  int64_t getLastWriteTime() override;
  int64_t getCreationTime() override;
  // CReadOnlyError.
  void setCreationTime(int64_t time) override;
  int getAttributes() override;
  // CReadOnlyError.
  void setAttributes(int attributes) override;
  P<IURI> getURI() override;
  // Asked of the shell on every call.
  P<IURI> getIconURI(bool open) override;
  String getTypeDescription() override;

  // Any interface is answered; casts then settle it by the object's real type.
  bool supportsInterface(const std::type_info& type, IBase** delegate,
                         CastCandidate** candidates) const override;

 private:
  P<CItemIDList> m_root;
  String m_name;
  P<IURI> m_uri;
  bool m_hasSubfolders = false;
  bool m_fileSystemAncestor = false;
};

}  // namespace win32
}  // namespace vemo

#pragma once
#include <windows.h>
// clang-format off
#include <shlobj.h>
// clang-format on

#include "vemo/CObject.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/win32/CItemIDList.h"
#include "vemo/win32/ComPtr.h"

namespace vemo {
namespace win32 {

// One folder of the shell namespace, given by its absolute item-id list, answering what
// the file objects ask about its items.
class CShellFolder : public CObject {
 public:
  static const char kBindFailedText[];
  static const char kEnumFailedText[];
  static const char kItemInfoFailedText[];
  static const char kParseFailedText[];

  // An empty or missing list is the desktop. Raises CError when the shell cannot bind.
  explicit CShellFolder(const CItemIDList& folder);

  const CItemIDList& getItemIDList() const { return m_folder; }
  // The enumerator of the folder's items; may be null when there are none.
  IEnumIDList* enumObjects(HWND window, SHCONTF flags);
  SFGAOF getAttributesOf(const ITEMIDLIST* item, SFGAOF mask);
  String getDisplayNameOf(const ITEMIDLIST* item, SHGDNF flags);
  // The shell's type name; the null string when it gives none. Never raises.
  String getTypeName(const ITEMIDLIST* item);
  // The item's icon URI, or null. Never raises for want of an icon.
  P<IURI> getIconURI(const ITEMIDLIST* item, bool open);
  // The item's system image list index, or -1.
  int getShellIconIndex(const ITEMIDLIST* item, bool open);
  // The file and index the item's icon extractor names; false (null file, -1) when none.
  bool getIconLocation(const ITEMIDLIST* item, bool open, String& file, int& index);
  // The item-id list, relative to this folder, of a path or a name in it.
  P<CItemIDList> parseDisplayName(HWND window, const String& name);

  // Any interface is answered; casts then settle it by the object's real type.
  bool supportsInterface(const std::type_info& type, IBase** delegate,
                         CastCandidate** candidates) const override;

 private:
  CItemIDList m_folder;
  ComPtr<IShellFolder> m_shellFolder;
};

// The icon the shell's file information gives for an absolute list, or null.
P<IURI> iconURIFromFileInfo(const CItemIDList& absolute, bool open);
// The item-id list of a Windows path, parsed by the desktop folder.
P<CItemIDList> pathToItemIDList(const String& path);
// The shell's icon URI for the item at a file URI; null when there is none. Never raises.
P<IURI> shellIconURIForFileURI(const IURI* uri, bool open);

}  // namespace win32
}  // namespace vemo

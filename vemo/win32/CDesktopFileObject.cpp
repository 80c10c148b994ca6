/*
 * Presents the shell's desktop as a folder object that cannot be changed. The constructor asks the
 * shell for the name, two attribute flags and the URI, and the getters answer from these stored
 * values without asking again. The item ID list is kept because the icon is looked up from it
 * later.
 */
#include "vemo/win32/CDesktopFileObject.h"

#include <shellapi.h>
#include <shlobj.h>

#include "vemo/CError.h"
#include "vemo/CReadOnlyError.h"
#include "vemo/win32/CShellFolder.h"
#include "vemo/win32/ShellIdURI.h"

namespace vemo {
namespace win32 {

const char CDesktopFileObject::kRootInfoFailedText[] =
    "Error obtaining information about the shell's root item.";

namespace {

const char kObjectText[] = "desktop";

}  // namespace

CDesktopFileObject::CDesktopFileObject() {
  m_root = specialFolderItemIDList(CSIDL_DESKTOP);
  if (!m_root) throw CError(String(kRootInfoFailedText));
  SHFILEINFOW info = {};
  // SHGFI_ATTR_SPECIFIED makes the shell read this field as the list of attributes wanted, so it
  // is filled before the call; the answer then replaces it.
  info.dwAttributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
  // With SHGFI_PIDL the first argument is an item ID list instead of a path, hence the cast.
  if (!SHGetFileInfoW(reinterpret_cast<const wchar_t*>(m_root->getList()), 0, &info, sizeof info,
                      SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES | SHGFI_ATTR_SPECIFIED))
    throw CError(String(kRootInfoFailedText));
  m_name = String::fromWChar(info.szDisplayName);
  m_hasSubfolders = (info.dwAttributes & SFGAO_HASSUBFOLDER) != 0;
  m_fileSystemAncestor = (info.dwAttributes & SFGAO_FILESYSANCESTOR) != 0;
  m_uri = itemIDListToShellIdURI(*m_root, true);
}

int CDesktopFileObject::getKind() { return kKindFolder; }

bool CDesktopFileObject::isFile() { return false; }

bool CDesktopFileObject::isFolder() { return true; }

// Follows the shell's subfolder flag, so the desktop can be a folder without being a container.
bool CDesktopFileObject::isContainer() { return m_hasSubfolders; }

bool CDesktopFileObject::isFileSystemAncestor() { return m_fileSystemAncestor; }

String CDesktopFileObject::getName() { return m_name; }

// As an unsigned value this is 18446744073709551615, so callers must test for it before they add
// or compare sizes.
uint64_t CDesktopFileObject::getSize() { return static_cast<uint64_t>(-1); }

int64_t CDesktopFileObject::getLastAccessTime() { return -1; }

int64_t CDesktopFileObject::getLastWriteTime() { return -1; }

int64_t CDesktopFileObject::getCreationTime() { return -1; }

void CDesktopFileObject::setCreationTime(int64_t) { throw CReadOnlyError(String(kObjectText)); }

int CDesktopFileObject::getAttributes() { return 0; }

void CDesktopFileObject::setAttributes(int) { throw CReadOnlyError(String(kObjectText)); }

P<IURI> CDesktopFileObject::getURI() { return m_uri; }

P<IURI> CDesktopFileObject::getIconURI(bool open) { return iconURIFromFileInfo(*m_root, open); }

String CDesktopFileObject::getTypeDescription() { return String(null); }

// Leaves both output arguments untouched.
bool CDesktopFileObject::supportsInterface(const std::type_info&, IBase**, CastCandidate**) const {
  return true;
}

}  // namespace win32
}  // namespace vemo

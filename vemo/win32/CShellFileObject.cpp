/*
 * Turns one shell item, a parent folder plus a list relative to it, into a file object. setItem
 * reads the attributes, name and URIs at once and may be called again to move the object to
 * another item. Size and times wait for the first getter that needs them, which loads them through
 * the file URI and keeps them until the next setItem. Both setters get their path from
 * changeablePath, so an item without a file URI is refused before anything is written.
 */
#include "vemo/win32/CShellFileObject.h"

#include "vemo/CError.h"
#include "vemo/CReadOnlyError.h"
#include "vemo/ISystem.h"
#include "vemo/win32/CFileSystemFileObject.h"
#include "vemo/win32/CFindRecordFileObject.h"
#include "vemo/win32/ShellIdURI.h"

namespace vemo {
namespace win32 {

namespace {

bool endsWithSeparator(const String& path) { return path->endsWith("\\") || path->endsWith("/"); }

}  // namespace

CShellFileObject::CShellFileObject(const P<CShellFolder>& parent, const CItemIDList* item) {
  if (parent && item) setItem(parent, *item);
}

bool CShellFileObject::setItem(const P<CShellFolder>& parent, const CItemIDList& item) {
  m_parent = parent;
  const ITEMIDLIST* list = item.getList();
  SFGAOF word = parent->getAttributesOf(list, kAttributeMask);
  bool folder = isFolderWord(word);
  m_kind = folder ? kKindFolder : kKindFile;
  m_container = folder;
  m_fileSystemAncestor = folder && (word & SFGAO_FILESYSANCESTOR);
  m_attributes = ((word & SFGAO_HIDDEN) ? kAttributeHidden : 0) |
                 ((word & SFGAO_READONLY) ? kAttributeReadOnly : 0);
  try {
    // The in-folder name is the one shown to users; the parsing name stands in when the shell
    // refuses it. If that fails as well, its CError leaves setItem.
    m_name = parent->getDisplayNameOf(list, SHGDN_INFOLDER);
  } catch (const CError&) {
    m_name = parent->getDisplayNameOf(list, SHGDN_INFOLDER | SHGDN_FORPARSING);
  }

  // A path left null means no file URI, so the shellid URI becomes the item's URI and the setters
  // refuse it.
  String path(null);
  if (word & SFGAO_FILESYSTEM) {
    path = parent->getDisplayNameOf(list, SHGDN_FORPARSING);
    // The separator makes the file URI name a folder.
    if (folder && !path.isNull() && !endsWithSeparator(path)) path = path.append("\\");
  }

  m_item = make<CItemIDList>(item);
  m_absolute = make<CItemIDList>(parent->getItemIDList());
  // The parent's list and the item are joined here, while m_item stays relative because the parent
  // folder's calls take relative lists.
  m_absolute->appendList(item);
  m_shellIdURI = itemIDListToShellIdURI(*m_absolute, folder);
  m_fileURI = path.isNull() ? P<IURI>() : getSystem()->pathToURI(path);
  m_uri = m_fileURI ? m_fileURI : m_shellIdURI;
  // What was loaded for an earlier item must go, or a reused object would report that item's size,
  // times and icons.
  m_detailsLoaded = false;
  m_icons.clear();
  return word != 0;
}

bool CShellFileObject::isFolderWord(SFGAOF word) {
  // With both flags set the masked word is 0x28000000, not SFGAO_FOLDER's 0x20000000, so the item
  // counts as a file.
  return (word & (SFGAO_FOLDER | SFGAO_BROWSABLE)) == SFGAO_FOLDER;
}

void CShellFileObject::loadDetails() {
  if (m_detailsLoaded) return;
  m_size = m_lastAccess = m_lastWrite = m_creation = -1;
  if (m_fileURI) {
    // The details are optional: a file that cannot be read leaves them unknown.
    try {
      P<CFileSystemFileObject> file = make<CFileSystemFileObject>(m_fileURI.get());
      m_size = static_cast<int64_t>(file->getSize());
      m_lastAccess = file->getLastAccessTime();
      m_lastWrite = file->getLastWriteTime();
      m_creation = file->getCreationTime();
    } catch (...) {
      // A later getter may throw after the size was read, so all four are reset together.
      m_size = m_lastAccess = m_lastWrite = m_creation = -1;
    }
  }
  // This is set after a failure too, so an unreadable file is not tried again until the next
  // setItem.
  m_detailsLoaded = true;
}

int CShellFileObject::getKind() { return m_kind; }

bool CShellFileObject::isFile() { return m_kind == kKindFile; }

bool CShellFileObject::isFolder() { return m_kind == kKindFolder; }

bool CShellFileObject::isContainer() { return m_container; }

bool CShellFileObject::isFileSystemAncestor() { return m_fileSystemAncestor; }

String CShellFileObject::getName() { return m_name; }

uint64_t CShellFileObject::getSize() {
  loadDetails();
  // An unknown size of -1 comes out as 18446744073709551615, the largest 64-bit value.
  return static_cast<uint64_t>(m_size);
}

int64_t CShellFileObject::getLastAccessTime() {
  loadDetails();
  return m_lastAccess;
}

int64_t CShellFileObject::getLastWriteTime() {
  loadDetails();
  return m_lastWrite;
}

int64_t CShellFileObject::getCreationTime() {
  loadDetails();
  return m_creation;
}

void CShellFileObject::setCreationTime(int64_t time) {
  CFindRecordFileObject::writeCreationTime(changeablePath(), m_fileURI.get(), time);
  // Before the details are loaded there is nothing to update: loadDetails will read the new time
  // from the disk.
  if (m_detailsLoaded) m_creation = time;
}

int CShellFileObject::getAttributes() { return m_attributes; }

void CShellFileObject::setAttributes(int attributes) {
  CFindRecordFileObject::writeAttributes(changeablePath(), m_fileURI.get(), attributes);
  m_attributes = attributes & (kAttributeHidden | kAttributeReadOnly);
}

P<IURI> CShellFileObject::getURI() { return m_uri; }

P<IURI> CShellFileObject::getIconURI(bool open) {
  // Without an item there is no parent folder either, so this test also guards the use of
  // m_parent.
  if (!m_item) return P<IURI>();
  return m_icons.get(
      open, [this](bool openIcon) { return m_parent->getIconURI(m_item->getList(), openIcon); });
}

String CShellFileObject::getTypeDescription() {
  if (!m_item) return String(null);
  return m_parent->getTypeName(m_item->getList());
}

bool CShellFileObject::supportsInterface(const std::type_info&, IBase**, CastCandidate**) const {
  return true;
}

String CShellFileObject::changeablePath() {
  if (!m_fileURI) throw CReadOnlyError(m_uri ? m_uri->toString() : String(null));
  return getSystem()->uriToPath(m_fileURI.get(), false);
}

}  // namespace win32
}  // namespace vemo

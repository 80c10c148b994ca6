/*
 * Holds the facts of one file type: the setters fill them in and the getters hand them back. The
 * icon has two sources, a system icon index and a stored URI, and getIconURI chooses between them.
 * URIs are cloned when they are set, so later changes to the caller's object do not reach the
 * type.
 */
#include "vemo/win32/CFileType.h"

#include "vemo/CArray.h"
#include "vemo/win32/CWin32IconHandleURI.h"

namespace vemo {
namespace win32 {

namespace {
const int kExtensionCapacity = 10;

// Null stays null, so passing null to a URI setter clears the stored URI.
P<IURI> copyOf(const IURI* uri) { return uri ? uri->clone() : P<IURI>(); }
}  // namespace

CFileType::CFileType()
    : m_description(""),
      m_applicationName(""),
      m_extensions(make<CArray>(kExtensionCapacity)),
      m_systemIconIndex(-1) {}

CFileType::CFileType(const SHFILEINFOW& info) : CFileType() {
  m_description = String::fromWChar(info.szTypeName);
  m_systemIconIndex = info.iIcon;
}

// An index of 0 or more wins over the stored URI, so a URI given to setIconURI shows only while
// the index is negative, as the default constructor leaves it.
P<IURI> CFileType::getIconURI() {
  if (m_systemIconIndex >= 0) return makeWinSysIconURI(m_systemIconIndex);
  return m_iconURI;
}

String CFileType::getDescription() { return m_description; }

P<IEnum> CFileType::getExtensions() { return m_extensions->getEnum(); }

String CFileType::getApplicationName() { return m_applicationName; }

P<IURI> CFileType::getExecutableURI() { return m_executableURI; }

bool CFileType::isGroup() { return m_group; }

int CFileType::getPerceivedType() { return m_perceivedType; }

void CFileType::setIconURI(const IURI* uri) { m_iconURI = copyOf(uri); }

void CFileType::setDescription(const String& description) { m_description = description; }

void CFileType::setPerceivedType(int perceivedType) { m_perceivedType = perceivedType; }

void CFileType::addExtension(const String& extension) { m_extensions->add(extension.get()); }

void CFileType::setApplicationName(const String& name) { m_applicationName = name; }

void CFileType::setExecutableURI(const IURI* uri) { m_executableURI = copyOf(uri); }

void CFileType::setGroup(bool group) { m_group = group; }

void CFileType::setSystemIconIndex(int index) { m_systemIconIndex = index; }

int CFileType::getSystemIconIndex() const { return m_systemIconIndex; }

}  // namespace win32
}  // namespace vemo

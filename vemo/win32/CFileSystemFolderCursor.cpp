#include "vemo/win32/CFileSystemFolderCursor.h"

#include <cwchar>
#include <string>

#include "vemo/CError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/IPathes.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/WideText.h"

namespace vemo {
namespace win32 {

const char CFileSystemFolderCursor::kNotAFolderKey[] =
    "vemo.win32.CFileSystemFolderCursor.notAFolder";
const char CFileSystemFolderCursor::kNotAFolderText[] = "The file object is not a folder.";

namespace {

bool endsWithSeparator(const std::wstring& path) {
  return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

// The URI with "/" at the end of its path, so that names resolve inside it.
CURI folderForm(const IURI& uri) {
  if (uri.isFolder()) return CURI(uri);
  return CURI(uri.getScheme(), uri.getPath().append("/"), uri.getHost(), uri.getPortText(),
              uri.getUserInfo(), uri.getQuery(), uri.getFragment());
}

// The entry URI the slow way: the name as a relative path, resolved in the folder.
P<CURI> resolvedEntry(const CURI& folder, const String& name, bool isFolder) {
  P<CURI> entry = make<CURI>(String(null), isFolder ? name.append("/") : name);
  entry->resolve(folder);
  return entry;
}

bool isDotName(const wchar_t* name) { return !wcscmp(name, L".") || !wcscmp(name, L".."); }

}  // namespace

CFileSystemFolderCursor::CFileSystemFolderCursor(const IURI* folder, const String& pattern)
    : m_folder(folderForm(*folder)), m_siblings(*resolvedEntry(m_folder, String("entry"), false)) {
  std::wstring names = toWideText(pattern);
  // A separator would search another folder while the entries' URIs name this one.
  if (names.find_first_of(L"\\/") != std::wstring::npos)
    throw CInvalidArgError(String("pattern"), String("CFileSystemFolderCursor"));
  std::wstring path = toWideText(uriToWindowsPath(folder, false));
  // A URI with no Windows path names no folder: the bare pattern would list a drive root.
  if (path.empty()) return;
  if (!endsWithSeparator(path)) path += L"\\";
  path += names.empty() ? L"*" : names;
  m_search.reset(FindFirstFileW(path.c_str(), &m_record));
  skipDotEntries();
}

bool CFileSystemFolderCursor::next() {
  if (m_beforeFirst) {
    m_beforeFirst = false;
    return isOpen();
  }
  if (!isOpen()) return false;
  advance();
  skipDotEntries();
  return isOpen();
}

void CFileSystemFolderCursor::advance() {
  m_icons.clear();
  if (!FindNextFileW(m_search.get(), &m_record)) m_search.reset();
}

void CFileSystemFolderCursor::skipDotEntries() {
  // Only the folder entries are the search's own; a file may carry such a name.
  while (isOpen() && (m_record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         isDotName(m_record.cFileName))
    advance();
}

P<IFileObjectCursor> CFileSystemFolderCursor::getChildCursor() {
  if (!static_cast<IFileObject*>(this)->isFolder())
    throw CError(localize(String(kNotAFolderKey), String(kNotAFolderText)));
  P<IURI> entry = getURI();
  return make<CFileSystemFolderCursor>(entry.get());
}

P<IURI> CFileSystemFolderCursor::getURI() {
  const bool folder = isFolder();
  // The name straight from the search record; names that are no plain path segment
  // take the long road.
  const wchar_t* name = m_record.cFileName;
  if (P<CURI> entry = m_siblings.make(name, wcslen(name), folder)) return entry;
  return resolvedEntry(m_folder, getName(), folder);
}

String CFileSystemFolderCursor::getTypeDescription() { return String(null); }

}  // namespace win32
}  // namespace vemo

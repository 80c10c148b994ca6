/*
 * Wraps one shell folder interface and turns its answers into strings, lists and icon URIs. The
 * constructor binds the folder's absolute list through the desktop, and the item methods then take
 * lists relative to that folder. Names, attributes and enumeration raise CError on failure, while
 * type names and icons fall back to null. The free functions at the end build on the class: a path
 * is parsed by the desktop folder, and a file URI's icon is found by asking the parent folder
 * about its last item.
 */
#include "vemo/win32/CShellFolder.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <string>

#include "vemo/CError.h"
#include "vemo/CException.h"
#include "vemo/CInt.h"
#include "vemo/UriToPath.h"
#include "vemo/WideText.h"
#include "vemo/win32/CPathes.h"
#include "vemo/win32/CWin32IconHandleURI.h"
#include "vemo/win32/ShellIdURI.h"

namespace vemo {
namespace win32 {

const char CShellFolder::kBindFailedText[] = "Error binding to shell folder.";
const char CShellFolder::kEnumFailedText[] = "Error enumerating shell folder contents.";
const char CShellFolder::kItemInfoFailedText[] = "Error obtaining shell folder item information.";
const char CShellFolder::kParseFailedText[] = "Error obtaining ITEMIDLIST from path or name:";

namespace {

const wchar_t kLongPathPrefix[] = L"\\\\?\\";
const int kIconLocationLength = 2000;

// The file-information queries tried in turn for an icon; the open-icon flag is added
// to each when the open icon is asked for.
const UINT kIconInfoQueries[] = {
    SHGFI_SYSICONINDEX | SHGFI_LINKOVERLAY | SHGFI_ADDOVERLAYS | SHGFI_PIDL | SHGFI_SMALLICON,
    SHGFI_SYSICONINDEX | SHGFI_PIDL | SHGFI_SMALLICON,
    SHGFI_ICON | SHGFI_LINKOVERLAY | SHGFI_ADDOVERLAYS | SHGFI_PIDL | SHGFI_SMALLICON,
};

// SHGetFileInfoW knows nothing of a parent folder, so a relative item must be joined to the
// folder's list before it is asked about.
CItemIDList withItem(const CItemIDList& folder, const ITEMIDLIST* item) {
  CItemIDList absolute(folder);
  CItemIDList relative(item, true);
  absolute.appendList(relative);
  return absolute;
}

// The result is written as a signed decimal: the wildcard refusal, 0x8007007B, reads -2147024773.
CError parseError(const String& name, HRESULT result) {
  return CError(String(CShellFolder::kParseFailedText)
                    .append(name)
                    .append(" result:")
                    .append(CInt::toString(static_cast<int>(result))));
}

std::wstring withoutLongPathPrefix(std::wstring name) {
  // Each round searches from the start again, so every occurrence goes, not just a leading one:
  // \\?\C:\Temp becomes C:\Temp.
  for (std::wstring::size_type at; (at = name.find(kLongPathPrefix)) != std::wstring::npos;)
    name.erase(at, 4);
  return name;
}

}  // namespace

CShellFolder::CShellFolder(const CItemIDList& folder) : m_folder(folder) {
  ComPtr<IShellFolder> desktop;
  if (FAILED(SHGetDesktopFolder(desktop.out())) || !desktop) throw CError(String(kBindFailedText));
  // The desktop is the root of the namespace, so its own interface is kept and nothing is bound.
  if (m_folder.isNull() || m_folder.isEmpty()) {
    m_shellFolder = std::move(desktop);
    return;
  }
  HRESULT result =
      desktop->BindToObject(m_folder.getList(), nullptr, IID_IShellFolder, m_shellFolder.outVoid());
  if (FAILED(result) || !m_shellFolder) throw CError(String(kBindFailedText));
}

IEnumIDList* CShellFolder::enumObjects(HWND window, SHCONTF flags) {
  IEnumIDList* enumerator = nullptr;
  // EnumObjects may succeed with S_FALSE and no enumerator, which passes this test and gives null.
  // The caller must release the enumerator it gets.
  if (FAILED(m_shellFolder->EnumObjects(window, flags, &enumerator)))
    throw CError(String(kEnumFailedText));
  return enumerator;
}

SFGAOF CShellFolder::getAttributesOf(const ITEMIDLIST* item, SFGAOF mask) {
  // The variable goes in as the flags asked for and comes back as the flags the item has.
  SFGAOF attributes = mask;
  if (FAILED(m_shellFolder->GetAttributesOf(1, &item, &attributes)))
    throw CError(String(kItemInfoFailedText));
  return attributes;
}

String CShellFolder::getDisplayNameOf(const ITEMIDLIST* item, SHGDNF flags) {
  STRRET name = {};
  if (FAILED(m_shellFolder->GetDisplayNameOf(item, flags, &name)))
    throw CError(String(kItemInfoFailedText));
  wchar_t* text = nullptr;
  // A STRRET may hold the text in several forms, one of them an offset into the item, hence the
  // item argument. The text is newly allocated and must be freed with CoTaskMemFree.
  if (FAILED(StrRetToStrW(&name, item, &text)) || !text) throw CError(String(kItemInfoFailedText));
  String result = String::fromWChar(text);
  CoTaskMemFree(text);
  return result;
}

String CShellFolder::getTypeName(const ITEMIDLIST* item) {
  try {
    CItemIDList absolute = withItem(m_folder, item);
    SHFILEINFOW info = {};
    // With SHGFI_PIDL the first argument is read as an item-id list, not as a path, which is why
    // the list is cast.
    if (!SHGetFileInfoW(reinterpret_cast<const wchar_t*>(absolute.getList()), 0, &info, sizeof info,
                        SHGFI_TYPENAME | SHGFI_PIDL))
      return String(null);
    return String::fromWChar(info.szTypeName);
  } catch (const CException&) {
    return String(null);
  }
}

P<IURI> CShellFolder::getIconURI(const ITEMIDLIST* item, bool open) {
  // Three sources are tried in turn: the shell's file information, the folder's own image list
  // index, then the file and index named by the icon extractor. The first that answers wins.
  if (P<IURI> fromInfo = iconURIFromFileInfo(withItem(m_folder, item), open)) return fromInfo;
  int index = getShellIconIndex(item, open);
  if (index != -1) return makeWinSysIconURI(index);
  String file;
  if (getIconLocation(item, open, file, index)) return makeIconFileURI(file, index);
  return P<IURI>();
}

int CShellFolder::getShellIconIndex(const ITEMIDLIST* item, bool open) {
  ComPtr<IShellIcon> shellIcon;
  if (FAILED(m_shellFolder->QueryInterface(IID_IShellIcon, shellIcon.outVoid())) || !shellIcon)
    return -1;
  int index = -1;
  // GetIconOf reports a missing icon with S_FALSE, a success code, so only S_OK may count as an
  // answer.
  if (shellIcon->GetIconOf(item, open ? GIL_OPENICON : 0, &index) != S_OK) return -1;
  return index;
}

bool CShellFolder::getIconLocation(const ITEMIDLIST* item, bool open, String& file, int& index) {
  // The outputs are set first and filled again only on success, so every false return leaves the
  // null string and -1.
  file = String(null);
  index = -1;
  ComPtr<IExtractIconW> extractor;
  if (FAILED(m_shellFolder->GetUIObjectOf(nullptr, 1, &item, IID_IExtractIconW, nullptr,
                                          extractor.outVoid())) ||
      !extractor)
    return false;
  wchar_t location[kIconLocationLength] = L"";
  int locationIndex = -1;
  UINT flags = 0;
  // S_FALSE asks the caller to use a default icon and names no location, so it counts as none
  // here.
  if (extractor->GetIconLocation(open ? GIL_OPENICON : 0, location, kIconLocationLength,
                                 &locationIndex, &flags) != S_OK)
    return false;
  file = String::fromWChar(location);
  index = locationIndex;
  return true;
}

P<CItemIDList> CShellFolder::parseDisplayName(HWND window, const String& name) {
  std::wstring text = toWideText(name);
  ITEMIDLIST* list = nullptr;
  // The parser would match a wildcard against the folder and give some other item.
  if (CPathes::holdsWildcard(name)) throw parseError(name, HRESULT_FROM_WIN32(ERROR_INVALID_NAME));
  // ParseDisplayName takes a writable buffer, hence the wide copy and the pointer to its first
  // character.
  HRESULT result =
      m_shellFolder->ParseDisplayName(window, nullptr, &text[0], nullptr, &list, nullptr);
  if (FAILED(result) && text.compare(0, 4, kLongPathPrefix) == 0) {
    // The shell parses no long-path prefixes; the path without them may still name the item.
    std::wstring plain = withoutLongPathPrefix(text);
    // The second result replaces the first, so an error raised below carries the code of the last
    // attempt.
    result = m_shellFolder->ParseDisplayName(window, nullptr, &plain[0], nullptr, &list, nullptr);
  }
  if (FAILED(result) || !list) throw parseError(name, result);
  return make<CItemIDList>(list, false);
}

bool CShellFolder::supportsInterface(const std::type_info&, IBase**, CastCandidate**) const {
  return true;
}

P<IURI> iconURIFromFileInfo(const CItemIDList& absolute, bool open) {
  SHFILEINFOW info = {};
  bool found = false;
  for (UINT query : kIconInfoQueries) {
    // The structure is cleared for each query so that nothing from a failed one is taken for an
    // answer.
    info = SHFILEINFOW();
    if (SHGetFileInfoW(reinterpret_cast<const wchar_t*>(absolute.getList()), 0, &info, sizeof info,
                       query | (open ? SHGFI_OPENICON : 0))) {
      found = true;
      break;
    }
  }
  if (!found) return P<IURI>();
  // The handle is tested first because a query with SHGFI_ICON fills in the index as well. The two
  // SHGFI_SYSICONINDEX queries leave the handle null and are answered by the index.
  if (info.hIcon) return makeWin32IconHandleURI(info.hIcon);
  if (info.iIcon != -1) return makeWinSysIconURI(info.iIcon);
  return P<IURI>();
}

P<CItemIDList> pathToItemIDList(const String& path) {
  // A null list makes the constructor keep the desktop folder, which can parse full paths.
  P<CShellFolder> desktop = make<CShellFolder>(CItemIDList(nullptr, true));
  return desktop->parseDisplayName(nullptr, path);
}

P<IURI> shellIconURIForFileURI(const IURI* uri, bool open) {
  try {
    P<CItemIDList> list = pathToItemIDList(uriToPath(uri, false));
    // Dropping the last item turns the list into that of the parent folder. When there is none to
    // drop, the desktop's own icon is given.
    if (!list->removeLast()) {
      P<CItemIDList> desktop = specialFolderItemIDList(CSIDL_DESKTOP);
      return desktop ? iconURIFromFileInfo(*desktop, open) : P<IURI>();
    }
    P<CShellFolder> folder = make<CShellFolder>(*list);
    // The name is parsed again relative to the parent. For a drive, "C:" has length 2 and a colon
    // at index 1, so "C:\" is parsed.
    String name = uri->getName();
    // A drive is named in the computer folder with its backslash.
    if (name.getLength() == 2 && (name.charAt(0) == ':' || name.charAt(1) == ':'))
      name = name.append("\\");
    P<CItemIDList> item = folder->parseDisplayName(nullptr, name);
    return folder->getIconURI(item->getList(), open);
  } catch (const CException&) {
    return P<IURI>();
  }
}

}  // namespace win32
}  // namespace vemo

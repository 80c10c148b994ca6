#include "vemo/win32/ShellIdURI.h"

#include <string>

#include "vemo/CError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CURI.h"
#include "vemo/CURIFormatError.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/HexCodec.h"
#include "vemo/IPathes.h"
#include "vemo/WideText.h"

namespace vemo {
namespace win32 {

namespace {

const char kShellIdScheme[] = "shellid";
const char kNoPathError[] = "The ITEMIDLIST does not refer to a path.";
// The path buffer of the shell's conversion, in UTF-16 units.
const int kPathBufferLength = 520;
// The size field of an item counts itself.
const int kSizeFieldBytes = 2;
const int kLargestItem = 0xFFFF;

// One item from the hexadecimal text of its data bytes.
void appendItem(CItemIDList& list, const std::wstring& hexDigits, const IURI* uri) {
  // An item whose size does not fit its 16-bit field would wrap into a malformed list.
  if (kSizeFieldBytes + hexDigits.size() / 2 > size_t(kLargestItem)) throw CURIFormatError(uri);
  P<IMemoryBlock> block = make<CMemoryBlock>(kSizeFieldBytes);
  decodeHex(String::fromWChar(hexDigits.c_str(), int(hexDigits.size())), block, kSizeFieldBytes);
  SHITEMID* item = reinterpret_cast<SHITEMID*>(block->getData());
  item->cb = USHORT(block->getSize());
  list.append(item);
}

}  // namespace

P<IURI> itemIDListToShellIdURI(const CItemIDList& list, bool folder) {
  String text("");
  for (const SHITEMID* item = list.getFirstItem(); item; item = CItemIDList::getNextItem(item)) {
    text += "/";
    text += encodeHex(item->abID, item->cb - kSizeFieldBytes);
  }
  if (text.isEmpty()) text = String("/");
  text = String(kShellIdScheme) + ":" + text;
  if (folder && !text->endsWith("/")) text += "/";
  return make<CURI>(text);
}

P<CItemIDList> uriToItemIDList(const IURI* uri) {
  if (!uri->isScheme(String(kShellIdScheme))) throw CURITypeNotSupportedError(uri);
  // The whole decoded path: an escaped NUL must not end it early.
  std::wstring path = toWideText(uri->getPath());
  if (path.size() > 1 && path.back() == L'/') path.pop_back();
  P<CItemIDList> result = make<CItemIDList>();
  if (path.empty() || path[0] != L'/') throw CURIFormatError(uri);
  if (path.size() == 1) return result;
  for (size_t start = 1;;) {
    size_t slash = path.find(L'/', start);
    appendItem(*result, path.substr(start, slash == std::wstring::npos ? slash : slash - start),
               uri);
    if (slash == std::wstring::npos) break;
    start = slash + 1;
  }
  return result;
}

P<CItemIDList> specialFolderItemIDList(int csidl) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list))) return nullptr;
  return make<CItemIDList>(list, false);
}

P<IURI> specialFolderShellIdURI(int csidl) {
  P<CItemIDList> list = specialFolderItemIDList(csidl);
  if (!list && csidl != CSIDL_DESKTOP) return nullptr;
  return itemIDListToShellIdURI(list ? *list : CItemIDList(), true);
}

String pathFromItemIDList(const CItemIDList& list, bool folder) {
  wchar_t buffer[kPathBufferLength] = {0};
  if (!list.getList() || !SHGetPathFromIDListW(list.getList(), buffer)) {
    throw CError(String(kNoPathError));
  }
  String path(buffer);
  if (folder && !path->endsWith("/") && !path->endsWith("\\")) path += "\\";
  return path;
}

P<IURI> fileURIFromItemIDList(const CItemIDList& list, bool folder) {
  return windowsPathToURI(pathFromItemIDList(list, folder));
}

P<IURI> shellIdURIToFileURI(const P<IURI>& uri) {
  if (uri->isScheme(String(kShellIdScheme))) {
    P<CItemIDList> list = uriToItemIDList(uri);
    P<CItemIDList> parent;
    P<CItemIDList> last;
    list->split(parent, last);
    if (parent) return fileURIFromItemIDList(*list, uri->isFolder());
    P<CItemIDList> desktop = specialFolderItemIDList(CSIDL_DESKTOP);
    return fileURIFromItemIDList(desktop ? *desktop : CItemIDList(), true);
  }
  if (uri->isScheme(String("file"))) return uri;
  throw CURITypeNotSupportedError();
}

}  // namespace win32
}  // namespace vemo

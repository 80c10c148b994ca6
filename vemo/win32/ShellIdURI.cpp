#include "vemo/win32/ShellIdURI.h"

#include <string>
#include <vector>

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

// The shell's own item kinds begin with a fixed part that the shell reads without
// looking at the item's size: after the type 0x1F a sort byte and a class id; after the
// file-system types 0x30 to 0x3F a byte, the size, the DOS time, the attributes and a
// name ended by a zero. Data too short for its kind would have the shell read past it.
const uint8_t kRootItemType = 0x1F;
const size_t kRootItemBytes = 18;
const uint8_t kFirstFileItemType = 0x30;
const uint8_t kLastFileItemType = 0x3F;
const size_t kFileItemNameOffset = 12;

bool isWholeItem(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  if (data[0] == kRootItemType) return size >= kRootItemBytes;
  if (data[0] >= kFirstFileItemType && data[0] <= kLastFileItemType) {
    for (size_t i = kFileItemNameOffset; i < size; ++i) {
      if (data[i] == 0) return true;
    }
    return false;
  }
  return true;
}

// Appends one item, its size field first, from the hexadecimal text of its data bytes.
void appendItem(std::vector<uint8_t>& list, const std::wstring& hexDigits, const IURI* uri) {
  // An item whose size does not fit its 16-bit field would wrap into a malformed list.
  if (kSizeFieldBytes + hexDigits.size() / 2 > size_t(kLargestItem)) throw CURIFormatError(uri);
  P<IMemoryBlock> block = make<CMemoryBlock>(kSizeFieldBytes);
  decodeHex(String::fromWChar(hexDigits.c_str(), int(hexDigits.size())), block, kSizeFieldBytes);
  const uint8_t* item = block->getData();
  const size_t size = size_t(block->getSize());
  if (!isWholeItem(item + kSizeFieldBytes, size - kSizeFieldBytes)) throw CURIFormatError(uri);
  list.push_back(uint8_t(size & 0xFF));
  list.push_back(uint8_t(size >> 8));
  list.insert(list.end(), item + kSizeFieldBytes, item + size);
}

}  // namespace

// Empty items need care: the reader drops one trailing "/", so an empty last item gets
// one more; and a path without an authority cannot begin with "//", so the second "/"
// of an empty first item is written escaped.
P<IURI> itemIDListToShellIdURI(const CItemIDList& list, bool folder) {
  String path("");
  bool lastIsEmpty = false;
  for (const SHITEMID* item = list.getFirstItem(); item; item = CItemIDList::getNextItem(item)) {
    path += "/";
    path += encodeHex(item->abID, item->cb - kSizeFieldBytes);
    lastIsEmpty = item->cb == kSizeFieldBytes;
  }
  if (path.isEmpty() || lastIsEmpty) path += "/";
  if (folder && !path->endsWith("/")) path += "/";
  if (path->startsWith("//")) path = String("/%2F") + path.substring(2);
  return make<CURI>(String(kShellIdScheme) + ":" + path);
}

P<CItemIDList> uriToItemIDList(const IURI* uri) {
  if (!uri->isScheme(String(kShellIdScheme))) throw CURITypeNotSupportedError(uri);
  // An item-id list names no host: an authority would be dropped unseen.
  if (uri->hasAuthority() && !uri->getAuthority().isEmpty()) throw CURIFormatError(uri);
  // The whole decoded path: an escaped NUL must not end it early.
  std::wstring path = toWideText(uri->getPath());
  if (path.empty() || path[0] != L'/') throw CURIFormatError(uri);
  // "/" alone is the desktop; "//" (one empty item) is not.
  if (path.size() == 1) return make<CItemIDList>();
  if (path.back() == L'/') path.pop_back();
  // The items are gathered in one buffer and the list is made once, so the work grows
  // with the length of the text, not with the square of the number of items.
  std::vector<uint8_t> bytes;
  for (size_t start = 1;;) {
    size_t slash = path.find(L'/', start);
    appendItem(bytes, path.substr(start, slash == std::wstring::npos ? slash : slash - start), uri);
    if (slash == std::wstring::npos) break;
    start = slash + 1;
  }
  bytes.insert(bytes.end(), kSizeFieldBytes, 0);
  return make<CItemIDList>(reinterpret_cast<const ITEMIDLIST*>(bytes.data()), true);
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

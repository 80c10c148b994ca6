#include "vemo/win32/ShellIdURI.h"

#include <cstring>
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

// What the shell reads of an item of each kind (its first data byte) without looking at
// the item's size: a fixed part, then so many zero-ended texts one after the other, of
// bytes or of UTF-16 units. Data too short for its kind would have the shell read past
// the item.
struct ItemLayout {
  uint8_t firstKind;
  uint8_t lastKind;
  size_t fixedBytes;
  int texts;
  size_t unitBytes;
};

const ItemLayout kItemLayouts[] = {
    // Control-panel applet: icon, the offsets of its display name and comment, file name.
    {0x00, 0x00, 10, 1, 1},
    // Class ids after a sort byte: root items, shell extensions and their third form.
    {0x1F, 0x1F, 18, 0, 1},
    {0x2E, 0x2E, 18, 0, 1},
    {0x70, 0x70, 18, 0, 1},
    // Drives: the drive's name.
    {0x23, 0x23, 1, 1, 1},
    {0x25, 0x25, 1, 1, 1},
    {0x29, 0x29, 1, 1, 1},
    {0x2F, 0x2F, 1, 1, 1},
    // File-system entries: size, DOS time and attributes, then the long name; folders,
    // files and the history and help-store kinds add the short name, and one kind holds
    // its name in UTF-16.
    {0x30, 0x30, 12, 1, 1},
    {0x31, 0x32, 12, 2, 1},
    {0x33, 0x33, 12, 1, 1},
    {0x34, 0x34, 12, 1, 2},
    {0x35, 0x3F, 12, 1, 1},
    {0x61, 0x61, 12, 2, 1},
    {0xB1, 0xB1, 12, 2, 1},
    // Network entries: a workgroup has two names, a computer, provider, network or share
    // one.
    {0x41, 0x41, 3, 2, 1},
    {0x42, 0x42, 3, 1, 1},
    {0x46, 0x47, 3, 1, 1},
    {0xC3, 0xC3, 3, 1, 1},
};

// The shortest item of a known kind: a drive with an empty name. An item of a kind the
// shell does not know is at least as long.
const size_t kShortestKnownItem = 2;

// The control-panel applet's display name and comment lie at these offsets from its file
// name, by the offsets stored at these places.
const uint8_t kAppletKind = 0x00;
const size_t kAppletOffsetFields[] = {6, 8};
const size_t kAppletNameStart = 10;

// In the recycle bin the same kind holds the find data of a deleted entry and its name in
// the bin; the bin takes no item shorter than the find data and two bytes more.
const uint8_t kRecycleBinClassId[] = {0x40, 0xf0, 0x5f, 0x64, 0x81, 0x50, 0x1b, 0x10,
                                      0x9f, 0x08, 0x00, 0xaa, 0x00, 0x2f, 0x95, 0x4e};
const uint8_t kRootKind = 0x1F;
const uint8_t kExtensionKind = 0x2E;
const uint8_t kThirdClassIdKind = 0x70;
const size_t kClassIdOffset = 2;
const size_t kShortestBinEntry = 1 + sizeof(WIN32_FIND_DATAW) + 2;

// Where an item stands: the data of the item before it in the list (its folder's last
// item; null for an item of the desktop), and whether the list ends behind it.
struct ItemPlace {
  const uint8_t* parent;
  size_t parentSize;
  bool last;
};

// Folders and files may end in a second, UTF-16 part, found through the item's last two
// bytes, its offset from the item's start. The shell reads the part's size at that offset
// before it checks that the item can hold the part (an item shorter than its smallest
// part passes that check), and then its name up to a zero unit.
const uint8_t kFirstWidePartKind = 0x30;
const uint8_t kLastWidePartKind = 0x32;
const size_t kSmallestWidePart = 22;
const size_t kWidePartNameOffset = 20;
// Offsets the shell takes for a part: even, and behind the fixed part of the item.
const size_t kFirstWidePartOffset = 15;

// The position behind the zero that ends a text at start, or 0 when the text runs to the
// end of the data.
size_t endOfText(const uint8_t* data, size_t size, size_t start, size_t unitBytes) {
  for (size_t i = start; i + unitBytes <= size; i += unitBytes) {
    bool zero = true;
    for (size_t b = 0; b < unitBytes; ++b) zero = zero && data[i + b] == 0;
    if (zero) return i + unitBytes;
  }
  return 0;
}

size_t wordAt(const uint8_t* bytes) { return size_t(bytes[0]) | size_t(bytes[1]) << 8; }

bool hasReadableWidePart(const uint8_t* data, size_t size) {
  const size_t itemSize = size + kSizeFieldBytes;
  const size_t offset = wordAt(data + size - 2);
  if (offset % 2 != 0 || offset < kFirstWidePartOffset) return true;
  if (itemSize < kSizeFieldBytes + 2 + kSmallestWidePart) return false;
  if (offset > itemSize - 2 - kSmallestWidePart) return true;
  // Offsets count from the item's start, the data from behind its size field.
  const size_t part = offset - kSizeFieldBytes;
  if (itemSize != offset + wordAt(data + part)) return true;
  return endOfText(data, size - 2, part + kWidePartNameOffset, 2) != 0;
}

const ItemLayout* layoutOf(uint8_t kind) {
  for (const ItemLayout& layout : kItemLayouts) {
    if (kind >= layout.firstKind && kind <= layout.lastKind) return &layout;
  }
  return nullptr;
}

// The shell's own applets end their comment with the item, the list's end being its zero:
// a text of the list's last item may run to the item's end.
bool hasAppletTexts(const uint8_t* data, size_t size, bool last) {
  for (size_t field : kAppletOffsetFields) {
    const size_t start = kAppletNameStart + wordAt(data + field);
    if (last ? start > size : endOfText(data, size, start, 1) == 0) return false;
  }
  return true;
}

bool isInRecycleBin(const ItemPlace& place) {
  if (!place.parent || place.parentSize < kClassIdOffset + sizeof kRecycleBinClassId) return false;
  const uint8_t kind = place.parent[0];
  const bool classIdKind = kind == kRootKind || kind == kExtensionKind || kind == kThirdClassIdKind;
  return classIdKind && std::memcmp(place.parent + kClassIdOffset, kRecycleBinClassId,
                                    sizeof kRecycleBinClassId) == 0;
}

bool isWholeItem(const uint8_t* data, size_t size, const ItemPlace& place) {
  if (size == 0) return true;
  if (data[0] == kAppletKind && isInRecycleBin(place)) return size >= kShortestBinEntry;
  const ItemLayout* layout = layoutOf(data[0]);
  if (!layout) return size >= kShortestKnownItem;
  if (size < layout->fixedBytes) return false;
  size_t position = layout->fixedBytes;
  for (int text = 0; text < layout->texts; ++text) {
    position = endOfText(data, size, position, layout->unitBytes);
    if (position == 0) return false;
  }
  if (data[0] >= kFirstWidePartKind && data[0] <= kLastWidePartKind) {
    return hasReadableWidePart(data, size);
  }
  return data[0] != kAppletKind || hasAppletTexts(data, size, place.last);
}

// Appends one item, its size field first, from the hexadecimal text of its data bytes;
// the item before it starts at parentStart, or there is none when that is the list's size.
void appendItem(std::vector<uint8_t>& list, size_t parentStart, const std::wstring& hexDigits,
                bool last, const IURI* uri) {
  // An item whose size does not fit its 16-bit field would wrap into a malformed list.
  if (kSizeFieldBytes + hexDigits.size() / 2 > size_t(kLargestItem)) throw CURIFormatError(uri);
  P<IMemoryBlock> block = make<CMemoryBlock>(kSizeFieldBytes);
  decodeHex(String::fromWChar(hexDigits.c_str(), int(hexDigits.size())), block, kSizeFieldBytes);
  const uint8_t* item = block->getData();
  const size_t size = size_t(block->getSize());
  ItemPlace place = {nullptr, 0, last};
  if (parentStart < list.size()) {
    place.parent = list.data() + parentStart + kSizeFieldBytes;
    place.parentSize = list.size() - parentStart - kSizeFieldBytes;
  }
  if (!isWholeItem(item + kSizeFieldBytes, size - kSizeFieldBytes, place)) {
    throw CURIFormatError(uri);
  }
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
  size_t parentStart = 0;
  for (size_t start = 1;;) {
    const size_t slash = path.find(L'/', start);
    const bool last = slash == std::wstring::npos;
    const size_t itemStart = bytes.size();
    appendItem(bytes, parentStart, path.substr(start, last ? slash : slash - start), last, uri);
    if (last) break;
    parentStart = itemStart;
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

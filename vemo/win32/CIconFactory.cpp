#include "vemo/win32/CIconFactory.h"

#include <shellapi.h>

#include <cstdint>
#include <cstdlib>

#include "vemo/CBase64InStream.h"
#include "vemo/CBase64OutStream.h"
#include "vemo/CError.h"
#include "vemo/CInt.h"
#include "vemo/CInt64.h"
#include "vemo/CStringInStream.h"
#include "vemo/CStringOutStream.h"
#include "vemo/Cast.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/SystemFunctions.h"
#include "vemo/UriToPath.h"
#include "vemo/WideText.h"
#include "vemo/win32/CIcon.h"
#include "vemo/win32/CWin32IconHandleURI.h"
#include "vemo/win32/GdiHandle.h"

namespace vemo {
namespace win32 {

const char CIconFactory::kLoadIconKey[] = "vemo.gui.win32.CIconFactory.loadIcon";
const char CIconFactory::kLoadIconDefaultText[] = "Error loading icon '%URI%'.";

namespace {

const char kWinSysIconScheme[] = "winsysicon";
const char kIconFileScheme[] = "iconfile";
const char kWinResIconScheme[] = "winresicon";
const char kEmbeddedScheme[] = "embeddedresourceicon";
const char kWinModResScheme[] = "winModRes";

// Built-in icons: the older set, then the set of Windows NT 6.0 and later.
struct DefaultIcon {
  const char* olderSet;
  const char* newerSet;
};
const DefaultIcon kDefaultIcons[] = {
    {"winresicon:shell32.dll,-1", "winresicon:shell32.dll,-1"},
    {"winresicon:shell32.dll,-2", "winresicon:imageres.dll,-2"},
    {"winresicon:shell32.dll,-3", "winresicon:imageres.dll,-15"},
    {"winresicon:shell32.dll,-4", "winresicon:imageres.dll,-5"},
    {"winresicon:shell32.dll,-5", "winresicon:imageres.dll,-4"},
    {"winresicon:shell32.dll,-18", "winresicon:imageres.dll,-25"},
    {"winresicon:shell32.dll,-236", "winresicon:imageres.dll,-113"},
    {"winresicon:shell32.dll,-44", "winresicon:imageres.dll,-1024"},
    {"winresicon:shell32.dll,-242", "winresicon:shell32.dll,-242"},
    {"winresicon:shell32.dll,-299", "winresicon:shell32.dll,-299"},
    {"winresicon:shell32.dll,-302", "winresicon:imageres.dll,-61"},
    {"winresicon:shell32.dll,-319", "winresicon:shell32.dll,-319"},
    {"winresicon:explorer.exe,-101", "winresicon:explorer.exe,-101"},
};
const char kUnknownDefaultIcon[] = "winresicon:shell32,-1";

HIMAGELIST smallSystemImageList() {
  wchar_t exePath[2000] = L"";
  GetModuleFileNameW(nullptr, exePath, 2000);
  SHFILEINFOW info = {};
  return reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(exePath, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

// The local path of a file named by a bare path text. A name without a root, such as a
// module the system finds on its search path, stays a relative path.
String localPathOf(const String& path) {
  bool rooted = !path.isNull() && path.charAt(0) == '/';
  P<IURI> file = make<CURI>(rooted ? String("file") : String(null), path);
  return uriToPath(file.get(), false);
}

const wchar_t* wide(const String& text, String& keep) {
  keep = String::toWCharZ(text);
  return static_cast<const wchar_t*>(keep.getData());
}

// The decoded path; an opaque URI keeps everything after its colon there.
String pathOf(const IURI* uri) {
  String path = uri->getPath();
  if (path.isNull() || (path.isEmpty() && !uri->isHierarchical()))
    path = uri->getSchemeSpecificPart();
  return path;
}

// One icon of a module or icon file, counted as ExtractIconExW counts them.
HICON extractIcon(const String& localPath, int index, bool small) {
  String keep;
  HICON large = nullptr, smallIcon = nullptr;
  UINT count = ExtractIconExW(wide(localPath, keep), index, small ? nullptr : &large,
                              small ? &smallIcon : nullptr, 1);
  HICON handle = small ? smallIcon : large;
  if (count == 0 || count == UINT(-1)) {
    if (handle) DestroyIcon(handle);
    return nullptr;
  }
  return handle;
}

HICON loadIconImage(HINSTANCE module, const wchar_t* name, UINT flags) {
  return static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                       GetSystemMetrics(SM_CYSMICON), flags));
}

// The local path of the file an "iconfile" URI names. Its host, as the file's own URI
// had it, names the server of a share.
String iconFilePath(const IURI* uri) {
  String host = uri->getHost();
  if (host.isNull() || host.isEmpty()) return localPathOf(pathOf(uri));
  P<IURI> file = make<CURI>(String("file"), uri->getPath(), host, String(null), String(null),
                            String(null), String(null));
  return uriToPath(file.get(), false);
}

HICON loadIconFile(const IURI* uri) {
  String path = iconFilePath(uri);
  String fragment = uri->getFragment();
  // An index picks one icon of a module or icon file; none (or -1) loads the file itself.
  if (!fragment.isNull() && !fragment.isEmpty() && !fragment.equals("-1")) {
    return extractIcon(path, CInt::parseOrDefault(fragment, 0), true);
  }
  String keep;
  return loadIconImage(nullptr, wide(path, keep), LR_SHARED | LR_LOADFROMFILE);
}

HICON loadResourceIcon(const IURI* uri, int width, int height) {
  std::wstring text = toWideText(pathOf(uri));
  std::wstring::size_type comma = text.find(L',');
  String file = fromWideText(text.substr(0, comma));
  int index = 0;
  if (comma != std::wstring::npos)
    index = CInt::parseOrDefault(fromWideText(text.substr(comma + 1)), 0);
  return extractIcon(localPathOf(file), index, width == 16 || height == 16);
}

// Reads up to four bytes as a little-endian number; what is not there reads as 0.
int32_t readInt32(IInStream* in) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  in->read(bytes, 4);
  return static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                              uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

void writeInt32(IOutStream* out, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
  out->write(bytes, 4);
}

HICON embeddedIcon(const IURI* uri) {
  String text = pathOf(uri);
  if (text.isNull()) return nullptr;
  String narrow = String::toCodePageZ(text);
  P<CStringInStream> textStream = make<CStringInStream>(static_cast<const char*>(narrow.getData()));
  P<CBase64InStream> in = make<CBase64InStream>(textStream.get());
  int32_t width = readInt32(in.get());
  int32_t height = readInt32(in.get());
  // The sizes come from outside: keep the pixel count small and its byte count exact.
  if (width < 1 || height < 1 || width > CIconFactory::kMaxEmbeddedSide ||
      height > CIconFactory::kMaxEmbeddedSide)
    return nullptr;
  int64_t byteCount = int64_t(width) * int64_t(height) * 4;

  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = -height;  // top-down rows
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(byteCount);
  WinMemoryDC dc(CreateCompatibleDC(nullptr));
  if (!dc) return nullptr;
  void* bits = nullptr;
  WinBitmap colour(CreateDIBSection(dc.get(), reinterpret_cast<BITMAPINFO*>(&header),
                                    DIB_RGB_COLORS, &bits, nullptr, 0));
  WinBitmap mask(CreateBitmap(width, height, 1, 1, nullptr));
  if (!colour || !bits || !mask) return nullptr;
  in->read(bits, static_cast<int>(byteCount));

  ICONINFO info = {};
  info.fIcon = TRUE;
  info.hbmColor = colour.get();
  info.hbmMask = mask.get();
  return CreateIconIndirect(&info);
}

// The module whose base the number is, when one is loaded in the process there; null for
// any other number, which the resource loader would read as a module's headers.
HMODULE loadedModuleAt(int64_t handle) {
  const intptr_t address = static_cast<intptr_t>(handle);
  if (address == 0 || static_cast<int64_t>(address) != handle) return nullptr;
  HMODULE found = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(address), &found)) {
    return nullptr;
  }
  return reinterpret_cast<intptr_t>(found) == address ? found : nullptr;
}

HICON moduleResourceIcon(const IURI* uri) {
  String authority = uri->getAuthority();
  HMODULE module = (!authority.isNull() && !authority.isEmpty())
                       ? loadedModuleAt(CInt64::parse(authority))
                       : GetModuleHandleW(nullptr);
  if (!module) return nullptr;
  String path = uri->getPath();
  if (path.isNull()) return nullptr;
  if (path.charAt(0) == '/') path = path.substring(1);
  path = path.replace("*", "#");
  String keep;
  return loadIconImage(module, wide(path, keep), LR_SHARED);
}

}  // namespace

CIconFactory::CIconFactory()
    : m_smallSystemImageList(smallSystemImageList()),
      m_newIconSet(isOSVersionAtLeast(6, 0, -1, -1)) {}

P<IIcon> CIconFactory::loadIcon(const IURI* icon, int width, int height) {
  P<IIcon> result = static_cast<IIconFactory*>(this)->createIcon(icon, width, height);
  if (!result) {
    String uriText = icon ? icon->toString() : String("");
    throw CError(localize(String(kLoadIconKey), String(kLoadIconDefaultText))
                     .replace(String("%URI%"), uriText));
  }
  return result;
}

P<IIcon> CIconFactory::createIcon(const IURI* uri, int width, int height) {
  if (!uri) return P<IIcon>();
  HICON handle = nullptr;
  if (uri->isScheme(String(kWinSysIconScheme))) {
    int index = CInt::parse(uri->getSchemeSpecificPart(), 10);
    if (m_smallSystemImageList)
      handle = ImageList_GetIcon(m_smallSystemImageList, index, ILD_TRANSPARENT);
  } else if (uri->isScheme(String(kIconFileScheme))) {
    handle = loadIconFile(uri);
  } else if (uri->isScheme(String(kWinResIconScheme))) {
    handle = loadResourceIcon(uri, width, height);
  } else if (uri->isScheme(String(kEmbeddedScheme))) {
    handle = embeddedIcon(uri);
  } else if (uri->isScheme(String(kWinModResScheme))) {
    handle = moduleResourceIcon(uri);
  } else if (uri->isScheme(String(CWin32IconHandleURI::kScheme))) {
    String path = uri->getPath();
    if (path.isNull()) return P<IIcon>();
    CInt64::parseUnsigned(path.charAt(0) == '/' ? path.substring(1) : path);
    // Only the URI object that still owns a live handle can hand it over: a handle read
    // from text may be long destroyed, or reused by some other icon.
    CWin32IconHandleURI* carrier = cast<CWin32IconHandleURI>(uri);
    handle = carrier ? carrier->releaseHandle() : nullptr;
  } else {
    String path = uriToPath(uri, false);
    if (path.isNull() || path.isEmpty()) return P<IIcon>();
    String keep;
    handle = loadIconImage(nullptr, wide(path, keep), LR_SHARED | LR_LOADFROMFILE);
  }
  if (!handle) return P<IIcon>();
  return make<CIcon>(handle);
}

String CIconFactory::defaultIconText(int id, bool newIconSet) {
  const int count = static_cast<int>(sizeof kDefaultIcons / sizeof kDefaultIcons[0]);
  if (id < 0 || id >= count) return String(kUnknownDefaultIcon);
  return String(newIconSet ? kDefaultIcons[id].newerSet : kDefaultIcons[id].olderSet);
}

P<IURI> CIconFactory::getDefaultIconURI(int id) {
  return make<CURI>(defaultIconText(id, m_newIconSet));
}

P<IURI> CIconFactory::getEmbeddedResourceIconURI(const void* pixels, int rowLength, int rowCount) {
  P<CStringOutStream> text = make<CStringOutStream>();
  P<CBase64OutStream> out = make<CBase64OutStream>(text.get());
  int rowBytes = std::abs(rowLength);
  writeInt32(out.get(), rowBytes / 4);
  writeInt32(out.get(), rowCount);
  const uint8_t* row = static_cast<const uint8_t*>(pixels);
  for (int i = 0; i < rowCount; ++i, row += rowLength) out->write(row, rowBytes);
  out->flush();
  return make<CURI>(String(kEmbeddedScheme), text->getString());
}

}  // namespace win32

P<IIconFactory>* createIconFactory(P<IIconFactory>* out) {
  *out = make<win32::CIconFactory>();
  return out;
}

}  // namespace vemo

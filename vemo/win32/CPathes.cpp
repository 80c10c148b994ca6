#include "vemo/win32/CPathes.h"

#include <shlwapi.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "vemo/CError.h"
#include "vemo/CURI.h"
#include "vemo/CURIFormatError.h"
#include "vemo/FileIdentity.h"
#include "vemo/SystemFunctions.h"
#include "vemo/WideText.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

const wchar_t CPathes::kInvalidFileNameCharacters[] = L"\"*/:<>?\\|";

namespace {

const DWORD kEnvironmentBufferLength = 32000;
// The system expands at most this many units, the terminator included, and may hand
// back a result cut there as a success.
const DWORD kExpansionLimit = 32767;

DWORD expandInto(const wchar_t* text, std::vector<wchar_t>& buffer) {
  return ExpandEnvironmentStringsW(text, buffer.data(), static_cast<DWORD>(buffer.size()));
}

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

void replaceAll(std::wstring& text, wchar_t from, wchar_t to) {
  for (wchar_t& c : text) {
    if (c == from) c = to;
  }
}

// Long paths get the extended-length prefix where the system knows it.
std::wstring withLongPathPrefix(const std::wstring& path) {
  if (path.size() < static_cast<size_t>(CPathes::kLongPathLength)) return path;
  if (isWindowsNT()) {
    if (startsWith(path, L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
    if (path.size() >= 2 && path[1] == L':') return L"\\\\?\\" + path;
  }
  throw CError(String(L"Error: Windows path is longer than MAX_PATH and the limit cannot be "
                      L"circumvented (path='") +
               fromWideText(path) + "').");
}

bool isOnHost(const IURI* uri) { return !shareHostOf(uri).isEmpty(); }

// The decoded path with backslashes turned into "/": Windows reads both as separators.
std::wstring separatedPath(const IURI* uri) {
  std::wstring path = toWideText(CURI::percentDecode(uri->getRawPath(), 0));
  replaceAll(path, L'\\', L'/');
  return path;
}

// A path on a host with nothing below the host: "\\server" alone.
bool isHostOnly(const std::wstring& path) { return path.empty() || path == L"/"; }

// The path of a file URI with a drive or a share, as Windows will open it: separated
// and without dot segments, none of which climbs above the drive or the share. Relative
// references without either keep their decoded path, as relative paths; any other
// file URI names no file that can be found without a current folder.
std::wstring localPath(const IURI* uri) {
  std::wstring path = separatedPath(uri);
  const bool onHost = isOnHost(uri);
  if (onHost && isHostOnly(path)) return path;
  const String text = fromWideText(path);
  if (CURI::fileRootLength(text, onHost) > 0) {
    return toWideText(CURI::removeDotSegmentsBelowRoot(text, onHost));
  }
  if (!uri->isRelative() || onHost) throw CURIFormatError(uri);
  return toWideText(uri->getPath());
}

int hexDigitValue(wchar_t unit) {
  if (unit >= L'0' && unit <= L'9') return unit - L'0';
  if (unit >= L'A' && unit <= L'F') return unit - L'A' + 10;
  if (unit >= L'a' && unit <= L'f') return unit - L'a' + 10;
  return -1;
}

// The ASCII unit of the escape at the units, or 0 for a broken escape and for one of a
// NUL or of a byte beyond ASCII, which only the general conversion decodes.
wchar_t asciiEscapeAt(const wchar_t* units, int left) {
  if (left < 3) return 0;
  const int high = hexDigitValue(units[1]);
  const int low = hexDigitValue(units[2]);
  if (high < 0 || low < 0 || high >= 8) return 0;
  return static_cast<wchar_t>(high * 16 + low);
}

bool isDriveLetter(wchar_t unit) {
  return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z');
}

// Walks the units of a drive path's raw form after its leading "/", the escapes decoded
// and both separators as "\\", handing each unit to emit: the number of units, or -1
// at a unit only the general conversion takes (a NUL, an escape beyond ASCII or broken,
// a dot segment) and for a path long enough to need the long-path prefix.
template <class Emit>
int walkPlainPath(const wchar_t* in, int count, const Emit& emit) {
  int length = 0;
  wchar_t previous = 0;
  for (int i = 1; i < count; ++i) {
    wchar_t unit = in[i];
    if (unit == L'%') {
      unit = asciiEscapeAt(in + i, count - i);
      i += 2;
    }
    if (unit == L'/') unit = L'\\';
    if (unit == 0 || (unit == L'.' && previous == L'\\')) return -1;
    emit(length++, unit);
    previous = unit;
  }
  return length < CPathes::kLongPathLength ? length : -1;
}

// The Windows path of a plain local "file" URI, one without a host whose path is a drive
// path ("/C:/a b/c") that walkPlainPath takes whole: made straight from the raw path's
// units. Null for any other URI, which takes the general conversion; both give the same
// path.
String plainLocalPath(const IURI* uri) {
  if (!uri->getHost().isEmpty()) return String(null);
  const String raw = String::toWChar(uri->getRawPath());
  const wchar_t* in = static_cast<const wchar_t*>(raw.getData());
  const int count = raw.isNull() ? 0 : raw.getByteLength() / 2;
  if (count < 4 || in[0] != L'/' || !isDriveLetter(in[1]) || in[2] != L':' ||
      (in[3] != L'/' && in[3] != L'\\')) {
    return String(null);
  }
  const int length = walkPlainPath(in, count, [](int, wchar_t) {});
  if (length < 0) return String(null);
  return String::buildWChar(length, [in, count](wchar_t* units) {
    walkPlainPath(in, count, [units](int index, wchar_t unit) { units[index] = unit; });
  });
}

// The paths compared by isURIWithin: decoded, separated and without dot segments as
// the Windows path is made from them.
String comparablePath(const IURI* uri) {
  if (!isFileOrSchemelessURI(uri)) return CURI::removeDotSegments(uri->getPath());
  const String path = fromWideText(separatedPath(uri));
  return CURI::removeDotSegmentsBelowRoot(path, isOnHost(uri));
}

String comparableHost(const IURI* uri) { return shareHostOf(uri).toLowerCase(); }

}  // namespace

String CPathes::uriToWindowsPath(const IURI* uri, bool passOtherSchemes) {
  if (!uri) return String(null);
  if (uri->isEmpty()) return String();
  if (!isFileOrSchemelessURI(uri)) return passOtherSchemes ? uri->toString() : String();
  const String plain = plainLocalPath(uri);
  if (!plain.isNull()) return plain;
  std::wstring path = localPath(uri);
  // A NUL would silently cut the path short in every Windows call.
  if (path.find(L'\0') != std::wstring::npos) throw CURIFormatError(uri);
  if (startsWith(path, L"/")) path.erase(0, 1);
  if (isOnHost(uri)) {
    path = L"\\\\" + toWideText(shareHostOf(uri)) + L"\\" + path;
  }
  replaceAll(path, L'/', L'\\');
  return fromWideText(withLongPathPrefix(path));
}

P<IURI> CPathes::windowsPathToURI(const String& windowsPath) {
  std::wstring path = toWideText(windowsPath);
  if (startsWith(path, L"\\\\?\\")) {
    path.erase(0, 4);
    if (startsWith(path, L"UNC\\")) path = L"\\\\" + path.substr(4);
  }
  replaceAll(path, L'\\', L'/');
  const String file("file");
  if (startsWith(path, L"//")) {
    size_t slash = path.find(L'/', 2);
    if (slash == std::wstring::npos) {
      return make<CURI>(file, String(null), fromWideText(path.substr(2)), String(null),
                        String(null), String(null), String(null));
    }
    return make<CURI>(file, fromWideText(path.substr(slash)),
                      fromWideText(path.substr(2, slash - 2)), String(null), String(null),
                      String(null), String(null));
  }
  if (path.size() >= 2 && path[1] == L':') {
    return make<CURI>(file, fromWideText(L"/" + path), String(), String(null), String(null),
                      String(null), String(null));
  }
  return make<CURI>(String(null), fromWideText(path));
}

bool CPathes::holdsWildcard(const String& path) {
  std::wstring text = toWideText(path);
  std::wstring::size_type from = startsWith(text, L"\\\\?\\") ? 4 : 0;
  return text.find_first_of(L"*?", from) != std::wstring::npos;
}

bool CPathes::isRelativePath(const String& path) {
  String text = String::toWCharZ(path);
  return PathIsRelativeW(static_cast<const wchar_t*>(text.getData())) == TRUE;
}

String CPathes::getPathSeparator() { return String(L"\\"); }

bool CPathes::exists(const IURI* uri) {
  try {
    String path = uriToWindowsPath(uri, false);
    if (path.isNull()) return false;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (isWindowsNT() ? FILE_SHARE_DELETE : 0);
    String text = String::toWCharZ(path);
    WinHandle file(CreateFileW(static_cast<const wchar_t*>(text.getData()), 0, share, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.isValid();
  } catch (const CException&) {
    // A path that cannot be made names no file.
    return false;
  }
}

bool CPathes::isValidFileName(const String& name, String& invalidCharacters) {
  std::wstring found = toWideText(invalidCharacters);
  bool valid = true;
  for (wchar_t c : toWideText(name)) {
    if (!wcschr(kInvalidFileNameCharacters, c) || c == 0) continue;
    valid = false;
    if (!found.empty()) found += L", ";
    found += c;
  }
  if (!valid) invalidCharacters = fromWideText(found);
  return valid;
}

// Hosts are compared too, and dot segments cannot lead out of the container.
bool CPathes::isURIWithin(const IURI* uri, const IURI* container) {
  if (!uri->getScheme().equals(container->getScheme())) return false;
  if (uri->isRelative() || container->isRelative()) return false;
  if (!comparableHost(uri).equals(comparableHost(container))) return false;
  // Case is folded as the file system folds it, no wider.
  String path = comparablePath(uri);
  String containerPath = comparablePath(container);
  if (container->isFolder()) return startsWithFileName(path, containerPath);
  return sameFileName(path, containerPath);
}

String CPathes::expandEnvironmentStrings(const String& text) {
  String source = String::toWCharZ(text);
  const wchar_t* input = static_cast<const wchar_t*>(source.getData());
  std::vector<wchar_t> buffer(kEnvironmentBufferLength);
  DWORD n = expandInto(input, buffer);
  // A result that does not fit asks for the size it needs, the terminator included.
  if (n > buffer.size() && n < kExpansionLimit) {
    buffer.resize(n);
    n = expandInto(input, buffer);
  }
  if (n == 0 || n > buffer.size() || n >= kExpansionLimit || wcsnlen(buffer.data(), n) != n - 1) {
    throw CError(String("error expanding environmental string"));
  }
  return String::fromWChar(buffer.data(), static_cast<int>(n - 1));
}

String CPathes::unexpandEnvironmentStrings(const String& path) {
  std::unique_ptr<wchar_t[]> buffer(new wchar_t[kEnvironmentBufferLength]);
  String source = String::toWCharZ(path);
  if (!PathUnExpandEnvStringsW(static_cast<const wchar_t*>(source.getData()), buffer.get(),
                               kEnvironmentBufferLength)) {
    throw CError(String("error unexpanding environmental string"));
  }
  return String::fromWChar(buffer.get(), -1);
}

}  // namespace win32

P<IPathes>* createPathes(P<IPathes>* out) {
  *out = make<win32::CPathes>();
  return out;
}

}  // namespace vemo

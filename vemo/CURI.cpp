/*
 * Splits URI text into components, or composes them from unescaped parts, and keeps most
 * components in a raw (escaped) and a decoded form. parse and build fill the raw fields;
 * splitAuthority, splitPath and decodeComponents derive the rest from them, so code that changes a
 * raw field must run the matching steps again, as setQuery, resolve and relativize do. The helpers
 * before the class work on wide text, where an absent component differs from an empty one.
 * SiblingMaker skips parsing and builds URIs that differ from an existing one only in the last
 * path segment.
 */
#include "vemo/CURI.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "vemo/CArray.h"
#include "vemo/CInt.h"
#include "vemo/CParseError.h"
#include "vemo/CUTF8CharEncoding.h"
#include "vemo/IEnum.h"
#include "vemo/WideStringGroup.h"
#include "vemo/WideText.h"

namespace vemo {

// "@" and "/" are missing here, so they are escaped in user information and cannot be taken for
// the end of it or of the authority.
const wchar_t* const CURI::kUserInfoAllowed = L";:,&=+$";
// "?" and "#" are missing, so a file name that contains them is escaped instead of starting a
// query or a fragment.
const wchar_t* const CURI::kPathAllowed = L";:,/@&=+$";
// Also used for fragments. "#" is missing, so a query cannot run into the fragment. "%" is in none
// of the three sets.
const wchar_t* const CURI::kQueryAllowed = L";:,/?@&=+$";

namespace {

// The URI algorithms work on UTF-16 text; an absent component is an empty optional.
typedef std::wstring Text;
typedef std::optional<Text> OptText;

const size_t npos = Text::npos;

OptText toText(const String& s) {
  if (s.isNull()) return std::nullopt;
  return toWideText(s);
}

Text toPresentText(const String& s) { return toWideText(s); }

String asString(const OptText& text) {
  if (!text) return String(null);
  return fromWideText(*text);
}

bool startsWith(const OptText& text, wchar_t c) {
  return text && !text->empty() && (*text)[0] == c;
}
bool endsWith(const OptText& text, wchar_t c) {
  return text && !text->empty() && text->back() == c;
}

int hexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// The byte of the escape at pos, or -1 when there is none.
int escapeAt(const Text& text, size_t pos) {
  if (pos + 3 > text.size() || text[pos] != L'%') return -1;
  int high = hexValue(text[pos + 1]);
  int low = hexValue(text[pos + 2]);
  if (high < 0 || low < 0) return -1;
  return high * 16 + low;
}

// Reads the escape sequence at pos: the code point it stands for and the number of
// characters it covers (0 when there is no escape at pos).
int decodeEscapeAt(const Text& text, size_t pos, size_t* covered) {
  *covered = 0;
  int lead = escapeAt(text, pos);
  if (lead < 0) return -1;
  *covered = 3;
  // A single-byte value is complete; larger values are tried as the lead of a UTF-8 sequence
  // spread over several escapes. For "%C3%A9" the lead is 195, the bytes are C3 A9, the result is
  // 233 and six characters are covered.
  if (lead < 128) return lead;
  int n = utf8SequenceLength(lead);
  if (n < 2) return lead;
  unsigned char bytes[4] = {static_cast<unsigned char>(lead), 0, 0, 0};
  for (int i = 1; i < n; ++i) {
    int b = escapeAt(text, pos + 3 * i);
    // When a following escape is missing, the lead byte alone counts as the character and covers
    // three characters: "%C3x" gives 195, and "x" is read next.
    if (b < 0) return lead;
    bytes[i] = static_cast<unsigned char>(b);
  }
  int codePoint = 0;
  if (utf8DecodeChar(&codePoint, bytes, n, 0) != n) return lead;
  *covered = 3 * n;
  return codePoint;
}

void appendCodePoint(Text& out, int codePoint) {
  if (codePoint >= 0x10000) {
    // Splits the code point into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits give
    // 0xD83D and whose lower ten bits give 0xDE00.
    int v = codePoint - 0x10000;
    out += static_cast<wchar_t>(0xD800 | (v >> 10));
    out += static_cast<wchar_t>(0xDC00 | (v & 0x3FF));
  } else {
    out += static_cast<wchar_t>(codePoint);
  }
}

// Each escape (or escaped UTF-8 sequence) whose value is at least the limit becomes its
// character; the walk never looks at its own output again ('%2541' gives '%41').
Text decodeText(const Text& text, int limit) {
  Text out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t covered = 0;
    int codePoint = decodeEscapeAt(text, pos, &covered);
    // With limit 128, "%C3%A9%20" becomes "é%20": the sequence decodes to 233 and is replaced,
    // while the space, 32, stays escaped.
    if (covered > 0 && codePoint >= limit) {
      appendCodePoint(out, codePoint);
      pos += covered;
    } else {
      out += text[pos];
      ++pos;
    }
  }
  return out;
}

OptText decodeText(const OptText& text) {
  if (!text) return std::nullopt;
  return decodeText(*text, 0);
}

void appendEscape(Text& out, int byte) {
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  out += L'%';
  out += kDigits[(byte >> 4) & 0xF];
  out += kDigits[byte & 0xF];
}

bool isUnreserved(wchar_t c) {
  if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9')) {
    return true;
  }
  // wcschr also finds the terminating zero of the list, so a zero character has to be excluded
  // first.
  return c != 0 && wcschr(L"-_.!~*'()", c) != nullptr;
}

bool isAllowed(wchar_t c, const wchar_t* allowed) {
  return allowed && c != 0 && wcschr(allowed, c) != nullptr;
}

// Characters above 127 stay: only ASCII is escaped.
Text encodeText(const Text& text, const wchar_t* allowed) {
  Text out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    // "%" is neither unreserved nor in the allowed sets of this class, so it turns into "%25". The
    // input must therefore be unescaped text; encoding "a%20b" again gives "a%2520b".
    if (c < 128 && !isAllowed(c, allowed) && !isUnreserved(c)) {
      appendEscape(out, c);
    } else {
      out += c;
    }
  }
  return out;
}

OptText encodeText(const OptText& text, const wchar_t* allowed) {
  if (!text) return std::nullopt;
  return encodeText(*text, allowed);
}

Text encodeCodePoint(int codePoint) {
  unsigned char bytes[4];
  int n = utf8EncodeChar(codePoint, bytes, 4, 0);
  Text out;
  for (int i = 0; i < n; ++i) appendEscape(out, bytes[i]);
  return out;
}

// Every code point above 127 as the escapes of its UTF-8 bytes.
Text asciiText(const Text& text) {
  Text out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    int c = text[i];
    if (c < 128) {
      out += text[i];
      continue;
    }
    // Joins a surrogate pair into one code point before encoding, since UTF-8 encodes the whole
    // code point and not its halves. The extra increment skips the second half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c & 0x3FF) << 10) + (text[i + 1] & 0x3FF);
      ++i;
    }
    out += encodeCodePoint(c);
  }
  return out;
}

// A segment match: the text starts at the path's beginning or after a "/" and ends at
// the path's end or before a "/".
size_t findSegment(const Text& path, const Text& segment, size_t from) {
  const size_t n = segment.size();
  for (size_t i = from; i + n <= path.size(); ++i) {
    if (path.compare(i, n, segment) != 0) continue;
    // Looks at the character before i even when the search started later, so a match at from still
    // has to begin a segment; the dot in "a.b" is no match.
    bool startsSegment = i == 0 || path[i - 1] == L'/';
    bool endsSegment = i + n == path.size() || path[i + n] == L'/';
    if (startsSegment && endsSegment) return i;
  }
  return npos;
}

Text removeDots(Text path) {
  for (size_t i; (i = findSegment(path, L".", 0)) != npos;) {
    // Takes the following "/" along: "a/./b" becomes "a/b". A final "." has none, so "a/." becomes
    // "a/" and still names a folder.
    path.erase(i, i + 1 == path.size() ? 1 : 2);
  }
  // Everything before start is settled and consists of ".." segments that have nothing to cancel.
  // In "../../a/../b" start moves to 2 and then to 5, after which "a/../" is erased, leaving
  // "../../b".
  size_t start = 0;
  for (size_t i; (i = findSegment(path, L"..", start)) != npos;) {
    // Leading ".." segments, and one right after the leading "/", stay.
    if (i == start || (i == start + 1 && path[start] == L'/')) {
      start = i + 2;
      continue;
    }
    // i is at least 2 here, because a match at start, or just after a leading slash, was handled
    // above. For "/a/b/../c", i is 5, the slash found is at 2, and erasing from 3 up to 8 leaves
    // "/a/c".
    size_t slash = path.rfind(L'/', i - 2);
    size_t segmentStart = (slash != npos && slash >= start) ? slash + 1 : start;
    size_t end = i + 2 < path.size() ? i + 3 : i + 2;
    path.erase(segmentStart, end - segmentStart);
  }
  return path;
}

bool isASCIILetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool isDotSegment(const Text& segment) { return segment == L"." || segment == L".."; }

// The length of the root of a file path: "/C:/" (or "C:/", or the drive alone) for a
// drive path; for a path on a host the share, "/share/". 0 when there is neither.
size_t fileRootLength(const Text& path, bool onHost) {
  if (onHost) {
    // On a host the first segment is the share: "/share/dir" gives 7, and "/share" gives its whole
    // length. A dot segment in that place is no share.
    if (path.empty() || path[0] != L'/') return 0;
    size_t slash = path.find(L'/', 1);
    Text share = path.substr(1, slash == npos ? npos : slash - 1);
    if (share.empty() || isDotSegment(share)) return 0;
    return slash == npos ? path.size() : slash + 1;
  }
  // The leading slash is optional: "/C:/dir" gives 4, "C:/dir" gives 3 and "C:" gives 2. "/C:x"
  // gives 0, because something other than "/" follows the colon.
  const size_t drive = startsWith(path, L'/') ? 1 : 0;
  if (path.size() < drive + 2 || !isASCIILetter(path[drive]) || path[drive + 1] != L':') return 0;
  if (path.size() == drive + 2) return path.size();
  return path[drive + 2] == L'/' ? drive + 3 : 0;
}

// Dot segments removed without climbing above the file root: a ".." that would
// leave the drive or the share is dropped. Paths without a root as removeDots.
Text removeDotsBelowRoot(const Text& path, bool onHost) {
  const size_t root = fileRootLength(path, onHost);
  if (root == 0) return removeDots(path);
  // Only the text after the root is reduced, so ".." cannot consume the drive. For "/C:/../../x"
  // the rest stays "../../x"; both leading ".." are then dropped and the result is "/C:/x".
  Text rest = removeDots(path.substr(root));
  while (rest.compare(0, 3, L"../") == 0) rest.erase(0, 3);
  // A lone ".." has no slash behind it, so the loop above does not catch it.
  if (rest == L"..") rest.clear();
  return path.substr(0, root) + rest;
}

// The dot-segment removal of a URI's path: a "file" URI keeps its drive or share.
struct DotRemoval {
  bool fileScheme;
  bool onHost;

  OptText operator()(const OptText& path) const {
    if (!path) return std::nullopt;
    return fileScheme ? removeDotsBelowRoot(*path, onHost) : removeDots(*path);
  }
};

bool isFileScheme(const String& scheme) {
  return !scheme.isNull() && scheme.equalsIgnoreCase("file");
}

bool isNonEmpty(const String& host) { return !host.isNull() && !host.isEmpty(); }

DotRemoval dotRemovalOf(const String& scheme, const String& host) {
  return {isFileScheme(scheme), isNonEmpty(host)};
}

// The base path up to its last "/" followed by the reference path, without dot
// segments; the reference path alone when the base has none.
OptText mergePaths(const OptText& basePath, const OptText& referencePath,
                   const DotRemoval& removeDotsOf) {
  if (!basePath) return removeDotsOf(referencePath);
  // Base "/a/b" and reference "../c" merge to "/a/../c", which reduces to "/c". The base's last
  // segment is dropped unless the base path ends with "/".
  size_t slash = basePath->rfind(L'/');
  Text merged = slash == npos ? Text() : basePath->substr(0, slash + 1);
  if (referencePath) merged += *referencePath;
  return removeDotsOf(merged);
}

// The segments of a path for relativizing: one leading "/" dropped, a final "/" adds
// no empty segment.
std::vector<Text> pathSegments(const OptText& path) {
  std::vector<Text> segments;
  if (!path) return segments;
  // "/a/b/" and "/a/b" give the same two segments, so a caller that cares whether the path is a
  // folder must ask separately. An empty segment in the middle is kept: "/a//b" gives "a", "" and
  // "b".
  Text rest = startsWith(path, L'/') ? path->substr(1) : *path;
  size_t from = 0;
  while (from < rest.size()) {
    size_t slash = rest.find(L'/', from);
    if (slash == npos) slash = rest.size();
    segments.push_back(rest.substr(from, slash - from));
    from = slash + 1;
  }
  return segments;
}

// The pieces of a raw query between "&"s; a final "&" adds no piece.
std::vector<Text> queryParts(const OptText& rawQuery) {
  std::vector<Text> parts;
  if (!rawQuery) return parts;
  size_t from = 0;
  // "a=1&&b=2&" gives "a=1", an empty piece and "b=2".
  while (from < rawQuery->size()) {
    size_t amp = rawQuery->find(L'&', from);
    if (amp == npos) amp = rawQuery->size();
    parts.push_back(rawQuery->substr(from, amp - from));
    from = amp + 1;
  }
  return parts;
}

}  // namespace

// ---- Construction ------------------------------------------------------------------

CURI::CURI()
    : m_scheme(null),
      m_rawSchemeSpecificPart(null),
      m_schemeSpecificPart(null),
      m_rawAuthority(null),
      m_authority(null),
      m_rawUserInfo(null),
      m_userInfo(null),
      m_host(null),
      m_portText(null),
      m_port(-1),
      m_rawPath(null),
      m_path(null),
      m_rawFileName(null),
      m_fileName(null),
      m_rawName(null),
      m_name(null),
      m_rawExtension(null),
      m_extension(null),
      m_rawFolder(null),
      m_folder(null),
      m_rawQuery(null),
      m_query(null),
      m_rawFragment(null),
      m_fragment(null),
      m_relative(true),
      m_hierarchical(true) {}

// parse stores only the components it finds, so it relies on the default constructor having set
// the others to null and the port to -1.
CURI::CURI(const String& text) : CURI() { parse(text); }

// The path, user information, query and fragment are taken as unescaped text and encoded by build;
// the scheme, host and port are used as given.
CURI::CURI(const String& scheme, const String& path, const String& host, const String& port,
           const String& userInfo, const String& query, const String& fragment)
    : CURI() {
  build(scheme, path, host, port, userInfo, query, fragment);
}

CURI::CURI(const String& scheme, const String& path)
    : CURI(scheme, path, String(null), String(null), String(null), String(null), String(null)) {}

// Member by member: the same as assign, without making null strings first.
CURI::CURI(const CURI& other) : CURI(other, other.lastSegment()) {}

// Collects the fields that depend on the last path segment. The copy constructor passes them to
// the same constructor SiblingMaker uses, with the source itself as the sibling.
CURI::LastSegment CURI::lastSegment() const {
  return {
      m_rawPath, m_path, m_rawSchemeSpecificPart, m_schemeSpecificPart, m_rawFileName, m_fileName,
      m_rawName, m_name, m_rawExtension,          m_extension};
}

CURI::CURI(const IURI& other) : CURI() { assign(other); }

// The reference is copied first and then completed from the base; an absolute reference comes
// through resolve unchanged.
CURI::CURI(const IURI& base, const IURI& reference) : CURI() {
  assign(reference);
  resolve(base);
}

namespace {

// The text before the last segment of whole, whose last segment is last.
Text withoutLast(const String& whole, const String& last) {
  // Only the length of last is used, so whole must really end with it: "/a/x%20y.txt" less nine
  // characters leaves "/a/".
  Text text = toPresentText(whole);
  text.resize(text.size() - toPresentText(last).size());
  return text;
}

// Whether encodeText keeps a unit of a path as it is.
bool keptInPath(wchar_t c) {
  // The table is filled once, on first use. Entry 0 stays false, so a zero character is escaped,
  // as in encodeText.
  static const std::vector<bool> kept = [] {
    std::vector<bool> table(128);
    for (wchar_t u = 1; u < 128; ++u)
      table[u] = isUnreserved(u) || isAllowed(u, CURI::kPathAllowed);
    return table;
  }();
  // The range test must come first, since the table has only 128 entries.
  return c >= 128 || kept[c];
}

// The units encodeText escapes in a path.
size_t escapesInPath(const wchar_t* units, size_t count) {
  return static_cast<size_t>(
      std::count_if(units, units + count, [](wchar_t c) { return !keptInPath(c); }));
}

// encodeText of path units, by the table, written at out.
void writeEncodedPath(const wchar_t* units, size_t count, wchar_t* out) {
  // Writes one unit for a kept character and three for an escaped one, so out needs room for count
  // plus twice the result of escapesInPath.
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  for (size_t i = 0; i < count; ++i) {
    const wchar_t c = units[i];
    if (keptInPath(c)) {
      *out++ = c;
    } else {
      *out++ = L'%';
      *out++ = kDigits[(c >> 4) & 0xF];
      *out++ = kDigits[c & 0xF];
    }
  }
}

int joinedLength(const Text& prefix, size_t count, bool slash) {
  // Must agree with what writeJoined stores, because the buffers are sized with it.
  return static_cast<int>(prefix.size() + count + (slash ? 1 : 0));
}

// prefix, the units and, for a folder, "/", written at out.
void writeJoined(const Text& prefix, const wchar_t* units, size_t count, bool slash, wchar_t* out) {
  out = std::copy(prefix.begin(), prefix.end(), out);
  out = std::copy(units, units + count, out);
  if (slash) *out = L'/';
}

}  // namespace

// Prepares the texts before the last segment once, so that each entry made later only has to
// append its name. The sibling needs a file name and a folder. A query or fragment rules it out,
// because the scheme-specific part would then not end with the file name.
CURI::SiblingMaker::SiblingMaker(const CURI& sibling)
    : m_sibling(sibling),
      m_usable(!sibling.m_rawFileName.isNull() && !sibling.m_rawFolder.isNull() &&
               sibling.m_rawQuery.isNull() && sibling.m_rawFragment.isNull()) {
  if (!m_usable) return;
  // An escape never spans the "/" before the last segment: the decoded forms end with
  // the decoded file name, the raw forms with the raw one.
  m_rawPath = withoutLast(sibling.m_rawPath, sibling.m_rawFileName);
  m_path = withoutLast(sibling.m_path, sibling.m_fileName);
  m_rawSchemeSpecificPart = withoutLast(sibling.m_rawSchemeSpecificPart, sibling.m_rawFileName);
  m_schemeSpecificPart = withoutLast(sibling.m_schemeSpecificPart, sibling.m_fileName);
  // When raw and decoded prefixes are equal and the new name needs no escapes, both forms of the
  // result are the same text and can share one string.
  m_pathUnescaped = m_path == m_rawPath;
  m_schemeSpecificPartUnescaped = m_schemeSpecificPart == m_rawSchemeSpecificPart;
}

P<CURI> CURI::SiblingMaker::make(const String& name, bool isFolder) const {
  if (!m_usable || name.isNull()) return nullptr;
  // Kept in a local variable because makeEntry reads the units straight from its buffer. The byte
  // length is halved since a unit has two bytes.
  const String wide = String::toWChar(name);
  // Passing the string itself lets the new URI use it as its name instead of storing another copy.
  return makeEntry(static_cast<const wchar_t*>(wide.getData()), wide.getByteLength() / 2, &name,
                   isFolder);
}

P<CURI> CURI::SiblingMaker::make(const wchar_t* name, size_t count, bool isFolder) const {
  if (!m_usable || !name) return nullptr;
  return makeEntry(name, count, nullptr, isFolder);
}

P<CURI> CURI::SiblingMaker::makeEntry(const wchar_t* units, size_t count, const String* name,
                                      bool isFolder) const {
  const wchar_t* end = units + count;
  const bool dotName =
      (count == 1 || count == 2) && std::all_of(units, end, [](wchar_t c) { return c == L'.'; });
  // Such names would not form one ordinary last segment: an empty one adds nothing, "." and ".."
  // are dot segments, and a "/" would start another segment. The caller gets a null pointer.
  if (count == 0 || dotName || std::find(units, end, L'/') != end) return nullptr;

  const size_t escapes = escapesInPath(units, count);
  const bool escaped = escapes > 0;
  // An escape turns one unit into three: "a b.txt" has seven units and one escape, so its raw form
  // has nine.
  const size_t rawCount = count + 2 * escapes;
  // The reverse search ends just past the last dot, or at units when there is none. In "a.txt" dot
  // points at the "t" after the dot, so the extension starts at dot - 1 and its length is 3 + 1 =
  // 4.
  const wchar_t* dot = std::find(std::reverse_iterator<const wchar_t*>(end),
                                 std::reverse_iterator<const wchar_t*>(units), L'.')
                           .base();
  // The extension from its dot on; escapes never hold a dot.
  const bool hasExtension = !isFolder && dot != units;
  const size_t extensionLength = hasExtension ? static_cast<size_t>(end - dot) + 1 : 0;
  const size_t extensionEscapes = hasExtension ? escapesInPath(dot - 1, extensionLength) : 0;

  // Every new text in one allocation; texts without escapes are one object for both forms.
  WideStringGroup texts;
  // An index of -1 means that no separate text is needed and a string made elsewhere is shared.
  // The lengths are all registered before allocate, and the units are written between allocate and
  // finish.
  const int ownName = name ? -1 : texts.add(static_cast<int>(count));
  const int raw = escaped ? texts.add(static_cast<int>(rawCount)) : -1;
  const int rawPath = texts.add(joinedLength(m_rawPath, rawCount, isFolder));
  const int path =
      !escaped && m_pathUnescaped ? -1 : texts.add(joinedLength(m_path, count, isFolder));
  const int rawPart = texts.add(joinedLength(m_rawSchemeSpecificPart, rawCount, isFolder));
  const int part = !escaped && m_schemeSpecificPartUnescaped
                       ? -1
                       : texts.add(joinedLength(m_schemeSpecificPart, count, isFolder));
  const int extension = hasExtension ? texts.add(static_cast<int>(extensionLength)) : -1;
  const int rawExtension =
      extensionEscapes ? texts.add(static_cast<int>(extensionLength + 2 * extensionEscapes)) : -1;
  texts.allocate();
  if (ownName >= 0) std::copy(units, end, texts.units(ownName));
  // Without escapes the raw form equals the name, so the raw texts are written from the caller's
  // units.
  const wchar_t* rawUnits = escaped ? texts.units(raw) : units;
  if (escaped) writeEncodedPath(units, count, texts.units(raw));
  writeJoined(m_rawPath, rawUnits, rawCount, isFolder, texts.units(rawPath));
  if (path >= 0) writeJoined(m_path, units, count, isFolder, texts.units(path));
  writeJoined(m_rawSchemeSpecificPart, rawUnits, rawCount, isFolder, texts.units(rawPart));
  if (part >= 0) writeJoined(m_schemeSpecificPart, units, count, isFolder, texts.units(part));
  if (hasExtension) std::copy(dot - 1, end, texts.units(extension));
  if (rawExtension >= 0) writeEncodedPath(dot - 1, extensionLength, texts.units(rawExtension));
  texts.finish();

  // The sibling's absent query: a null string at hand.
  const String& none = m_sibling.m_rawQuery;
  LastSegment last;
  // The order of these assignments matters: the shared forms copy a field set just before them,
  // such as rawName from name and rawExtension from extension.
  last.rawPath = texts.take(rawPath);
  last.path = path >= 0 ? texts.take(path) : last.rawPath;
  last.rawSchemeSpecificPart = texts.take(rawPart);
  last.schemeSpecificPart = part >= 0 ? texts.take(part) : last.rawSchemeSpecificPart;
  last.name = name ? *name : texts.take(ownName);
  last.rawName = escaped ? texts.take(raw) : last.name;
  last.rawFileName = isFolder ? none : last.rawName;
  last.fileName = isFolder ? none : last.name;
  last.extension = hasExtension ? texts.take(extension) : none;
  last.rawExtension = rawExtension >= 0 ? texts.take(rawExtension) : last.extension;
  return P<CURI>(new CURI(m_sibling, std::move(last)), AdoptTag());
}

// The sibling's components but those of the last segment, which are taken over.
CURI::CURI(const CURI& sibling, LastSegment&& last)
    : CObject(),
      IURI(),
      m_scheme(sibling.m_scheme),
      m_rawSchemeSpecificPart(std::move(last.rawSchemeSpecificPart)),
      m_schemeSpecificPart(std::move(last.schemeSpecificPart)),
      m_rawAuthority(sibling.m_rawAuthority),
      m_authority(sibling.m_authority),
      m_rawUserInfo(sibling.m_rawUserInfo),
      m_userInfo(sibling.m_userInfo),
      m_host(sibling.m_host),
      m_portText(sibling.m_portText),
      m_port(sibling.m_port),
      m_rawPath(std::move(last.rawPath)),
      m_path(std::move(last.path)),
      m_rawFileName(std::move(last.rawFileName)),
      m_fileName(std::move(last.fileName)),
      m_rawName(std::move(last.rawName)),
      m_name(std::move(last.name)),
      m_rawExtension(std::move(last.rawExtension)),
      m_extension(std::move(last.extension)),
      m_rawFolder(sibling.m_rawFolder),
      m_folder(sibling.m_folder),
      m_rawQuery(sibling.m_rawQuery),
      m_query(sibling.m_query),
      m_rawFragment(sibling.m_rawFragment),
      m_fragment(sibling.m_fragment),
      m_relative(sibling.m_relative),
      m_hierarchical(sibling.m_hierarchical) {}

CURI::~CURI() {}

CURI& CURI::operator=(const CURI& other) {
  assign(other);
  return *this;
}

CURI& CURI::operator=(const IURI& other) {
  assign(other);
  return *this;
}

// Copies through the interface's getters, so it accepts other implementations of IURI too. Raw and
// decoded forms are taken over as they are, without parsing again.
void CURI::assign(const IURI& other) {
  if (&other == this) return;
  m_scheme = other.getScheme();
  m_rawSchemeSpecificPart = other.getRawSchemeSpecificPart();
  m_schemeSpecificPart = other.getSchemeSpecificPart();
  m_rawAuthority = other.getRawAuthority();
  m_authority = other.getAuthority();
  m_rawUserInfo = other.getRawUserInfo();
  m_userInfo = other.getUserInfo();
  m_host = other.getHost();
  m_portText = other.getPortText();
  m_port = other.getPort();
  m_rawPath = other.getRawPath();
  m_path = other.getPath();
  m_rawFileName = other.getRawFileName();
  m_fileName = other.getFileName();
  m_rawName = other.getRawName();
  m_name = other.getName();
  m_rawExtension = other.getRawExtension();
  m_extension = other.getExtension();
  m_rawFolder = other.getRawFolder();
  m_folder = other.getFolder();
  m_rawQuery = other.getRawQuery();
  m_query = other.getQuery();
  m_rawFragment = other.getRawFragment();
  m_fragment = other.getFragment();
  m_relative = other.isRelative();
  m_hierarchical = other.isHierarchical();
}

// ---- Parsing and composing ---------------------------------------------------------

void CURI::parse(const String& input) {
  // Escaped non-ASCII characters become characters; escaped ASCII stays escaped.
  const Text text = decodeText(toPresentText(input), 128);
  // A colon marks a scheme only when it comes before the first "/", "?" or "#". "a/b:c" is
  // therefore relative, while "C:/x" gets the scheme "C".
  size_t colon = text.find_first_of(L":/?#");
  Text part;
  if (colon != npos && text[colon] == L':') {
    m_scheme = asString(text.substr(0, colon));
    part = text.substr(colon + 1);
    m_relative = false;
  } else {
    part = text;
  }
  m_rawSchemeSpecificPart = asString(part);

  // An absolute URI whose rest does not start with "/" is not split further: "mailto:a?b" keeps
  // "a?b" as its path and has no query.
  if (!m_relative && (part.empty() || part[0] != L'/')) {
    m_hierarchical = false;
    m_rawPath = asString(part);
  } else {
    size_t pos = 0;
    if (part.compare(0, 2, L"//") == 0) {
      pos = part.find_first_of(L"/?#", 2);
      if (pos == npos) pos = part.size();
      m_rawAuthority = asString(part.substr(2, pos - 2));
      splitAuthority();
    }
    // After an authority a path has to start with "/". A relative reference without a leading
    // slash, such as "a/b", is a path from its first character.
    if ((pos < part.size() && part[pos] == L'/') ||
        (m_relative && (part.empty() || part[0] != L'/'))) {
      size_t end = part.find_first_of(L"?#", pos);
      if (end == npos) end = part.size();
      // An empty stretch leaves the raw path null, so "?q" and "#f" have no path; resolve depends
      // on this to recognize a fragment-only reference.
      if (end > pos) m_rawPath = asString(part.substr(pos, end - pos));
      pos = end;
    }
    if (pos < part.size() && part[pos] == L'?') {
      // Only "#" ends the query, so a further "?" belongs to it. In "a#b?c" the path ended at "#",
      // this branch is skipped, and the fragment is "b?c".
      size_t end = part.find(L'#', pos + 1);
      if (end == npos) end = part.size();
      m_rawQuery = asString(part.substr(pos + 1, end - pos - 1));
      pos = end;
    }
    if (pos < part.size() && part[pos] == L'#') m_rawFragment = asString(part.substr(pos + 1));
  }

  decodeComponents();
  // Only the decoded path loses its dot segments here; m_rawPath keeps them as written, and
  // describe reproduces them. Decoding comes first, so an escaped "%2E%2E" counts as "..".
  m_path = asString(dotRemovalOf(m_scheme, m_host)(decodeText(toText(m_rawPath))));
  splitPath();
}

void CURI::build(const String& scheme, const String& path, const String& host, const String& port,
                 const String& userInfo, const String& query, const String& fragment) {
  m_scheme = scheme;
  m_relative = scheme.isNull();
  m_hierarchical = true;
  m_rawUserInfo = asString(encodeText(toText(userInfo), kUserInfoAllowed));
  m_host = host;
  m_portText = port;
  if (!port.isNull()) m_port = CInt::parseUnsigned(port, 10);
  // One present part is enough for an authority; user "u", host "h" and port "80" give "u@h:80".
  if (!m_rawUserInfo.isNull() || !host.isNull() || !port.isNull()) {
    Text authority;
    if (!m_rawUserInfo.isNull()) authority += toPresentText(m_rawUserInfo) + L"@";
    if (!host.isNull()) authority += toPresentText(host);
    if (!port.isNull()) authority += L":" + toPresentText(port);
    m_rawAuthority = asString(authority);
  }
  OptText pathText = toText(path);
  if (pathText) {
    // Without the slash, host "h" and path "a" would run together as "//ha" when the URI is
    // written out.
    if (!host.isNull() && !startsWith(pathText, L'/')) pathText = L"/" + *pathText;
    // Dots and slashes are not escaped, so dot segments are still recognizable after encoding.
    m_rawPath = asString(dotRemovalOf(m_scheme, m_host)(encodeText(pathText, kPathAllowed)));
    splitPath();
  }
  m_rawQuery = asString(encodeText(toText(query), kQueryAllowed));
  m_rawFragment = asString(encodeText(toText(fragment), kQueryAllowed));
  // Needs the raw authority, path, query and fragment in place, and decodeComponents in turn
  // decodes the part composed here.
  m_rawSchemeSpecificPart = composeRawSchemeSpecificPart();
  decodeComponents();
  m_path = asString(decodeText(toText(m_rawPath)));
}

void CURI::splitAuthority() {
  m_rawUserInfo = String(null);
  m_host = String(null);
  m_portText = String(null);
  m_port = -1;
  OptText authority = toText(m_rawAuthority);
  if (!authority) return;
  size_t hostStart = 0;
  // Splits the raw text, so an escaped "%40" in the user information does not end it.
  size_t at = authority->find(L'@');
  if (at != npos) {
    m_rawUserInfo = asString(authority->substr(0, at));
    hostStart = at + 1;
  }
  // Searching for "]" as well keeps the colons of a bracketed address out of the port: "[::1]" has
  // no port, while "[::1]:80" splits at the last colon. The test against hostStart ignores a colon
  // in the user information, as in "u:p@h".
  size_t last = authority->find_last_of(L":]");
  if (last != npos && (*authority)[last] == L':' && last >= hostStart) {
    m_host = asString(authority->substr(hostStart, last - hostStart));
    m_portText = asString(authority->substr(last + 1));
  } else {
    m_host = asString(authority->substr(hostStart));
  }
  if (m_portText.isNull()) return;
  if (CInt::isNumeric(m_portText)) {
    // -1, also the value when there is no port, is the fallback if the digits do not give a usable
    // number.
    m_port = CInt::parseOrDefault(m_portText, -1, 10);
  } else {
    // Not a server authority: only the authority text itself remains.
    m_host = String(null);
    m_rawUserInfo = String(null);
    m_portText = String(null);
  }
}

void CURI::splitPath() {
  OptText fileName, name, extension, folder;
  OptText path = toText(m_rawPath);
  // "/dir/a.tar.gz" gives the file name and name "a.tar.gz", the extension ".gz" with its dot, and
  // the folder "/dir/".
  if (path && !endsWith(path, L'/')) {
    size_t slash = path->rfind(L'/');
    fileName = slash == npos ? *path : path->substr(slash + 1);
    name = fileName;
    size_t dot = fileName->rfind(L'.');
    if (dot != npos) extension = fileName->substr(dot);
    if (slash != npos) folder = path->substr(0, slash + 1);
  } else if (path && *path == L"/") {
    folder = *path;
  } else if (path) {
    // Skips the final slash to find the one before it. In "/a/b/" that is at 2, so the name is "b"
    // and the folder "/a/"; the file name stays absent, which marks the path as a folder. For "a/"
    // there is no earlier slash, and the name and folder stay absent.
    size_t previous = path->size() >= 2 ? path->rfind(L'/', path->size() - 2) : npos;
    if (previous != npos) {
      name = path->substr(previous + 1, path->size() - previous - 2);
      folder = path->substr(0, previous + 1);
    }
  }
  // Each decoded form is made from its own raw piece after the split, so an escaped "%2F" in a
  // name does not divide it.
  m_rawFileName = asString(fileName);
  m_fileName = asString(decodeText(fileName));
  m_rawName = asString(name);
  m_name = asString(decodeText(name));
  m_rawExtension = asString(extension);
  m_extension = asString(decodeText(extension));
  m_rawFolder = asString(folder);
  m_folder = asString(decodeText(folder));
}

// The result also contains the fragment. Absent components leave out their delimiter, while a
// present but empty query still writes "?".
String CURI::composeRawSchemeSpecificPart() const {
  Text part;
  if (!m_rawAuthority.isNull()) part += L"//" + toPresentText(m_rawAuthority);
  if (!m_rawPath.isNull()) part += toPresentText(m_rawPath);
  if (!m_rawQuery.isNull()) part += L"?" + toPresentText(m_rawQuery);
  if (!m_rawFragment.isNull()) part += L"#" + toPresentText(m_rawFragment);
  return asString(part);
}

// Refreshes the decoded forms of these five fields only. The decoded path is set by the callers,
// and the parts of the path by splitPath.
void CURI::decodeComponents() {
  m_schemeSpecificPart = asString(decodeText(toText(m_rawSchemeSpecificPart)));
  m_authority = asString(decodeText(toText(m_rawAuthority)));
  m_userInfo = asString(decodeText(toText(m_rawUserInfo)));
  m_query = asString(decodeText(toText(m_rawQuery)));
  m_fragment = asString(decodeText(toText(m_rawFragment)));
}

String CURI::describe() const {
  Text text;
  if (!m_scheme.isNull()) text += toPresentText(m_scheme) + L":";
  if (!m_rawAuthority.isNull()) text += L"//" + toPresentText(m_rawAuthority);
  if (!m_rawPath.isNull()) text += toPresentText(m_rawPath);
  if (!m_rawQuery.isNull()) text += L"?" + toPresentText(m_rawQuery);
  if (!m_rawFragment.isNull()) text += L"#" + toPresentText(m_rawFragment);
  return asString(text);
}

// Takes unescaped text: "a b" is stored as given and becomes "a%20b" in raw form. Null removes the
// query.
void CURI::setQuery(const String& query) {
  m_query = query;
  m_rawQuery = asString(encodeText(toText(query), kQueryAllowed));
  // The scheme-specific part includes the query: it must not report the old one.
  m_rawSchemeSpecificPart = composeRawSchemeSpecificPart();
  m_schemeSpecificPart = asString(decodeText(toText(m_rawSchemeSpecificPart)));
}

// ---- Static text functions ---------------------------------------------------------

String CURI::percentEncode(const String& text, const wchar_t* allowed) {
  // With a null allowed set only the unreserved characters and those above 127 stay unescaped.
  return asString(encodeText(toText(text), allowed));
}

String CURI::percentDecode(const String& text, int limit) {
  OptText source = toText(text);
  if (!source) return String(null);
  // Escapes with a value below limit stay as they are: 0 decodes them all, 128 leaves escaped
  // ASCII alone.
  return asString(decodeText(*source, limit));
}

String CURI::toASCIIText(const String& text) {
  OptText source = toText(text);
  if (!source) return String(null);
  // ASCII passes through unchanged, "%" included, so existing escapes are not encoded twice:
  // "é%20" becomes "%C3%A9%20".
  return asString(asciiText(*source));
}

String CURI::percentEncodeCodePoint(int codePoint) { return asString(encodeCodePoint(codePoint)); }

String CURI::removeDotSegments(const String& path) {
  if (path.isNull()) return path;
  return asString(removeDots(toPresentText(path)));
}

int CURI::fileRootLength(const String& path, bool onHost) {
  // The qualified name reaches the helper at namespace level, which the member function of the
  // same name would otherwise hide.
  return static_cast<int>(vemo::fileRootLength(toPresentText(path), onHost));
}

String CURI::removeDotSegmentsBelowRoot(const String& path, bool onHost) {
  if (path.isNull()) return path;
  return asString(removeDotsBelowRoot(toPresentText(path), onHost));
}

// ---- Predicates and getters --------------------------------------------------------

bool CURI::isEmpty() const {
  return m_scheme.isNull() && m_userInfo.isNull() && m_host.isNull() && m_portText.isNull() &&
         m_query.isNull() && m_fragment.isNull() && (m_path.isNull() || m_path.isEmpty());
}
bool CURI::isRelative() const { return m_relative; }
bool CURI::isHierarchical() const { return m_hierarchical; }
bool CURI::isFolder() const { return endsWith(toText(m_path), L'/'); }
bool CURI::hasScheme() const { return !m_scheme.isNull(); }
bool CURI::isScheme(const String& scheme) const {
  return !m_scheme.isNull() && m_scheme.equalsIgnoreCase(scheme);
}
String CURI::getScheme() const { return m_scheme; }
String CURI::getSchemeSpecificPart() const { return m_schemeSpecificPart; }
String CURI::getRawSchemeSpecificPart() const { return m_rawSchemeSpecificPart; }
bool CURI::hasAuthority() const { return !m_authority.isNull(); }
String CURI::getAuthority() const { return m_authority; }
String CURI::getRawAuthority() const { return m_rawAuthority; }
bool CURI::hasUserInfo() const { return !m_userInfo.isNull(); }
String CURI::getUserInfo() const { return m_userInfo; }
String CURI::getRawUserInfo() const { return m_rawUserInfo; }
bool CURI::hasHost() const { return !m_host.isNull(); }
String CURI::getHost() const { return m_host; }
bool CURI::hasPort() const { return !m_portText.isNull(); }
String CURI::getPortText() const { return m_portText; }
int CURI::getPort() const { return m_port; }
bool CURI::hasPath() const { return !m_path.isNull(); }
String CURI::getPath() const { return m_path; }
String CURI::getRawPath() const { return m_rawPath; }
bool CURI::hasFileName() const { return !m_fileName.isNull(); }
String CURI::getFileName() const { return m_fileName; }
String CURI::getRawFileName() const { return m_rawFileName; }
bool CURI::hasName() const { return !m_name.isNull(); }
String CURI::getName() const { return m_name; }
String CURI::getRawName() const { return m_rawName; }
bool CURI::isExtension(const String& extension) const {
  // A URI without an extension matches null or empty text. Otherwise the argument must include the
  // dot, as in ".txt", and case is ignored.
  if (m_extension.isNull()) return extension.isNull() || extension.isEmpty();
  return m_extension.equalsIgnoreCase(extension);
}
bool CURI::hasExtension() const { return !m_extension.isNull(); }
String CURI::getExtension() const { return m_extension; }
String CURI::getRawExtension() const { return m_rawExtension; }
bool CURI::hasFolder() const { return !m_folder.isNull(); }
String CURI::getFolder() const { return m_folder; }
String CURI::getRawFolder() const { return m_rawFolder; }
bool CURI::hasQuery() const { return !m_query.isNull(); }
String CURI::getQuery() const { return m_query; }
String CURI::getRawQuery() const { return m_rawQuery; }
bool CURI::hasFragment() const { return !m_fragment.isNull(); }
String CURI::getFragment() const { return m_fragment; }
String CURI::getRawFragment() const { return m_rawFragment; }
bool CURI::isRootPath() const { return !m_path.isNull() && m_path.equals(L"/"); }
bool CURI::isInRootFolder() const { return !m_folder.isNull() && m_folder.equals(L"/"); }

// ---- Derived URIs and query parameters ---------------------------------------------

P<IURI> CURI::getFolderURI() const {
  if (m_folder.isNull()) return nullptr;
  // The decoded fields are passed because this constructor encodes its arguments itself; raw ones
  // would be escaped twice. The query and fragment carry over to the folder's URI.
  return make<CURI>(m_scheme, m_folder, m_host, m_portText, m_userInfo, m_query, m_fragment);
}

P<IURI> CURI::getParentURI() const {
  // A URI that already ends with "/" yields a copy of itself, not the folder above it.
  if (isFolder()) return clone();
  return getFolderURI();
}

// Names and values are split from the raw query, so an escaped "&" or "=" stays part
// of its name or value, and each is decoded exactly once.
P<IEnum> CURI::getQueryParameterNames() const {
  P<CArray> names = make<CArray>();
  for (const Text& part : queryParts(toText(m_rawQuery))) {
    // A piece without "=" counts as a name in full, since substr then runs to the end. Repeated
    // names are listed as often as they occur, and "+" is not turned into a space.
    names->add(asString(decodeText(part.substr(0, part.find(L'=')), 0)).get());
  }
  return names->getEnum();
}

String CURI::getQueryParameter(const String& name) const {
  for (const Text& part : queryParts(toText(m_rawQuery))) {
    size_t equals = part.find(L'=');
    // A name without "=" has no value, so it gives null here although getQueryParameterNames lists
    // it.
    if (equals == npos) continue;
    // The first match wins and case is ignored: for "a=1&A=2" both "a" and "A" give "1".
    if (asString(decodeText(part.substr(0, equals), 0)).equalsIgnoreCase(name)) {
      return asString(decodeText(part.substr(equals + 1), 0));
    }
  }
  return String(null);
}

// ---- Resolving and relativizing ----------------------------------------------------

void CURI::resolve(const IURI& base) {
  // An absolute URI needs nothing from the base.
  if (!m_relative) return;
  if (m_scheme.isNull() && m_rawAuthority.isNull() && m_rawPath.isNull() && m_rawQuery.isNull()) {
    // An empty or fragment-only reference: the base document with this fragment.
    String rawFragment = m_rawFragment;
    String fragment = m_fragment;
    // assign overwrites all the fields, so the reference's own fragment had to be saved before it
    // and is put back after it.
    assign(base);
    m_rawFragment = rawFragment;
    m_fragment = fragment;
    // A base that is not hierarchical keeps the scheme-specific part just copied from it.
    if (m_hierarchical) {
      m_rawSchemeSpecificPart = composeRawSchemeSpecificPart();
      m_schemeSpecificPart = asString(decodeText(toText(m_rawSchemeSpecificPart)));
    }
  } else {
    if (base.hasScheme()) m_scheme = base.getScheme();
    // A reference with its own authority, such as "//host/x", takes only the scheme from the base.
    if (m_rawAuthority.isNull()) {
      if (base.hasAuthority()) m_rawAuthority = base.getRawAuthority();
      // A path that starts with "/" replaces the base's path; otherwise the two are merged and the
      // file name parts are derived again.
      if (!startsWith(toText(m_rawPath), L'/')) {
        // This URI takes the base's authority, so the base's host tells where a share is.
        const DotRemoval removeDotsOf = dotRemovalOf(m_scheme, base.getHost());
        m_rawPath =
            asString(mergePaths(toText(base.getRawPath()), toText(m_rawPath), removeDotsOf));
        splitPath();
      }
      // Must follow the changes to the authority and path. splitAuthority then sets the host, port
      // and user information to match a borrowed authority, before decodeComponents decodes them.
      m_rawSchemeSpecificPart = composeRawSchemeSpecificPart();
      if (!m_rawAuthority.isNull()) splitAuthority();
      decodeComponents();
      m_path = asString(decodeText(toText(m_rawPath)));
    }
  }
  // When the base has no scheme either, the result stays relative and can be resolved again
  // against another base.
  if (!m_scheme.isNull()) m_relative = false;
}

void CURI::relativize(const IURI& other) {
  if (m_relative) return;
  String otherScheme = other.getScheme();
  // Unlike isScheme, this comparison uses equals and not equalsIgnoreCase.
  if (otherScheme.isNull() || !m_scheme.equals(otherScheme)) return;
  // A URI on another host (or port, or user) has no path relative to the other one.
  if (toPresentText(m_rawAuthority) != toPresentText(other.getRawAuthority())) return;

  // Segments compared as written would count "." and ".." as folders of their own.
  std::vector<Text> own = pathSegments(dotRemovalOf(m_scheme, m_host)(toText(m_rawPath)));
  std::vector<Text> theirs =
      pathSegments(dotRemovalOf(otherScheme, other.getHost())(toText(other.getRawPath())));
  size_t common = 0;
  // For own path "/a/b/c.txt" and other path "/a/d/" one segment is common. One "../" leads out of
  // "d", then "b/c.txt/" follows, and without the final slash the result is "../b/c.txt".
  while (common < own.size() && common < theirs.size() && own[common] == theirs[common]) {
    ++common;
  }
  // With no common first segment this URI stays absolute, unless the other one is the root, from
  // which each path can be reached without "../".
  if (common == 0 && !other.getPath().equals(L"/")) return;

  Text path;
  // Each remaining segment of the other path counts as a folder to leave, its last one included,
  // even if that path does not end with "/".
  for (size_t i = common; i < theirs.size(); ++i) path += L"../";
  for (size_t i = common; i < own.size(); ++i) path += own[i] + L"/";
  // isFolder reads m_path, so this has to run before the fields are replaced below.
  if (!isFolder() && !path.empty() && path.back() == L'/') path.pop_back();

  // The result is a bare relative path, so the scheme and authority fields go; the query and
  // fragment stay and are part of the composed text.
  m_scheme = String(null);
  m_relative = true;
  m_hierarchical = true;
  m_rawAuthority = String(null);
  m_rawUserInfo = String(null);
  m_host = String(null);
  m_portText = String(null);
  m_port = -1;
  m_rawPath = asString(path);
  splitPath();
  m_rawSchemeSpecificPart = composeRawSchemeSpecificPart();
  decodeComponents();
  m_path = asString(decodeText(toText(m_rawPath)));
}

// ---- Copies, texts and equality ----------------------------------------------------

// Copied member by member: no null texts are made first only to be dropped.
P<IURI> CURI::clone() const { return make<CURI>(*this); }

// Only characters above 127 change, becoming the escapes of their UTF-8 bytes.
String CURI::toASCIIString() const { return toASCIIText(describe()); }

String CURI::toUTF8String() const { return String::toUTF8Z(describe()); }

bool CURI::isEqualTo(const IURI* other) const { return other && equals(*other); }

// Compares the complete texts without normalizing them: parsed from text, "/a/./b" and "/a/b" are
// different, because the raw path keeps its dot segments.
bool CURI::equals(const IURI& other) const { return describe().equals(other.toString()); }

bool CURI::operator==(const IURI& other) const { return equals(other); }

}  // namespace vemo

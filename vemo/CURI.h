#pragma once
#include <string>

#include "vemo/CObject.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// The URI value object: parsed from text after RFC 2396, built from decoded components
// or copied from any IURI. Each component is kept raw and decoded; the parser also
// removes the dot segments of the decoded path (the raw path keeps them). No lock: a
// URI that is being changed must not be shared.
class CURI : public CObject, public IURI {
 public:
  // Allowed sets of the percent-encoding, by component.
  static const wchar_t* const kUserInfoAllowed;
  static const wchar_t* const kPathAllowed;
  static const wchar_t* const kQueryAllowed;

  // Every component absent, port -1, relative and hierarchical.
  CURI();
  // Parses URI text; never fails.
  explicit CURI(const String& text);
  // A URI from decoded components (null when absent), each encoded by this class. The
  // port is text; one that is not a whole unsigned number raises CParseError.
  CURI(const String& scheme, const String& path, const String& host, const String& port,
       const String& userInfo, const String& query, const String& fragment);
  // A URI with only a scheme and a path.
  CURI(const String& scheme, const String& path);
  CURI(const CURI& other);
  CURI(const IURI& other);
  // A copy of the reference resolved against the base.
  CURI(const IURI& base, const IURI& reference);
  ~CURI() override;

  class SiblingMaker;

  CURI& operator=(const CURI& other);
  CURI& operator=(const IURI& other);
  // Copies every component, raw and decoded, the port and both flags.
  void assign(const IURI& other);

  // Sets the decoded query (null removes it) and its encoding as the raw query.
  void setQuery(const String& query);

  // Escapes every ASCII character that is not unreserved and not in the allowed set
  // (zero-terminated, or null); characters above 127 stay.
  static String percentEncode(const String& text, const wchar_t* allowed);
  // Decodes the escapes whose value is at least the limit (0: all; 128: non-ASCII only).
  static String percentDecode(const String& text, int limit);
  // Every character above 127 replaced by the escapes of its UTF-8 bytes.
  static String toASCIIText(const String& text);
  // The escapes of the code point's UTF-8 bytes, upper-case hexadecimal digits.
  static String percentEncodeCodePoint(int codePoint);
  // The path without its "." segments and with each ".." removed with the segment it
  // follows; leading ".." segments of a relative path, and one right after the leading
  // "/", stay.
  static String removeDotSegments(const String& path);
  // The length of the root of a file path that ".." cannot climb above: "/C:/" of a
  // drive path, or "/share/" of a path on a host (onHost); 0 when there is neither.
  static int fileRootLength(const String& path, bool onHost);
  // As removeDotSegments, but a ".." never climbs above the path's drive or share.
  static String removeDotSegmentsBelowRoot(const String& path, bool onHost);

  // IBase: the URI text.
  String describe() const override;

  // IURI
  bool isEmpty() const override;
  bool isRelative() const override;
  bool isHierarchical() const override;
  bool isFolder() const override;
  bool hasScheme() const override;
  bool isScheme(const String& scheme) const override;
  String getScheme() const override;
  String getSchemeSpecificPart() const override;
  String getRawSchemeSpecificPart() const override;
  bool hasAuthority() const override;
  String getAuthority() const override;
  String getRawAuthority() const override;
  bool hasUserInfo() const override;
  String getUserInfo() const override;
  String getRawUserInfo() const override;
  bool hasHost() const override;
  String getHost() const override;
  bool hasPort() const override;
  String getPortText() const override;
  int getPort() const override;
  bool hasPath() const override;
  String getPath() const override;
  String getRawPath() const override;
  bool hasFileName() const override;
  String getFileName() const override;
  String getRawFileName() const override;
  bool hasName() const override;
  String getName() const override;
  String getRawName() const override;
  bool isExtension(const String& extension) const override;
  bool hasExtension() const override;
  String getExtension() const override;
  String getRawExtension() const override;
  bool hasFolder() const override;
  String getFolder() const override;
  String getRawFolder() const override;
  P<IURI> getFolderURI() const override;
  P<IURI> getParentURI() const override;
  bool hasQuery() const override;
  String getQuery() const override;
  String getRawQuery() const override;
  P<IEnum> getQueryParameterNames() const override;
  String getQueryParameter(const String& name) const override;
  bool hasFragment() const override;
  String getFragment() const override;
  String getRawFragment() const override;
  bool isRootPath() const override;
  bool isInRootFolder() const override;
  void resolve(const IURI& base) override;
  void relativize(const IURI& other) override;
  P<IURI> clone() const override;
  String toASCIIString() const override;
  String toUTF8String() const override;
  bool isEqualTo(const IURI* other) const override;
  bool equals(const IURI& other) const override;
  bool operator==(const IURI& other) const override;

 private:
  // The components of a URI's last path segment, as the sibling maker makes them.
  struct LastSegment {
    String rawPath, path, rawSchemeSpecificPart, schemeSpecificPart, rawFileName, fileName, rawName,
        name, rawExtension, extension;
  };
  CURI(const CURI& sibling, LastSegment&& last);
  LastSegment lastSegment() const;

  void parse(const String& text);
  void build(const String& scheme, const String& path, const String& host, const String& port,
             const String& userInfo, const String& query, const String& fragment);
  // Raw user info, host, port text and port from the raw authority.
  void splitAuthority();
  // Raw and decoded file name, name, extension and folder from the raw path.
  void splitPath();
  // "//" authority, path, "?" query, "#" fragment from the raw forms present.
  String composeRawSchemeSpecificPart() const;
  // Every decoded form (but the path's) again from its raw form.
  void decodeComponents();

  String m_scheme;
  String m_rawSchemeSpecificPart;
  String m_schemeSpecificPart;
  String m_rawAuthority;
  String m_authority;
  String m_rawUserInfo;
  String m_userInfo;
  String m_host;
  String m_portText;
  int m_port;
  String m_rawPath;
  String m_path;
  String m_rawFileName;
  String m_fileName;
  String m_rawName;
  String m_name;
  String m_rawExtension;
  String m_extension;
  String m_rawFolder;
  String m_folder;
  String m_rawQuery;
  String m_query;
  String m_rawFragment;
  String m_fragment;
  bool m_relative;
  bool m_hierarchical;
};

// Makes the URIs that resolving relative paths of one segment (a name, with "/" after
// it for a folder) against a base gives, from sibling, the result of resolving a file
// name against that same base: only the last path segment differs, so nothing is
// parsed or resolved again, and what every such URI shares is worked out once.
class CURI::SiblingMaker {
 public:
  explicit SiblingMaker(const CURI& sibling);
  // Null when name is no plain segment (empty, "." or "..", or holding a "/"), or the
  // sibling has no file name or no folder, or has a query or a fragment.
  P<CURI> make(const String& name, bool isFolder) const;
  // The same for a name of count wide units, which the entry copies.
  P<CURI> make(const wchar_t* name, size_t count, bool isFolder) const;

 private:
  // name: the units as a string, or null for the entry to make its own.
  P<CURI> makeEntry(const wchar_t* units, size_t count, const String* name, bool isFolder) const;

  CURI m_sibling;
  bool m_usable;
  // Raw and decoded path and scheme-specific part up to the last segment.
  std::wstring m_rawPath;
  std::wstring m_path;
  std::wstring m_rawSchemeSpecificPart;
  std::wstring m_schemeSpecificPart;
  // Whether the raw and the decoded prefix are the same text.
  bool m_pathUnescaped = false;
  bool m_schemeSpecificPartUnescaped = false;
};

}  // namespace vemo

#pragma once
#include "vemo/IBase.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

class IEnum;

// A URI after the generic syntax of RFC 2396. Every component is kept raw (as written,
// with escapes) and decoded; an absent component reads as the null string, an empty
// one is present. Getters return the stored strings.
class IURI : public virtual IBase {
 public:
  // Scheme, user info, host, port, query and fragment absent, the path absent or empty.
  virtual bool isEmpty() const = 0;
  virtual bool isRelative() const = 0;
  virtual bool isHierarchical() const = 0;
  // The decoded path ends with "/".
  virtual bool isFolder() const = 0;
  virtual bool hasScheme() const = 0;
  // The scheme is present and equals the argument ignoring case.
  virtual bool isScheme(const String& scheme) const = 0;
  virtual String getScheme() const = 0;
  virtual String getSchemeSpecificPart() const = 0;
  virtual String getRawSchemeSpecificPart() const = 0;
  virtual bool hasAuthority() const = 0;
  virtual String getAuthority() const = 0;
  virtual String getRawAuthority() const = 0;
  virtual bool hasUserInfo() const = 0;
  virtual String getUserInfo() const = 0;
  virtual String getRawUserInfo() const = 0;
  virtual bool hasHost() const = 0;
  virtual String getHost() const = 0;
  virtual bool hasPort() const = 0;
  virtual String getPortText() const = 0;
  // -1 when there is no port.
  virtual int getPort() const = 0;
  virtual bool hasPath() const = 0;
  virtual String getPath() const = 0;
  virtual String getRawPath() const = 0;
  virtual bool hasFileName() const = 0;
  virtual String getFileName() const = 0;
  virtual String getRawFileName() const = 0;
  virtual bool hasName() const = 0;
  virtual String getName() const = 0;
  virtual String getRawName() const = 0;
  // The extension includes its "." (callers pass ".xml"); without an extension only an
  // empty or null argument matches.
  virtual bool isExtension(const String& extension) const = 0;
  virtual bool hasExtension() const = 0;
  virtual String getExtension() const = 0;
  virtual String getRawExtension() const = 0;
  virtual bool hasFolder() const = 0;
  virtual String getFolder() const = 0;
  virtual String getRawFolder() const = 0;
  // A new URI of the folder part; null when there is none.
  virtual P<IURI> getFolderURI() const = 0;
  // A copy when this is a folder, else the folder URI; null when there is none.
  virtual P<IURI> getParentURI() const = 0;
  virtual bool hasQuery() const = 0;
  virtual String getQuery() const = 0;
  virtual String getRawQuery() const = 0;
  // The parameter names (IString elements) in query order, duplicates included.
  virtual P<IEnum> getQueryParameterNames() const = 0;
  // The first value for the name (ignoring case); the null string when there is none.
  virtual String getQueryParameter(const String& name) const = 0;
  virtual bool hasFragment() const = 0;
  virtual String getFragment() const = 0;
  virtual String getRawFragment() const = 0;
  virtual bool isRootPath() const = 0;
  virtual bool isInRootFolder() const = 0;
  // Resolves this relative reference against the base, in place.
  virtual void resolve(const IURI& base) = 0;
  // Makes this absolute URI relative to the other (taken as a folder), in place, when
  // both share scheme and authority and a common path prefix.
  virtual void relativize(const IURI& other) = 0;
  // A new CURI with the same components, whatever this object's class.
  virtual P<IURI> clone() const = 0;
  // The URI text with every character above 127 written as escapes of its UTF-8 bytes.
  virtual String toASCIIString() const = 0;
  virtual String toUTF8String() const = 0;
  // False for null, else equals.
  virtual bool isEqualTo(const IURI* other) const = 0;
  // The two URI texts are equal character for character.
  virtual bool equals(const IURI& other) const = 0;
  virtual bool operator==(const IURI& other) const = 0;
};

}  // namespace vemo

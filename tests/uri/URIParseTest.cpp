/*
 * Checks how CURI splits a text into components, and how it builds a text from components given
 * one by one. The parse tests start from the one-argument constructor and read the getters,
 * covering both raw and decoded forms, and most of them expect the original text back. The
 * component tests go the other way: plain values enter the seven-argument constructor, which
 * escapes them and assembles the text. Further tests cover predicates, equality, copying, the
 * UTF-8 and ASCII forms and replacing the query.
 */
#include <gtest/gtest.h>

#include "UriTestSupport.h"
#include "vemo/CParseError.h"
#include "vemo/CURI.h"
#include "vemo/P.h"

using namespace vemo;
using uritest::expected;
using uritest::text;

namespace {

// A null pointer expects an absent component and "" one that is present but empty. The expected()
// helper brings both into the form that text() gives for a String, so the two cases can be told
// apart.
struct ParseCase {
  const char* what;
  const char* input;
  const char* scheme;
  const char* rawAuthority;
  const char* host;
  // Is -1 when there is no port or when its digits do not fit a number.
  int port;
  const char* rawPath;
  const char* path;
  const char* fileName;
  const char* name;
  // Includes the dot, and starts at the last one: "b.tar.gz" gives ".gz".
  const char* extension;
  const char* folder;
  const char* query;
  const char* fragment;
  bool relative;
  bool hierarchical;
};

const ParseCase kParseCases[] = {
    {"file URI with empty authority", "file:///C:/dir/a.txt", "file", "", "", -1, "/C:/dir/a.txt",
     "/C:/dir/a.txt", "a.txt", "a.txt", ".txt", "/C:/dir/", nullptr, nullptr, false, true},
    {"opaque URI keeps the whole part as path", "urn:a:b", "urn", nullptr, nullptr, -1, "a:b",
     "a:b", "a:b", "a:b", nullptr, nullptr, nullptr, nullptr, false, false},
    {"relative path with query and fragment", "a/b?q#f", nullptr, nullptr, nullptr, -1, "a/b",
     "a/b", "b", "b", nullptr, "a/", "q", "f", true, true},
    {"query alone", "?q", nullptr, nullptr, nullptr, -1, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, "q", nullptr, true, true},
    {"fragment alone", "#f", nullptr, nullptr, nullptr, -1, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, "f", true, true},
    {"empty text", "", nullptr, nullptr, nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, true, true},
    {"user info with colon: port from the last colon after @", "x://a:b@h:80/p", "x", "a:b@h:80",
     "h", 80, "/p", "/p", "p", "p", nullptr, "/", nullptr, nullptr, false, true},
    {"port that is no number: no server authority", "x://h:abc/p", "x", "h:abc", nullptr, -1, "/p",
     "/p", "p", "p", nullptr, "/", nullptr, nullptr, false, true},
    {"IPv6 host with port", "x://[::1]:80/", "x", "[::1]:80", "[::1]", 80, "/", "/", nullptr,
     nullptr, nullptr, "/", nullptr, nullptr, false, true},
    {"IPv6 host without port", "x://[::1]/", "x", "[::1]", "[::1]", -1, "/", "/", nullptr, nullptr,
     nullptr, "/", nullptr, nullptr, false, true},
    {"decoded path loses dot segments, raw path keeps them", "file:///a/b/../c.txt", "file", "", "",
     -1, "/a/b/../c.txt", "/a/c.txt", "c.txt", "c.txt", ".txt", "/a/b/../", nullptr, nullptr, false,
     true},
    {"folder path names the last segment", "file:///a/b/", "file", "", "", -1, "/a/b/", "/a/b/",
     nullptr, "b", nullptr, "/a/", nullptr, nullptr, false, true},
    {"one-segment relative folder", "abc/", nullptr, nullptr, nullptr, -1, "abc/", "abc/", nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, true, true},
    {"last dot gives the extension", "b.tar.gz", nullptr, nullptr, nullptr, -1, "b.tar.gz",
     "b.tar.gz", "b.tar.gz", "b.tar.gz", ".gz", nullptr, nullptr, nullptr, true, true},
    {"authority without path", "http://host", "http", "host", "host", -1, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr, false, true},
    {"port beyond 32 bits: host kept, port -1", "http://host:4294967376/x", "http",
     "host:4294967376", "host", -1, "/x", "/x", "x", "x", nullptr, "/", nullptr, nullptr, false,
     true},
    {"empty port text: no server authority", "x://h:/p", "x", "h:", nullptr, -1, "/p", "/p", "p",
     "p", nullptr, "/", nullptr, nullptr, false, true},
    {"escapes of ASCII stay raw, decoded in the path", "file:///a%20b/c%3F.txt", "file", "", "", -1,
     "/a%20b/c%3F.txt", "/a b/c?.txt", "c?.txt", "c?.txt", ".txt", "/a b/", nullptr, nullptr, false,
     true},
    {"a slash before the colon makes it relative", "a/b:c", nullptr, nullptr, nullptr, -1, "a/b:c",
     "a/b:c", "b:c", "b:c", nullptr, "a/", nullptr, nullptr, true, true},
    {"empty query and fragment are present", "x:/p?#", "x", nullptr, nullptr, -1, "/p", "/p", "p",
     "p", nullptr, "/", "", "", false, true},
};

TEST(URIParseTest, ComponentsOfParsedTexts) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.what);
    CURI uri{String(c.input)};
    EXPECT_EQ(text(uri.getScheme()), expected(c.scheme));
    EXPECT_EQ(text(uri.getRawAuthority()), expected(c.rawAuthority));
    EXPECT_EQ(text(uri.getHost()), expected(c.host));
    EXPECT_EQ(uri.getPort(), c.port);
    EXPECT_EQ(text(uri.getRawPath()), expected(c.rawPath));
    EXPECT_EQ(text(uri.getPath()), expected(c.path));
    EXPECT_EQ(text(uri.getFileName()), expected(c.fileName));
    EXPECT_EQ(text(uri.getName()), expected(c.name));
    EXPECT_EQ(text(uri.getExtension()), expected(c.extension));
    EXPECT_EQ(text(uri.getFolder()), expected(c.folder));
    EXPECT_EQ(text(uri.getQuery()), expected(c.query));
    EXPECT_EQ(text(uri.getFragment()), expected(c.fragment));
    EXPECT_EQ(uri.isRelative(), c.relative);
    EXPECT_EQ(uri.isHierarchical(), c.hierarchical);
    // Holds for these rows because their only escapes stand for ASCII characters; an escaped
    // non-ASCII character would be printed as the character itself.
    EXPECT_EQ(text(uri.toString()), std::string(c.input));
  }
}

// With the scheme "file", the drive or the share acts as a root that ".." cannot remove:
// "/C:/../x.txt" becomes "/C:/x.txt". With the scheme "x" the same "C:" is an ordinary segment and
// disappears. A file path without a drive has no such root, so the surplus ".." of "/a/../../x"
// stays in "/../x".
TEST(URIParseTest, DecodedFilePathKeepsItsDriveOrShare) {
  const struct {
    const char* input;
    const char* path;
  } cases[] = {
      {"file:///C:/../x.txt", "/C:/x.txt"},
      {"file:///C:/a/../../b/./c", "/C:/b/c"},
      {"file:///C:/..", "/C:/"},
      {"file://server/share/../x", "/share/x"},
      {"file:///a/../../x", "/../x"},
      {"x:///C:/../x.txt", "/x.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    CURI uri{String(c.input)};
    EXPECT_EQ(text(uri.getPath()), c.path);
    // Only the decoded path loses its dot segments; the parsed text is kept.
    EXPECT_EQ(text(uri.toString()), c.input);
  }
  // Building from components also cleans the raw path, so here the printed text differs from the
  // path passed in. The empty host, as opposed to a null one, produces the "//".
  CURI built(String("file"), String("/C:/../x.txt"), String(""), String(null), String(null),
             String(null), String(null));
  EXPECT_EQ(text(built.toString()), "file:///C:/x.txt");
}

// An empty text has no path at all, yet its scheme-specific part is expected to be empty text.
TEST(URIParseTest, EmptyTextIsEmptyWithEmptySchemeSpecificPart) {
  CURI uri{String("")};
  EXPECT_TRUE(uri.isEmpty());
  EXPECT_EQ(text(uri.getSchemeSpecificPart()), "");
  EXPECT_EQ(text(uri.getRawSchemeSpecificPart()), "");
}

TEST(URIParseTest, UserInfoIsSplitFromHostAndPort) {
  CURI uri{String("x://a:b@h:80/p")};
  EXPECT_EQ(text(uri.getRawUserInfo()), "a:b");
  EXPECT_EQ(text(uri.getUserInfo()), "a:b");
  EXPECT_EQ(text(uri.getPortText()), "80");
  EXPECT_TRUE(uri.hasPort());
}

// A port that is not a number voids the whole split into user info, host and port, not just the
// port. What was written between "//" and the path then remains available only as the authority,
// "u@h:abc".
TEST(URIParseTest, NoServerAuthorityDropsUserInfoAndPortText) {
  CURI uri{String("x://u@h:abc/p")};
  EXPECT_FALSE(uri.hasUserInfo());
  EXPECT_FALSE(uri.hasHost());
  EXPECT_FALSE(uri.hasPort());
  EXPECT_EQ(text(uri.getAuthority()), "u@h:abc");
}

// Parsing turns "%C3%A9" into its character even in the raw path but leaves "%20" escaped, because
// decoding a blank or a delimiter there would change the meaning of the text. The ASCII form
// escapes the character again, which restores the input in this case.
TEST(URIParseTest, EscapedNonASCIIBecomesCharactersInTheRawForm) {
  CURI uri{String("file:///a%20b/%C3%A9.txt")};
  EXPECT_EQ(text(uri.getRawPath()), "/a%20b/\xC3\xA9.txt");
  EXPECT_EQ(text(uri.getPath()), "/a b/\xC3\xA9.txt");
  EXPECT_EQ(text(uri.toASCIIString()), "file:///a%20b/%C3%A9.txt");
  EXPECT_EQ(text(uri.getFileName()), "\xC3\xA9.txt");
}

// The root path itself is "/", and a path is in the root folder when its folder is "/". Whether
// something is a folder is decided by the final slash alone: "/a/" is one and "/a" is not.
TEST(URIParseTest, FolderPredicates) {
  EXPECT_TRUE(CURI(String("file:///")).isRootPath());
  EXPECT_FALSE(CURI(String("file:///a")).isRootPath());
  EXPECT_TRUE(CURI(String("file:///a")).isInRootFolder());
  EXPECT_FALSE(CURI(String("file:///a/b")).isInRootFolder());
  EXPECT_TRUE(CURI(String("file:///a/")).isFolder());
  EXPECT_FALSE(CURI(String("file:///a")).isFolder());
}

// An empty or null extension matches a URI that has none, as with "b". The scheme test has no such
// rule: an empty scheme does not match a URI without one.
TEST(URIParseTest, SchemeAndExtensionTestsIgnoreCase) {
  CURI xml{String("file:///a/b.xml")};
  EXPECT_TRUE(xml.isScheme(String("FILE")));
  EXPECT_TRUE(xml.isExtension(String(".XML")));
  EXPECT_FALSE(xml.isExtension(String("")));
  CURI bare{String("file:///a/b")};
  EXPECT_TRUE(bare.isExtension(String("")));
  EXPECT_TRUE(bare.isExtension(String(null)));
  EXPECT_FALSE(bare.isExtension(String(".xml")));
  EXPECT_FALSE(CURI(String("a/b")).isScheme(String("")));
}

// No normalization takes place before comparing. "X:" and "x:" differ although isScheme ignores
// case, and "%7e" differs from "~" although both decode to the same path. A null argument to
// isEqualTo gives false.
TEST(URIParseTest, EqualityComparesTextsExactly) {
  P<CURI> a = make<CURI>(String("file:///a/b"));
  P<CURI> b = make<CURI>(String("file:///a/b"));
  EXPECT_TRUE(a->equals(*b));
  EXPECT_TRUE(*a == *b);
  EXPECT_TRUE(a->isEqualTo(b));
  EXPECT_FALSE(a->isEqualTo(nullptr));
  EXPECT_FALSE(CURI(String("X:/a")).equals(CURI(String("x:/a"))));
  EXPECT_FALSE(CURI(String("x:/%7e")).equals(CURI(String("x:/~"))));
}

TEST(URIParseTest, CopiesAndClonesKeepEveryComponent) {
  CURI original{String("x://u@h:8/a/b.c?q#f")};
  CURI copy(original);
  P<IURI> clone = original.clone();
  // The pointers only borrow their objects; copy and clone must outlive the loop.
  const IURI* copies[] = {&copy, clone.get()};
  for (const IURI* uri : copies) {
    EXPECT_EQ(text(uri->toString()), "x://u@h:8/a/b.c?q#f");
    EXPECT_EQ(text(uri->getUserInfo()), "u");
    EXPECT_EQ(uri->getPort(), 8);
    EXPECT_EQ(text(uri->getExtension()), ".c");
    EXPECT_FALSE(uri->isRelative());
  }
  CURI assigned;
  // The cast presents the source as an IURI, so the assignment starts from the interface type and
  // not from CURI.
  assigned = static_cast<const IURI&>(original);
  EXPECT_TRUE(assigned.equals(original));
}

TEST(URIParseTest, TextFormsOfUTF8AndASCII) {
  CURI uri{String("file:///%C3%A9")};
  // The local variable keeps the byte buffer alive while it is read through getData. The bytes are
  // copied up to the terminating NUL.
  String utf8 = uri.toUTF8String();
  EXPECT_EQ(std::string(static_cast<const char*>(utf8.getData())), "file:///\xC3\xA9");
  EXPECT_EQ(text(uri.toASCIIString()), "file:///%C3%A9");
}

// The first group holds plain, unescaped values; rawPath, rawAuthority and uriText are what the
// constructor must make of them. Null leaves a component out.
struct ComponentCase {
  const char* what;
  const char* scheme;
  const char* path;
  const char* host;
  const char* port;
  const char* userInfo;
  const char* query;
  const char* fragment;
  const char* rawPath;
  const char* rawAuthority;
  const char* uriText;
};

// Each component is escaped by its own rules. In the second row the user info keeps its colon and
// the query its "=" and "&", while blanks become "%20" and the "#" inside the fragment becomes
// "%23". In the first row "C:/x y" gets a slash in front. A null host leaves out the "//" as well,
// hence "file:/x" in the fourth row.
const ComponentCase kComponentCases[] = {
    {"drive path with a blank and an empty host", "file", "C:/x y", "", nullptr, nullptr, nullptr,
     nullptr, "/C:/x%20y", "", "file:///C:/x%20y"},
    {"every component", "http", "/a b", "h", "8080", "u:p w", "a=1&b=c d", "f#g", "/a%20b",
     "u:p%20w@h:8080", "http://u:p%20w@h:8080/a%20b?a=1&b=c%20d#f%23g"},
    {"dot segments removed from the raw path", "file", "/a/./b/../c", nullptr, nullptr, nullptr,
     nullptr, nullptr, "/a/c", nullptr, "file:/a/c"},
    {"scheme and path only", "file", "/x", nullptr, nullptr, nullptr, nullptr, nullptr, "/x",
     nullptr, "file:/x"},
    {"relative path", nullptr, "a/b", nullptr, nullptr, nullptr, nullptr, nullptr, "a/b", nullptr,
     "a/b"},
    {"non-ASCII stays a character", "file", "/\xC3\xA9", nullptr, nullptr, nullptr, nullptr,
     nullptr, "/\xC3\xA9", nullptr, "file:/\xC3\xA9"},
};

// Passes null on as a null String, so that an absent component is not mistaken for an empty one.
String fromUTF8(const char* s) { return s ? String::fromUTF8(s) : String(null); }

TEST(URIComponentTest, BuiltFromComponents) {
  for (const ComponentCase& c : kComponentCases) {
    SCOPED_TRACE(c.what);
    // The order is scheme, path, host, port, user info, query, fragment, which is not their order
    // in the text. All seven are Strings, so swapped arguments would still compile.
    CURI uri(fromUTF8(c.scheme), fromUTF8(c.path), fromUTF8(c.host), fromUTF8(c.port),
             fromUTF8(c.userInfo), fromUTF8(c.query), fromUTF8(c.fragment));
    EXPECT_EQ(text(uri.getRawPath()), expected(c.rawPath));
    EXPECT_EQ(text(uri.getRawAuthority()), expected(c.rawAuthority));
    EXPECT_EQ(text(uri.toString()), expected(c.uriText));
    EXPECT_TRUE(uri.isHierarchical());
    EXPECT_EQ(uri.isRelative(), c.scheme == nullptr);
    EXPECT_FALSE(uri.getRawSchemeSpecificPart().isNull());
  }
}

TEST(URIComponentTest, PortIsNumeric) {
  CURI uri(String("x"), String("/p"), String("h"), String("8080"), String(null), String(null),
           String(null));
  EXPECT_EQ(uri.getPort(), 8080);
  EXPECT_EQ(text(uri.getSchemeSpecificPart()), "//h:8080/p");
}

// The component constructor is stricter than the parser: "h:" and a port of 4294967376 are
// accepted in a parsed text, but here each raises an error. An empty port is an error too, while a
// null one means no port.
TEST(URIComponentTest, BadPortTextsRaiseParseError) {
  for (const char* port : {"12a", "", "-5", " 1", "4294967376"}) {
    SCOPED_TRACE(port);
    try {
      CURI uri(String("x"), String("/p"), String("h"), String(port), String(null), String(null),
               String(null));
      // Reached only if the constructor returned. The failure is not fatal, so the remaining port
      // texts are still tried.
      ADD_FAILURE() << "no error";
    } catch (const CParseError& e) {
      EXPECT_EQ(text(e.getDescription()), "Error parsing integer.");
    }
  }
}

TEST(URIComponentTest, HostGetsALeadingSlashBeforeThePath) {
  CURI uri(String("file"), String("share/a.txt"), String("server"), String(null), String(null),
           String(null), String(null));
  EXPECT_EQ(text(uri.toString()), "file://server/share/a.txt");
}

// The scheme-specific part is stored text derived from the components, and here it includes the
// fragment, so a new query has to be worked into the raw and the decoded version. The argument is
// plain text: its blank is escaped, its "&" and "=" are kept. Null removes the query together with
// its "?".
TEST(URIComponentTest, SetQueryRebuildsTheSchemeSpecificPart) {
  CURI uri{String("x://h/p?old#f")};
  uri.setQuery(String("a b&c=d"));
  EXPECT_EQ(text(uri.getRawQuery()), "a%20b&c=d");
  EXPECT_EQ(text(uri.getQuery()), "a b&c=d");
  EXPECT_EQ(text(uri.getRawSchemeSpecificPart()), "//h/p?a%20b&c=d#f");
  EXPECT_EQ(text(uri.getSchemeSpecificPart()), "//h/p?a b&c=d#f");
  uri.setQuery(String(null));
  EXPECT_FALSE(uri.hasQuery());
  EXPECT_EQ(text(uri.getRawSchemeSpecificPart()), "//h/p#f");
  EXPECT_EQ(text(uri.toString()), "x://h/p#f");
}

}  // namespace

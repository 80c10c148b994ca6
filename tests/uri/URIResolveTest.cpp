/*
 * Checks resolving a reference against a base and the opposite step, making a URI relative to
 * another one. Both operations rewrite the object they are called on, so the tests build a fresh
 * CURI, apply the call and compare its text; several then read single components to see that these
 * were updated too. Where a pair of operations must cancel out, relativize runs first and resolve
 * follows on the same object. The last test covers the folder and parent URIs.
 */
#include <gtest/gtest.h>

#include "UriTestSupport.h"
#include "vemo/CURI.h"
#include "vemo/P.h"

using namespace vemo;
using uritest::expected;
using uritest::text;

namespace {

struct ResolveCase {
  const char* reference;
  const char* result;
};

std::string resolved(const char* base, const char* reference) {
  CURI uri{String(reference)};
  // The object is the reference and the argument is the base; the call replaces the reference with
  // the result.
  uri.resolve(CURI(String(base)));
  return text(uri.toString());
}

// RFC 2396, Appendix C.1: normal examples against http://a/b/c/d;p?q.
const ResolveCase kNormalExamples[] = {
    {"g:h", "g:h"},
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g"},
    {"?y", "http://a/b/c/?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"},
    {"g#s", "http://a/b/c/g#s"},
    {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"},
    {"g;x", "http://a/b/c/g;x"},
    {"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {".", "http://a/b/c/"},
    {"./", "http://a/b/c/"},
    {"..", "http://a/b/"},
    {"../", "http://a/b/"},
    {"../g", "http://a/b/g"},
    {"../..", "http://a/"},
    {"../../", "http://a/"},
    {"../../g", "http://a/g"},
};

// RFC 2396, Appendix C.2: abnormal examples against the same base.
const ResolveCase kAbnormalExamples[] = {
    {"", "http://a/b/c/d;p?q"},
    {"../../../g", "http://a/../g"},
    {"../../../../g", "http://a/../../g"},
    {"/./g", "http://a/./g"},
    {"/../g", "http://a/../g"},
    {"g.", "http://a/b/c/g."},
    {".g", "http://a/b/c/.g"},
    {"g..", "http://a/b/c/g.."},
    {"..g", "http://a/b/c/..g"},
    {"./../g", "http://a/b/g"},
    {"./g/.", "http://a/b/c/g/"},
    {"g/./h", "http://a/b/c/g/h"},
    {"g/../h", "http://a/b/c/h"},
    {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"g;x=1/../y", "http://a/b/c/y"},
    {"g?y/./x", "http://a/b/c/g?y/./x"},
    {"g?y/../x", "http://a/b/c/g?y/../x"},
    {"g#s/./x", "http://a/b/c/g#s/./x"},
    {"g#s/../x", "http://a/b/c/g#s/../x"},
    {"http:g", "http:g"},
    {"http:", "http:"},
};

// The reference replaces what follows the last slash of the base path. For "../g" the folder
// "/b/c/" and the reference join to "/b/c/../g", which reduces to "/b/g". A lone "#s" is
// different: it keeps the whole base path and query.
TEST(URIResolveTest, RFC2396NormalExamples) {
  for (const ResolveCase& c : kNormalExamples) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(resolved("http://a/b/c/d;p?q", c.reference), c.result);
  }
}

// A ".." with no segment left to remove stays, so "../../../g" gives "/../g". A reference whose
// path starts with a slash is taken as written, dots included, and one with a scheme, such as
// "http:g", is not merged at all. Dot segments behind "?" or "#" belong to the query or fragment
// and are left alone.
TEST(URIResolveTest, RFC2396AbnormalExamples) {
  for (const ResolveCase& c : kAbnormalExamples) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(resolved("http://a/b/c/d;p?q", c.reference), c.result);
  }
}

TEST(URIResolveTest, FileBaseExamples) {
  const ResolveCase cases[] = {
      {"d.txt", "file:///a/b/d.txt"},
      {"../d.txt", "file:///a/d.txt"},
      {"/x", "file:///x"},
      {"?q", "file:///a/b/?q"},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(resolved("file:///a/b/c.txt", c.reference), c.result);
  }
}

struct RootCase {
  const char* base;
  const char* reference;
  const char* result;
};

// A "file" URI's drive or share is its root; other schemes have none.
const RootCase kRootCases[] = {
    {"file:///C:/dir/", "../../x.txt", "file:///C:/x.txt"},
    {"file:///C:/dir/", "..", "file:///C:/"},
    {"file:///c:/a/b/c.txt", "../../../../d/e", "file:///c:/d/e"},
    {"FILE:///C:/dir/", "../../x.txt", "FILE:///C:/x.txt"},
    {"file://server/share/dir/", "../../../x.txt", "file://server/share/x.txt"},
    {"file://server/share/dir/", "../other/x.txt", "file://server/share/other/x.txt"},
    {"file:///C:/dir/", "../%2E%2E/x.txt", "file:///C:/%2E%2E/x.txt"},
    {"file:///dir/", "../../x.txt", "file:///../x.txt"},
    {"http://h/C:/dir/", "../../x.txt", "http://h/x.txt"},
};

TEST(URIResolveTest, DotSegmentsOfFileURIsStopAtTheDriveOrShare) {
  for (const RootCase& c : kRootCases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.reference);
    EXPECT_EQ(resolved(c.base, c.reference), c.result);
  }
}

// The fragment of the base is not inherited: "#f" replaces "y", and an empty reference ends up
// with none.
TEST(URIResolveTest, FragmentOnlyKeepsTheBaseQueryAndEmptyDropsTheFragment) {
  EXPECT_EQ(resolved("file:///a/b/c.txt?x#y", "#f"), "file:///a/b/c.txt?x#f");
  EXPECT_EQ(resolved("file:///a/b/c.txt?x#y", ""), "file:///a/b/c.txt?x");
  CURI uri{String("#f")};
  uri.resolve(CURI(String("file:///a/b/c.txt?x#y")));
  EXPECT_EQ(text(uri.getRawSchemeSpecificPart()), "///a/b/c.txt?x#f");
  EXPECT_EQ(text(uri.getFragment()), "f");
  EXPECT_FALSE(uri.isRelative());
}

// A reference with its own authority keeps its host and path, since both would be wrong under the
// base's host.
TEST(URIResolveTest, NetworkPathReferenceTakesOnlyTheScheme) {
  EXPECT_EQ(resolved("x://g/q", "//h/p"), "x://h/p");
  CURI uri{String("//h/p")};
  uri.resolve(CURI(String("x://g/q")));
  EXPECT_EQ(text(uri.getHost()), "h");
  EXPECT_EQ(text(uri.getPath()), "/p");
}

// Having a scheme is enough to leave the reference untouched, so even its "/b/../c" is not
// reduced.
TEST(URIResolveTest, AbsoluteURIIsUnchanged) {
  EXPECT_EQ(resolved("x://h/a", "y://g/b/../c"), "y://g/b/../c");
}

// A query without a path resolves to the folder of the base, "/a/", not to "/a/b". The name and
// folder are derived from the path and must follow it: "a" and "/".
TEST(URIResolveTest, QueryReferenceRebuildsTheSchemeSpecificPart) {
  CURI uri{String("?q")};
  uri.resolve(CURI(String("x://h/a/b")));
  EXPECT_EQ(text(uri.getRawSchemeSpecificPart()), "//h/a/?q");
  EXPECT_EQ(text(uri.toString()), "x://h/a/?q");
  EXPECT_EQ(text(uri.getPath()), "/a/");
  EXPECT_EQ(text(uri.getName()), "a");
  EXPECT_EQ(text(uri.getFolder()), "/");
}

// The raw and the decoded user info are both taken over, so the escape survives in one and is
// resolved in the other.
TEST(URIResolveTest, UserInfoOfTheBaseIsTaken) {
  CURI uri{String("c")};
  uri.resolve(CURI(String("x://u%20v@h:81/a/b")));
  EXPECT_EQ(text(uri.getRawUserInfo()), "u%20v");
  EXPECT_EQ(text(uri.getUserInfo()), "u v");
  EXPECT_EQ(text(uri.getHost()), "h");
  EXPECT_EQ(uri.getPort(), 81);
}

TEST(URIResolveTest, BaseWithoutAuthorityLeavesHostAbsent) {
  CURI uri{String("c")};
  uri.resolve(CURI(String("x:/a/b")));
  EXPECT_EQ(text(uri.toString()), "x:/a/c");
  EXPECT_FALSE(uri.hasHost());
  EXPECT_FALSE(uri.hasUserInfo());
  EXPECT_EQ(uri.getPort(), -1);
}

TEST(URIResolveTest, BaseAndReferenceConstructor) {
  CURI base{String("file:///a/b/c.txt")};
  CURI reference{String("../d.txt")};
  // Here the base comes first, and the reference is left unchanged, unlike with resolve.
  CURI uri(base, reference);
  EXPECT_EQ(text(uri.toString()), "file:///a/d.txt");
  EXPECT_EQ(text(reference.toString()), "../d.txt");
}

struct RelativizeCase {
  const char* what;
  const char* uri;
  const char* other;
  const char* result;
};

// Common leading segments are dropped, and each segment left in the other path adds one "..". For
// "/a/b/c.txt" against "/a/x/" the common part is a, x gives "..", and "b/c.txt" follows. The URI
// stays absolute if scheme, host or port differ, the scheme being compared by exact case, or if no
// first segment is shared with a path other than the root.
const RelativizeCase kRelativizeCases[] = {
    {"same folder gives an empty path", "file:///a/b/", "file:///a/b/", ""},
    {"against the root", "file:///a/b", "file:///", "a/b"},
    {"no common segment stays", "file:///a/b", "file:///x/", "file:///a/b"},
    {"scheme case differs", "file:///a/b", "FILE:///a/", "file:///a/b"},
    {"sibling folder", "file:///a/b/c.txt", "file:///a/x/", "../b/c.txt"},
    {"query and fragment stay", "file:///a/b?q#f", "file:///a/", "b?q#f"},
    {"relative URI is unchanged", "a/b", "file:///a/", "a/b"},
    {"another host stays absolute", "file://hostA/a/b", "file://hostB/a/", "file://hostA/a/b"},
    {"another port stays absolute", "x://h:1/a/b", "x://h:2/a/", "x://h:1/a/b"},
    {"same host", "x://h/a/b/c", "x://h/a/", "b/c"},
    {"last segment of the other counts as a folder", "x://h/a/b/c", "x://h/a/d", "../b/c"},
};

TEST(URIRelativizeTest, Table) {
  for (const RelativizeCase& c : kRelativizeCases) {
    SCOPED_TRACE(c.what);
    CURI uri{String(c.uri)};
    uri.relativize(CURI(String(c.other)));
    EXPECT_EQ(text(uri.toString()), c.result);
  }
}

// Dot segments of either URI are removed before the segments are compared, so the
// result resolves against the other URI back to the URI itself.
TEST(URIRelativizeTest, DotSegmentsOfBothURIsAreRemovedFirst) {
  struct Case {
    const char* what;
    const char* uri;
    const char* other;
    const char* relative;
    const char* resolved;
  };
  const Case cases[] = {
      {"the other climbs back out of the URI", "file:///a/b", "file:///a/b/../", "b",
       "file:///a/b"},
      {"the other stays in place", "file:///a/b/c.txt", "file:///a/./x/", "../b/c.txt",
       "file:///a/b/c.txt"},
      {"the other climbs to the root", "file:///a/b", "file:///a/x/../../", "a/b", "file:///a/b"},
      {"the URI climbs back", "x://h/a/b/../c/", "x://h/a/", "c/", "x://h/a/c/"},
      {"the URI stays in place", "x://h/a/./b", "x://h/a/", "b", "x://h/a/b"},
      {"the same folder written two ways", "x://h/a/b/", "x://h/a/c/../b/", "", "x://h/a/b/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CURI uri{String(c.uri)};
    CURI other{String(c.other)};
    uri.relativize(other);
    EXPECT_EQ(text(uri.toString()), c.relative);
    // Works on the object that has just been made relative, so a wrong number of ".." segments
    // shows up here. An empty result is resolved too and yields the other URI without its dot
    // segments.
    uri.resolve(other);
    EXPECT_EQ(text(uri.toString()), c.resolved);
  }
}

// After relativizing, nothing of the old authority may remain, and folder and file name must come
// from the new path "../b/c.txt". Stale parts would go unnoticed in a comparison of the text
// alone.
TEST(URIRelativizeTest, ResultDropsAuthorityAndSplitsThePathAgain) {
  CURI uri{String("file:///a/b/c.txt")};
  CURI other{String("file:///a/x/")};
  uri.relativize(other);
  EXPECT_TRUE(uri.isRelative());
  EXPECT_FALSE(uri.hasHost());
  EXPECT_FALSE(uri.hasAuthority());
  EXPECT_EQ(uri.getPort(), -1);
  EXPECT_EQ(text(uri.getFolder()), "../b/");
  EXPECT_EQ(text(uri.getFileName()), "c.txt");
  uri.resolve(other);
  EXPECT_EQ(text(uri.toString()), "file:///a/b/c.txt");
}

// The folder URI drops the file name but keeps the query. A URI that already names a folder is its
// own parent, and where the path has no slash both calls give null. The last check shows "%7E"
// becoming "~": the result is built from the decoded folder, and encoding does not escape an
// unreserved character.
TEST(URIFolderTest, FolderAndParentURIs) {
  EXPECT_EQ(text(CURI(String("file:///a/b.txt?q")).getFolderURI()->toString()), "file:///a/?q");
  EXPECT_TRUE(CURI(String("b.txt")).getFolderURI().isNull());
  EXPECT_EQ(text(CURI(String("file:///a/b/")).getParentURI()->toString()), "file:///a/b/");
  EXPECT_EQ(text(CURI(String("file:///a/b.txt")).getParentURI()->toString()), "file:///a/");
  EXPECT_TRUE(CURI(String("b.txt")).getParentURI().isNull());
  EXPECT_EQ(text(CURI(String("x://h/%7E/b")).getFolderURI()->toString()), "x://h/~/");
}

}  // namespace

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "UriTestSupport.h"
#include "vemo/CURI.h"
#include "vemo/IEnum.h"
#include "vemo/IPathes.h"
#include "vemo/IString.h"
#include "vemo/P.h"

using namespace vemo;
using uritest::text;

namespace {

// Every component of a URI, raw and decoded, with its flags, as one text per line.
std::vector<std::string> componentsOf(const IURI& uri) {
  return {"text " + text(uri.toString()),
          "scheme " + text(uri.getScheme()),
          "ssp " + text(uri.getSchemeSpecificPart()),
          "raw ssp " + text(uri.getRawSchemeSpecificPart()),
          "authority " + text(uri.getAuthority()),
          "raw authority " + text(uri.getRawAuthority()),
          "user info " + text(uri.getUserInfo()),
          "raw user info " + text(uri.getRawUserInfo()),
          "host " + text(uri.getHost()),
          "port " + text(uri.getPortText()) + " " + std::to_string(uri.getPort()),
          "path " + text(uri.getPath()),
          "raw path " + text(uri.getRawPath()),
          "file name " + text(uri.getFileName()),
          "raw file name " + text(uri.getRawFileName()),
          "name " + text(uri.getName()),
          "raw name " + text(uri.getRawName()),
          "extension " + text(uri.getExtension()),
          "raw extension " + text(uri.getRawExtension()),
          "folder " + text(uri.getFolder()),
          "raw folder " + text(uri.getRawFolder()),
          "query " + text(uri.getQuery()),
          "raw query " + text(uri.getRawQuery()),
          "fragment " + text(uri.getFragment()),
          "raw fragment " + text(uri.getRawFragment()),
          std::string("relative ") + (uri.isRelative() ? "yes" : "no"),
          std::string("hierarchical ") + (uri.isHierarchical() ? "yes" : "no"),
          std::string("folder form ") + (uri.isFolder() ? "yes" : "no")};
}

// The entry the long way: the name as a relative path resolved against the base.
P<CURI> resolvedEntry(const CURI& base, const String& name, bool isFolder) {
  P<CURI> entry = make<CURI>(String(null), isFolder ? name.append("/") : name);
  entry->resolve(base);
  return entry;
}

// The sibling maker must give, component by component, what resolving gives, for
// bases with escapes, dot segments, hosts, ports, queries and relative forms, and
// for names that need escaping, lie beyond ASCII or look like dot segments.
TEST(URISiblingTest, MakesWhatResolvingGivesForEveryBaseAndName) {
  const char* const bases[] = {
      "file:///C:/Music/",
      "file:///C:/Music%20Box/50%25/",
      "file:///C:/M%C3%BCsik/",
      "file:///C:/a/./b/../c/",
      "file:///C:/../x/",
      "file://server/share/dir/",
      "file://server/",
      "file:///",
      "http://user@example.com:8080/dir/sub/",
      "http://example.com/dir/page?q=1#top",
      "dir/sub/",
      "../up/",
      "/rooted/",
  };
  const wchar_t* const names[] = {
      L"a.opus",
      L"100% #1.txt",
      L"what?.txt",
      L"a b;c,d@e&f=g+h$i",
      L"x%41y",
      L"\u00e9t\u00e9.flac",
      L"\U0001F600.wav",
      L"no extension",
      L".hidden",
      L"a.b.c",
      L"...",
      L"trailing.",
      L"[x]{y}^`|<>\"\\",
      L"C:",
      L"..x",
      L"song.op us",
      L"a b.c%d",
      L"x.\u00e9 t",
  };
  for (const char* baseText : bases) {
    const CURI base{String(baseText)};
    CURI::SiblingMaker maker(*resolvedEntry(base, String("entry"), false));
    for (const wchar_t* name : names) {
      for (bool isFolder : {false, true}) {
        const String entryName = String::fromWChar(name);
        SCOPED_TRACE(std::string(baseText) + " + " + text(entryName) + (isFolder ? "/" : ""));
        const std::vector<std::string> expected =
            componentsOf(*resolvedEntry(base, entryName, isFolder));
        P<CURI> made = maker.make(entryName, isFolder);
        ASSERT_TRUE(made);
        EXPECT_EQ(expected, componentsOf(*made));
        // The same name as bare units, as a directory search hands it over.
        P<CURI> fromUnits = maker.make(name, std::wcslen(name), isFolder);
        ASSERT_TRUE(fromUnits);
        EXPECT_EQ(expected, componentsOf(*fromUnits));
      }
    }
  }
}

// The texts an entry is made of live as long as any of them is held, whichever URI or
// component goes first.
TEST(URISiblingTest, ComponentsOutliveTheEntryAndEachOther) {
  const CURI base{String("file:///C:/Music%20Box/")};
  CURI::SiblingMaker maker(*resolvedEntry(base, String("entry"), false));
  const String name = String::fromWChar(L"my song.op us");
  const std::vector<std::string> expected = componentsOf(*resolvedEntry(base, name, false));
  P<CURI> kept = maker.make(name, false);
  String rawPath = maker.make(name, false)->getRawPath();
  String extension;
  {
    P<CURI> dropped = maker.make(name, false);
    extension = dropped->getRawExtension();
  }
  EXPECT_EQ(text(rawPath), "/C:/Music%20Box/my%20song.op%20us");
  EXPECT_EQ(text(extension), ".op%20us");
  rawPath = String();
  EXPECT_EQ(componentsOf(*kept), expected);
}

// Names come in any string class; narrow ones must give what wide ones give.
TEST(URISiblingTest, NarrowNamesGiveWhatResolvingGives) {
  const CURI base{String("file:///C:/Music%20Box/")};
  CURI::SiblingMaker maker(*resolvedEntry(base, String("entry"), false));
  for (const char* text : {"plain.opus", "with space.opus", "caf\xE9", "50%"}) {
    for (const String& name :
         {String::fromLatin1(text), String::toUTF8(String::fromLatin1(text))}) {
      SCOPED_TRACE(text);
      P<CURI> made = maker.make(name, false);
      ASSERT_TRUE(made);
      EXPECT_EQ(componentsOf(*resolvedEntry(base, name, false)), componentsOf(*made));
    }
  }
}

// A copy goes member by member; it must carry every component, raw and decoded.
TEST(URISiblingTest, ACopyHasEveryComponentOfTheOriginal) {
  for (const char* text : {"http://user@example.com:8080/d%20ir/f%41le.t%78t?q=1#frag",
                           "file:///C:/M%C3%BCsik/a.b.opus", "dir/sub/", "mailto:a@b", ""}) {
    SCOPED_TRACE(text);
    const CURI original{String(text)};
    const CURI copy(original);
    EXPECT_EQ(componentsOf(original), componentsOf(copy));
  }
}

TEST(URISiblingTest, RefusesWhatIsNoPlainSegmentAndSiblingsWithoutAFileName) {
  const CURI base{String("file:///C:/Music/")};
  CURI::SiblingMaker maker(*resolvedEntry(base, String("entry"), false));
  for (const wchar_t* name : {L"", L".", L"..", L"a/b", L"/"}) {
    SCOPED_TRACE(text(String(name)));
    for (bool isFolder : {false, true}) {
      EXPECT_FALSE(maker.make(String(name), isFolder));
      EXPECT_FALSE(maker.make(name, std::wcslen(name), isFolder));
    }
  }
  EXPECT_FALSE(maker.make(String(null), false));
  EXPECT_FALSE(maker.make(nullptr, 0, false));
  // A folder, a query, a fragment, a path without a folder (of a base without one).
  const char* const siblings[] = {"file:///C:/Music/", "http://a/b?q", "http://a/b#f", "http://a"};
  for (const char* sibling : siblings) {
    SCOPED_TRACE(sibling);
    EXPECT_FALSE(CURI::SiblingMaker(CURI{String(sibling)}).make(String("a.opus"), false));
  }
}

}  // namespace

namespace {

// Every component of a URI and what is made of them: the query parameters, the folder
// and parent URIs, the text forms, and the sibling a maker makes from a copy.
std::vector<std::string> everythingOf(const IURI& uri) {
  std::vector<std::string> all = componentsOf(uri);
  for (P<IEnum> names = uri.getQueryParameterNames(); names->hasNext();) {
    P<IBase> name;
    names->next(name);
    const String parameter(dynamic_cast<IString*>(name.get()));
    all.push_back("parameter " + text(parameter) + "=" + text(uri.getQueryParameter(parameter)));
  }
  const P<IURI> folder = uri.getFolderURI();
  all.push_back("folder URI " + (folder ? text(folder->toString()) : std::string("none")));
  const P<IURI> parent = uri.getParentURI();
  all.push_back("parent URI " + (parent ? text(parent->toString()) : std::string("none")));
  all.push_back("ASCII " + text(uri.toASCIIString()));
  all.push_back("UTF-8 " +
                text(String::fromUTF8(static_cast<const char*>(uri.toUTF8String().getData()))));
  const P<CURI> sibling = CURI::SiblingMaker(CURI(uri)).make(String("s.x"), false);
  all.push_back("sibling " + (sibling ? text(sibling->toString()) : std::string("none")));
  return all;
}

P<IURI> resolved(const char* base, const char* reference) {
  return make<CURI>(CURI(String(base)), CURI(String(reference)));
}

P<IURI> relativized(const char* uri, const char* other) {
  P<CURI> result = make<CURI>(String(uri));
  result->relativize(CURI(String(other)));
  return result;
}

}  // namespace

// A clone is a URI of its own with everything of the original, however the original was
// made; a change to either afterwards leaves the other as it was.
TEST(URICloneTest, AClonesComponentsAreTheOriginalsAndStayTheirOwn) {
  const CURI musicFolder{String("file:///C:/Music/")};
  const struct {
    const char* what;
    P<IURI> original;
  } cases[] = {
      {"parsed, every component",
       make<CURI>(String("http://us%20er@example.com:8080/d%20ir/f%41le.t%78t?a=1&b=c%20d#f%23g"))},
      {"parsed, not hierarchical", make<CURI>(String("mailto:a@b?subject=x"))},
      {"parsed, relative folder", make<CURI>(String("dir/sub/"))},
      {"parsed, empty", make<CURI>(String(""))},
      {"built from parts", make<CURI>(String("http"), String("/a b/c.d"), String("h"), String("80"),
                                      String("u:p"), String("q=1&r"), String("frag"))},
      {"built with empty and absent parts",
       make<CURI>(String("file"), String("C:/x y"), String(""), String(null), String(null),
                  String(""), String(null))},
      {"resolved", resolved("http://h/a/b/c?q", "../d/e.f?x=1#y")},
      {"relativized", relativized("file:///C:/Music/Rock/a%20b.opus", "file:///C:/Music/")},
      {"a sibling", CURI::SiblingMaker(*resolved("file:///C:/Music/", "x.opus"))
                        .make(String::fromWChar(L"\u00e9t\u00e9 100%.flac"), false)},
      {"a folder URI", CURI(String("file://server/share/dir/a.txt")).getFolderURI()},
      {"a drive path", windowsPathToURI(String::fromWChar(L"C:\\M\u00fcsic\\a b#1.opus"))},
      {"a share path", windowsPathToURI(String("\\\\server\\share\\d\\a.opus"))},
      {"a long path", windowsPathToURI(String("\\\\?\\C:\\") +
                                       String(std::string(300, 'd').c_str()) + "\\a.opus")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.original);
    const std::vector<std::string> before = everythingOf(*c.original);
    const P<IURI> clone = c.original->clone();
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), c.original.get());
    EXPECT_EQ(before, everythingOf(*clone));
    EXPECT_TRUE(clone->equals(*c.original));
    EXPECT_TRUE(c.original->equals(*clone));

    // Each changed in turn, as a copy from one folder tree into another changes its clone.
    const P<IURI> changed = c.original->clone();
    changed->relativize(musicFolder);
    changed->resolve(CURI(String("file:///D:/Backup/")));
    EXPECT_EQ(before, everythingOf(*c.original));
    c.original->resolve(CURI(String("file:///E:/Other/")));
    c.original->relativize(CURI(String("file:///E:/")));
    EXPECT_EQ(before, everythingOf(*clone));
  }
}

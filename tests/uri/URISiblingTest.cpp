#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "UriTestSupport.h"
#include "vemo/CURI.h"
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

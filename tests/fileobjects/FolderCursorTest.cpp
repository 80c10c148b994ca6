/*
 * Checks the folder cursor against real folders on disk: which entries it yields, what it reports
 * of them, and how it treats patterns, odd folders and changes. The fixture fills a fresh tree for
 * each test, and cursor() opens its root with an optional pattern. Tests either step with next()
 * and read the current entry, or let listAll() drain the cursor into a map keyed by name, since
 * the order of a listing is not relied on. An entry can be read only after next() has returned
 * true. Expected URIs come from the tree's own path conversion or from resolving names, not from
 * the cursor.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/fileobjects/FileObjectsTestSupport.h"
#include "vemo/CError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CURI.h"
#include "vemo/win32/CFileSystemFolderCursor.h"

using namespace vemo;
using namespace vemo::win32;
using namespace fotest;

namespace {

// What one listed entry reported.
struct Seen {
  // 1 for a folder and 0 for a file, as the listing test expects.
  int kind;
  bool file, folder, container, ancestor;
  // Compared for files only.
  uint64_t size;
  int attributes;
  std::string uri;
};

// Every entry the cursor yields, by name; a name given twice fails the test.
std::map<std::string, Seen> listAll(IFileObjectCursor& cursor) {
  std::map<std::string, Seen> seen;
  while (cursor.next()) {
    // The values are copied out now because the cursor itself stands for the current entry and the
    // next step replaces them.
    Seen entry = {cursor.getKind(),
                  cursor.isFile(),
                  cursor.isFolder(),
                  cursor.isContainer(),
                  cursor.isFileSystemAncestor(),
                  cursor.getSize(),
                  cursor.getAttributes(),
                  text(cursor.getURI())};
    std::string name = text(cursor.getName());
    // emplace keeps the first entry and returns false in second when the name is already there.
    // EXPECT lets the listing go on, so further repeats are reported too.
    EXPECT_TRUE(seen.emplace(name, entry).second) << "listed twice: " << name;
  }
  return seen;
}

// Reduces a listing to its names, so that tests of selection can compare whole sets and ignore
// order and details.
std::set<std::string> namesOf(const std::map<std::string, Seen>& seen) {
  std::set<std::string> names;
  for (const auto& entry : seen) names.insert(entry.first);
  return names;
}

// Files, folders, hidden and read-only entries and a name beyond ASCII.
class FolderCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This comes first because it makes the folder sub that inner.txt goes into. The root ends up
    // with seven entries; inner.txt is not among them, so a cursor that descended by itself would
    // show.
    tree.fillCommon();
    tree.file(L"sub\\inner.txt", "inner");
    tree.folder(L"empty");
    tree.folder(L"hiddenfolder", FILE_ATTRIBUTE_HIDDEN);
  }

  // The null default stands for no pattern, which lists everything.
  P<CFileSystemFolderCursor> cursor(const String& pattern = String(null)) {
    return make<CFileSystemFolderCursor>(tree.folderURI().get(), pattern);
  }

  // Folders are expected in the form ending with a slash, files without it.
  std::string uriOf(const std::wstring& relative, bool folder) {
    return text(folder ? tree.folderURI(relative) : tree.uri(relative));
  }

  TestTree tree;
};

TEST_F(FolderCursorTest, ListsEveryEntryWithItsKindSizeAttributesAndURI) {
  struct Expected {
    const wchar_t* name;
    bool folder;
    uint64_t size;
    int attributes;
  };
  // The sizes 5, 2, 3 and 7 all differ, so values taken from the wrong entry are noticed. The 0
  // given for folders is not compared.
  const Expected table[] = {
      {L"a.opus", false, 5, 0},
      {L"hidden.txt", false, 2, IFileObject::kAttributeHidden},
      {L"readonly.opus", false, 3, IFileObject::kAttributeReadOnly},
      {kNonASCIIName, false, 7, 0},
      {L"sub", true, 0, 0},
      {L"empty", true, 0, 0},
      {L"hiddenfolder", true, 0, IFileObject::kAttributeHidden},
  };
  std::map<std::string, Seen> seen = listAll(*cursor());
  // "." and ".." are the search's own entries, not the folder's.
  EXPECT_EQ(sizeof table / sizeof table[0], seen.size());
  for (const Expected& row : table) {
    std::string name = utf8(row.name);
    SCOPED_TRACE(name);
    auto found = seen.find(name);
    // This must stop the test, since the end iterator may not be dereferenced below.
    ASSERT_NE(seen.end(), found);
    const Seen& entry = found->second;
    EXPECT_EQ(row.folder ? 1 : 0, entry.kind);
    EXPECT_EQ(!row.folder, entry.file);
    EXPECT_EQ(row.folder, entry.folder);
    EXPECT_EQ(row.folder, entry.container);
    EXPECT_EQ(row.folder, entry.ancestor);
    if (!row.folder) {
      EXPECT_EQ(row.size, entry.size);
    }
    EXPECT_EQ(row.attributes, entry.attributes);
    EXPECT_EQ(uriOf(row.name, row.folder), entry.uri);
  }
}

TEST_F(FolderCursorTest, ReportsTheTimesTheEntriesCarry) {
  FILETIME a = fileTimeOf(kTimeA);
  FILETIME b = fileTimeOf(kTimeB);
  // The file and the folder get the two times the opposite way round. A cursor that swaps access
  // and write time, or keeps the values of the entry before, fails on at least one of them.
  tree.setTimes(L"a.opus", nullptr, &b, &a);
  tree.setTimes(L"sub", nullptr, &a, &b);
  std::map<std::string, std::pair<int64_t, int64_t>> times;
  P<CFileSystemFolderCursor> entries = cursor();
  while (entries->next())
    times[text(entries->getName())] = {entries->getLastAccessTime(), entries->getLastWriteTime()};
  // A name that was not listed would be inserted here with times of 0, which match neither known
  // time.
  EXPECT_EQ(kTimeB.microseconds, times["a.opus"].first);
  EXPECT_EQ(kTimeA.microseconds, times["a.opus"].second);
  EXPECT_EQ(kTimeA.microseconds, times["sub"].first);
  EXPECT_EQ(kTimeB.microseconds, times["sub"].second);
}

TEST_F(FolderCursorTest, PatternsSelectTheEntriesByName) {
  struct Case {
    const char* what;
    String pattern;
    std::set<std::string> names;
  };
  const std::set<std::string> all = {"a.opus", "hidden.txt", "readonly.opus", utf8(kNonASCIIName),
                                     "sub",    "empty",      "hiddenfolder"};
  // A null and an empty pattern must both act like a star. The prefix case shows that a pattern
  // selects files and folders alike, and the last case that no match is an empty listing and not
  // an error.
  const Case cases[] = {
      {"null pattern lists all", String(null), all},
      {"empty pattern lists all", String(""), all},
      {"star lists all", String("*"), all},
      {"extension", String("*.opus"), {"a.opus", "readonly.opus", utf8(kNonASCIIName)}},
      {"one character", String("?.opus"), {"a.opus"}},
      {"prefix", String("hidden*"), {"hidden.txt", "hiddenfolder"}},
      {"nothing matches", String("*.flac"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.names, namesOf(listAll(*cursor(c.pattern))));
  }
}

TEST_F(FolderCursorTest, APatternHoldingASeparatorIsRefused) {
  // Such a pattern would list another folder under this folder's URIs.
  for (const char* pattern : {"sub\\*", "sub/*", "..\\*"}) {
    SCOPED_TRACE(pattern);
    // cursor() only constructs, so the refusal has to come from the constructor, before any
    // next().
    EXPECT_THROW(cursor(String(pattern)), CInvalidArgError);
  }
}

TEST_F(FolderCursorTest, EmptyAndMissingFoldersHaveNoEntriesAndTheEndLasts) {
  struct Case {
    const char* what;
    P<IURI> folder;
  };
  // A folder that cannot be listed raises no error; it just has no entries. The name "su?" would
  // match sub if it reached the search as a wildcard.
  const Case cases[] = {
      {"empty folder", tree.folderURI(L"empty")},
      {"missing folder", tree.folderURI(L"missing")},
      {"missing folder in a missing folder", tree.folderURI(L"missing\\deeper")},
      {"folder named with a wildcard", tree.folderURI(L"su?")},
      // These have no Windows path; the search must not fall back to a drive's root.
      {"a URI of another scheme", make<CURI>(String("http://example.com/dir/"))},
      {"a shell id URI", make<CURI>(String("shellid:/"))},
      {"an empty URI", make<CURI>(String(""))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    P<CFileSystemFolderCursor> entries = make<CFileSystemFolderCursor>(c.folder.get());
    EXPECT_FALSE(entries->next());
    // Asking again after the end must give the same answer, not start a new search.
    EXPECT_FALSE(entries->next());
  }
  // The end must last after a real entry as well: sub holds only inner.txt, so one step succeeds
  // and the following three fail.
  P<CFileSystemFolderCursor> sub = make<CFileSystemFolderCursor>(tree.folderURI(L"sub").get());
  ASSERT_TRUE(sub->next());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(sub->next());
}

TEST_F(FolderCursorTest, AFolderURIWithoutItsSlashListsTheSameURIs) {
  // uri() of the tree's root has no trailing slash, while cursor() uses the form that has one.
  P<CFileSystemFolderCursor> plain = make<CFileSystemFolderCursor>(tree.uri().get());
  std::map<std::string, Seen> withSlash = listAll(*cursor());
  std::map<std::string, Seen> withoutSlash = listAll(*plain);
  // With equal name sets, the lookup by name below finds an entry each time and inserts no blank
  // one.
  ASSERT_EQ(namesOf(withSlash), namesOf(withoutSlash));
  for (const auto& entry : withSlash)
    EXPECT_EQ(entry.second.uri, withoutSlash[entry.first].uri) << entry.first;
}

TEST_F(FolderCursorTest, EntryURIsEscapeWhatURIsReserve) {
  // In a URI a percent sign starts an escape and a number sign starts the fragment, so either one
  // left as it is would change what the URI names.
  tree.file(L"100% #1.txt", "x");
  P<CFileSystemFolderCursor> entries = cursor(String("100*"));
  ASSERT_TRUE(entries->next());
  P<IURI> entry = entries->getURI();
  // The name reads back in its plain form, while the full text must equal the URI made from the
  // Windows path.
  EXPECT_EQ("100% #1.txt", text(entry->getName()));
  EXPECT_EQ(uriOf(L"100% #1.txt", false), text(entry));
}

// The cursor builds its entries' URIs from the folder's parts; they must be, part by
// part, what resolving each name against the folder gives, also where the names or
// the folder's own path need escapes or lie beyond ASCII.
TEST_F(FolderCursorTest, EntryURIsAreWhatResolvingTheNamesGives) {
  // The names mix reserved characters, dots and letters beyond ASCII. "x%41y" holds what looks
  // like an escape and would turn into "xAy" if decoded once too often; "..x" and "a..b" contain
  // two dots but are not the parent folder.
  const wchar_t* const names[] = {
      L"100% #1.txt", L"a b;c,d@e&f=g+h$i", L"x%41y",   L"\u00e9t\u00e9.flac",
      kNonASCIIName,  L"no extension",      L".hidden", L"a.b.c",
      L"a..b",        L"[x]{y}^`",          L"..x",     L"\u4e2d.opus",
      L"it's (1)!~",
  };
  for (const wchar_t* folder : {L"plain", L"with space 50%", L"\u00fcber #2"}) {
    tree.folder(folder);
    for (const wchar_t* name : names) {
      tree.file(std::wstring(folder) + L"\\" + name, "x");
      // The folder twin of each name covers the URIs that end with a slash.
      tree.folder(std::wstring(folder) + L"\\" + name + L" dir");
    }
    P<IURI> folderURI = tree.folderURI(folder);
    const CURI base(*folderURI);
    P<CFileSystemFolderCursor> entries = make<CFileSystemFolderCursor>(folderURI.get());
    size_t listed = 0;
    while (entries->next()) {
      ++listed;
      const String name = entries->getName();
      SCOPED_TRACE(text(name));
      // A folder's name gets its slash before resolving, because the cursor's URI for a folder
      // ends with one.
      P<CURI> expected = make<CURI>(String(null), entries->isFolder() ? name.append("/") : name);
      expected->resolve(base);
      P<IURI> entry = entries->getURI();
      // Equal text alone would not show a part that was filled in wrongly, so the parts are
      // compared too, both raw and decoded.
      EXPECT_EQ(text(expected->toString()), text(entry->toString()));
      EXPECT_EQ(text(expected->getRawPath()), text(entry->getRawPath()));
      EXPECT_EQ(text(expected->getPath()), text(entry->getPath()));
      EXPECT_EQ(text(expected->getSchemeSpecificPart()), text(entry->getSchemeSpecificPart()));
      EXPECT_EQ(text(expected->getRawSchemeSpecificPart()),
                text(entry->getRawSchemeSpecificPart()));
      EXPECT_EQ(text(expected->getName()), text(entry->getName()));
      EXPECT_EQ(text(expected->getRawName()), text(entry->getRawName()));
      EXPECT_EQ(text(expected->getFileName()), text(entry->getFileName()));
      EXPECT_EQ(text(expected->getRawFileName()), text(entry->getRawFileName()));
      EXPECT_EQ(text(expected->getExtension()), text(entry->getExtension()));
      EXPECT_EQ(text(expected->getRawExtension()), text(entry->getRawExtension()));
      EXPECT_EQ(text(expected->getRawFolder()), text(entry->getRawFolder()));
      EXPECT_EQ(text(expected->getFolder()), text(entry->getFolder()));
    }
    // 13 names, each as a file and as a folder, make 26 entries. Without this count a listing that
    // yields nothing would pass.
    EXPECT_EQ(2 * sizeof names / sizeof names[0], listed);
  }
}

TEST_F(FolderCursorTest, ChildCursorsWalkDownAndRefuseFiles) {
  P<CFileSystemFolderCursor> entries = cursor(String("sub"));
  ASSERT_TRUE(entries->next());
  // The child does not take over the parent's pattern: inner.txt does not match "sub" and is still
  // listed.
  P<IFileObjectCursor> child = entries->getChildCursor();
  ASSERT_TRUE(child->next());
  EXPECT_EQ("inner.txt", text(child->getName()));
  EXPECT_EQ(uriOf(L"sub\\inner.txt", false), text(child->getURI()));
  EXPECT_EQ(5u, child->getSize());
  EXPECT_FALSE(child->next());

  // The cursor stands on a file here, so asking for a child must raise an error instead of giving
  // an empty cursor.
  P<CFileSystemFolderCursor> files = cursor(String("a.opus"));
  ASSERT_TRUE(files->next());
  try {
    files->getChildCursor();
    FAIL() << "a file gave a child cursor";
  } catch (const CError& error) {
    EXPECT_EQ("The file object is not a folder.", text(error.getDescription()));
    EXPECT_EQ("Error", text(error.getName()));
  }
}

TEST_F(FolderCursorTest, ChangesWriteTheEntryAndReadBack) {
  P<CFileSystemFolderCursor> entries = cursor(String("readonly.opus"));
  ASSERT_TRUE(entries->next());
  // The entry starts out read-only. Setting hidden replaces the pair of flags and does not add to
  // it, so read-only must be gone afterwards, both in what the cursor reports and on disk.
  entries->setAttributes(IFileObject::kAttributeHidden);
  EXPECT_EQ(IFileObject::kAttributeHidden, entries->getAttributes());
  DWORD word = tree.attributes(L"readonly.opus");
  EXPECT_TRUE(word & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(word & FILE_ATTRIBUTE_READONLY);

  entries->setCreationTime(kTimeB.microseconds);
  // This reads the value back from the cursor, not from the disk.
  EXPECT_EQ(kTimeB.microseconds, entries->getCreationTime());
}

TEST_F(FolderCursorTest, IconsAreAskedOncePerEntryAndForgottenOnMoving) {
  P<CFileSystemFolderCursor> entries = cursor(String("*.opus"));
  ASSERT_TRUE(entries->next());
  P<IURI> icon = entries->getIconURI(false);
  ASSERT_TRUE(icon);
  // Equal pointers show that the second call returned the object of the first one. The closed and
  // the open state are each checked this way.
  EXPECT_EQ(icon.get(), entries->getIconURI(false).get());
  P<IURI> open = entries->getIconURI(true);
  EXPECT_EQ(open.get(), entries->getIconURI(true).get());
  ASSERT_TRUE(entries->next());
  P<IURI> next = entries->getIconURI(false);
  ASSERT_TRUE(next);
  // icon still holds the first entry's URI, so its address cannot be used again for the new one,
  // and different pointers do mean a new object.
  EXPECT_NE(icon.get(), next.get());
}

TEST_F(FolderCursorTest, ReportsNoTypeTexts) {
  P<CFileSystemFolderCursor> entries = cursor(String("a.opus"));
  ASSERT_TRUE(entries->next());
  // The text must be null, not merely empty.
  EXPECT_TRUE(entries->getTypeDescription().isNull());
}

TEST_F(FolderCursorTest, SizesBeyondFourGigabytesKeepTheirHighWord) {
  // The size is 5368709243 bytes. With its high 32 bits lost it would read 1073741947, so the
  // comparison below catches a size taken from the low word alone.
  const uint64_t size = (5ull << 30) + 123;
  if (!tree.sparseFile(L"big.bin", size)) GTEST_SKIP() << "the file system refuses large files";
  P<CFileSystemFolderCursor> entries = cursor(String("big.bin"));
  ASSERT_TRUE(entries->next());
  EXPECT_EQ(size, entries->getSize());
}

}  // namespace

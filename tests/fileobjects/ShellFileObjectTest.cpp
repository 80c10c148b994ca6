/*
 * Checks the shell side of the file objects against a real folder on disk and the user's own
 * desktop. The fixture builds a new file tree for each test. Its entries are reached either
 * singly, through a parsed item ID list, or by cursors opened on file and shellid URIs. Tests then
 * compare URIs, kinds, sizes, times and attributes with what the tree is known to hold. The two
 * suites at the end need no disk: they feed hand-made item lists and attribute words to the
 * ordering and folder rules.
 */
#include <gtest/gtest.h>
#include <windows.h>
// clang-format off
#include <shlobj.h>
// clang-format on

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/fileobjects/FileObjectsTestSupport.h"
#include "vemo/CError.h"
#include "vemo/CReadOnlyError.h"
#include "vemo/CURI.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/win32/CDesktopFileObject.h"
#include "vemo/win32/CFileSystemFolderCursor.h"
#include "vemo/win32/CShellFileObject.h"
#include "vemo/win32/CShellFolder.h"
#include "vemo/win32/CShellFolderCursor.h"
#include "vemo/win32/ShellIdURI.h"

using namespace vemo;
using namespace vemo::win32;
using namespace fotest;

namespace {

// All 64 bits set is what getSize() gives for an object without a size, so that it differs from
// the 0 of an empty file.
const uint64_t kNoSize = ~0ull;

// The cast matters for the bytes of non-ASCII names: where char is signed they are negative, and
// tolower is undefined for negative values other than EOF.
std::string lower(std::string s) {
  for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

// Starts behind the entry the cursor stands on and leaves it at its end. After one earlier next(),
// the first entry is therefore missing from the result.
std::vector<std::string> urisOf(IFileObjectCursor& cursor) {
  std::vector<std::string> uris;
  while (cursor.next()) uris.push_back(text(cursor.getURI()));
  return uris;
}

// Tries both setters, each in its own try block. ADD_FAILURE does not end the function, so the
// creation time is checked even if the attributes could be set. An exception that is not a
// CReadOnlyError leaves the helper and fails the test.
void expectReadOnly(IFileObject& object, const std::string& objectText) {
  const std::string expected =
      "The object (" + objectText + ") is read-only and cannot be changed.";
  try {
    object.setAttributes(0);
    ADD_FAILURE() << "attributes were set";
  } catch (const CReadOnlyError& error) {
    EXPECT_EQ(expected, text(error.getDescription()));
  }
  try {
    object.setCreationTime(kTimeA.microseconds);
    ADD_FAILURE() << "the creation time was set";
  } catch (const CReadOnlyError& error) {
    EXPECT_EQ(expected, text(error.getDescription()));
  }
}

// The tests rely on exactly five entries at the top of the tree: four files from fillCommon() and
// the folder sub. The file inner.txt lies one level down, so it must not show up in a listing of
// the tree itself.
class ShellFileObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.fillCommon();
    tree.file(L"sub\\inner.txt", "inner");
  }

  // The shell object of an entry of the tree, made in the tree's own shell folder.
  P<CShellFileObject> item(const std::wstring& name) {
    // The name is parsed relative to the tree's folder, so the resulting list means something only
    // together with that folder. That is why both go into the object.
    P<CShellFolder> folder = make<CShellFolder>(*pathToItemIDList(String(tree.path().c_str())));
    P<CItemIDList> list = folder->parseDisplayName(nullptr, String(name.c_str()));
    return make<CShellFileObject>(folder, list.get());
  }

  TestTree tree;
};

TEST_F(ShellFileObjectTest, TheDesktopIsAnUnchangeableFolderWithoutSizeOrTimes) {
  P<CDesktopFileObject> desktop = make<CDesktopFileObject>();
  EXPECT_EQ(1, desktop->getKind());
  EXPECT_TRUE(desktop->isFolder());
  EXPECT_FALSE(desktop->isFile());
  EXPECT_TRUE(desktop->isContainer());
  EXPECT_FALSE(desktop->getName().isEmpty());
  EXPECT_EQ("shellid:/", text(desktop->getURI()));
  EXPECT_EQ(kNoSize, desktop->getSize());
  EXPECT_EQ(-1, desktop->getCreationTime());
  EXPECT_EQ(-1, desktop->getLastAccessTime());
  EXPECT_EQ(-1, desktop->getLastWriteTime());
  EXPECT_EQ(0, desktop->getAttributes());
  EXPECT_TRUE(desktop->getTypeDescription().isNull());
  EXPECT_TRUE(desktop->getIconURI(false));
  expectReadOnly(*desktop, "desktop");
}

TEST_F(ShellFileObjectTest, TheDesktopListsTheComputerFolderFirst) {
  P<IURI> computer = specialFolderShellIdURI(CSIDL_DRIVES);
  ASSERT_TRUE(computer);
  // Unlike the computer folder, the network folder may be absent. It is not asserted, and the loop
  // below is skipped when there is no URI for it.
  P<IURI> network = specialFolderShellIdURI(CSIDL_NETWORK);
  P<CShellFolderCursor> desktop = make<CShellFolderCursor>(make<CURI>(String("shellid:/")).get());
  // Before the first next() the cursor stands on no entry, which shows as kind -1.
  EXPECT_EQ(-1, desktop->getKind());
  ASSERT_TRUE(desktop->next());
  // Lower case on both sides, because a shellid URI carries hexadecimal digits that may differ in
  // case only.
  EXPECT_EQ(lower(text(computer)), lower(text(desktop->getURI())));
  // The computer folder has no path: a shellid folder URI, no size or times, no changes.
  EXPECT_EQ(1, desktop->getKind());
  EXPECT_TRUE(desktop->isContainer());
  EXPECT_TRUE(desktop->getURI()->isFolder());
  EXPECT_FALSE(desktop->getName().isEmpty());
  EXPECT_EQ(kNoSize, desktop->getSize());
  EXPECT_EQ(-1, desktop->getLastWriteTime());
  expectReadOnly(*desktop, text(desktop->getURI()));

  // The cursor already stands on the computer folder, so rest begins with the second entry of the
  // desktop.
  std::vector<std::string> rest = urisOf(*desktop);
  // Asked twice, since a cursor at its end must stay there and not start over.
  EXPECT_FALSE(desktop->next());
  EXPECT_FALSE(desktop->next());
  // Where the desktop shows the network folder, it comes right after the computer's.
  for (size_t i = 0; network && i < rest.size(); ++i)
    if (lower(rest[i]) == lower(text(network))) {
      // Index 0 of rest is the second entry of the whole listing, directly behind the computer
      // folder.
      EXPECT_EQ(0u, i) << "network folder position";
    }
  // Being brought to the front must not leave a second copy of the computer folder at its former
  // place.
  for (const std::string& uri : rest) EXPECT_NE(lower(text(computer)), lower(uri));
}

TEST_F(ShellFileObjectTest, AWalkFromTheDesktopReachesTheTreeAndListsIt) {
  const std::string target = lower(text(tree.folderURI()));
  P<IFileObjectCursor> level = make<CShellFolderCursor>(make<CURI>(String("shellid:/")).get());
  ASSERT_TRUE(level->next());  // the computer folder
  std::vector<std::string> chain;
  // Each round opens the children of the current entry and takes the one that leads towards the
  // tree, until the tree's own URI has been added to the chain.
  for (int depth = 0; chain.empty() || chain.back() != target; ++depth) {
    // Bounds the walk, so that a step which makes no progress ends in a failure and not in an
    // endless loop.
    ASSERT_LT(depth, 20) << "the walk does not end";
    P<IFileObjectCursor> children = level->getChildCursor();
    bool found = false;
    while (!found && children->next()) {
      std::string uri = lower(text(children->getURI()));
      found = children->isContainer() && uri.rfind("file:", 0) == 0 &&
              target.compare(0, uri.size(), uri) == 0;
      if (found) chain.push_back(uri);
    }
    ASSERT_TRUE(found) << "no step below " << (chain.empty() ? "the computer" : chain.back());
    // The inner loop stops without another next(), so children still stands on the entry found and
    // can be asked for that entry's children in the next round.
    level = children;
  }
  // The first step is a drive, the last the tree's folder.
  ASSERT_FALSE(chain.empty());
  EXPECT_EQ(lower(text(tree.folderURI())).substr(0, 11), chain.front());
  EXPECT_EQ(target, chain.back());

  P<IFileObjectCursor> listing = level->getChildCursor();
  // Keyed by URI, because the order in which the shell lists the entries is not part of what is
  // checked.
  std::map<std::string, std::pair<int, uint64_t>> seen;
  while (listing->next()) seen[text(listing->getURI())] = {listing->getKind(), listing->getSize()};
  // Kind and size of each entry. The 0 given for the folder sub is only a filler: the loop below
  // compares sizes for kind 0 alone.
  const std::map<std::string, std::pair<int, uint64_t>> expected = {
      {text(tree.uri(L"a.opus")), {0, 5}},        {text(tree.uri(L"hidden.txt")), {0, 2}},
      {text(tree.uri(L"readonly.opus")), {0, 3}}, {text(tree.uri(kNonASCIIName)), {0, 7}},
      {text(tree.folderURI(L"sub")), {1, 0}},
  };
  // With equal counts, finding each expected URI below also proves that no other URI was listed.
  ASSERT_EQ(expected.size(), seen.size());
  for (const auto& entry : expected) {
    SCOPED_TRACE(entry.first);
    ASSERT_EQ(1u, seen.count(entry.first));
    EXPECT_EQ(entry.second.first, seen[entry.first].first);
    if (entry.second.first == 0) {
      EXPECT_EQ(entry.second.second, seen[entry.first].second);
    }
  }
}

TEST_F(ShellFileObjectTest, AFolderListsTheSameURIsThroughTheShellAsOnDisk) {
  std::vector<std::string> disk = urisOf(*make<CFileSystemFolderCursor>(tree.folderURI().get()));
  std::set<std::string> expected(disk.begin(), disk.end());
  // Without this check, two empty listings would count as equal and the test would prove nothing.
  ASSERT_EQ(5u, expected.size());
  P<IURI> shellId = itemIDListToShellIdURI(*pathToItemIDList(String(tree.path().c_str())), true);
  struct Case {
    const char* what;
    P<IURI> folder;
  };
  // The same folder named in three ways. The second URI has the form of a file URI and must still
  // be listed as a folder.
  const Case cases[] = {
      {"folder URI", tree.folderURI()},
      {"folder URI without its slash", tree.uri()},
      {"shellid URI", shellId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> shell = urisOf(*make<CShellFolderCursor>(c.folder.get()));
    EXPECT_EQ(expected, std::set<std::string>(shell.begin(), shell.end()));
  }
}

TEST_F(ShellFileObjectTest, ItemsWithAPathHaveTheirFileURIAndTheShellsFlags) {
  struct Case {
    const wchar_t* name;
    P<IURI> uri;
    bool folder;
    int attributes;
  };
  const Case cases[] = {
      {L"a.opus", tree.uri(L"a.opus"), false, 0},
      {L"hidden.txt", tree.uri(L"hidden.txt"), false, IFileObject::kAttributeHidden},
      {L"readonly.opus", tree.uri(L"readonly.opus"), false, IFileObject::kAttributeReadOnly},
      {kNonASCIIName, tree.uri(kNonASCIIName), false, 0},
      // The path of a folder gets its separator, so its URI names a folder.
      {L"sub", tree.folderURI(L"sub"), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8(c.name));
    P<CShellFileObject> object = item(c.name);
    EXPECT_EQ(text(c.uri), text(object->getURI()));
    EXPECT_EQ(c.folder ? 1 : 0, object->getKind());
    EXPECT_EQ(!c.folder, object->isFile());
    EXPECT_EQ(c.folder, object->isFolder());
    EXPECT_EQ(c.folder, object->isContainer());
    EXPECT_EQ(c.folder, object->isFileSystemAncestor());
    EXPECT_EQ(c.attributes, object->getAttributes());
    EXPECT_FALSE(object->getName().isEmpty());
    EXPECT_FALSE(object->getTypeDescription().isNull());
    P<IURI> icon = object->getIconURI(false);
    ASSERT_TRUE(icon);
    // Compares addresses, not texts: the second request must hand back the very object made by the
    // first.
    EXPECT_EQ(icon.get(), object->getIconURI(false).get());
  }
}

TEST_F(ShellFileObjectTest, SizeAndTimesAreReadFromTheDiskOnTheFirstRequest) {
  P<CShellFileObject> object = item(L"a.opus");
  FILETIME a = fileTimeOf(kTimeA);
  FILETIME b = fileTimeOf(kTimeB);
  // The times change after the object was made but before it is first asked, so the values
  // expected next can only come from a read at the time of the request.
  tree.setTimes(L"a.opus", nullptr, &b, &a);
  EXPECT_EQ(kTimeA.microseconds, object->getLastWriteTime());
  EXPECT_EQ(kTimeB.microseconds, object->getLastAccessTime());
  EXPECT_EQ(5u, object->getSize());
  tree.setTimes(L"a.opus", nullptr, &a, &b);
  // The file now has kTimeB as its write time, yet the object still answers kTimeA: what the first
  // request read is kept.
  EXPECT_EQ(kTimeA.microseconds, object->getLastWriteTime());
}

TEST_F(ShellFileObjectTest, ChangesOnItemsWithAPathWriteTheFile) {
  P<CShellFileObject> object = item(L"a.opus");
  // The bit 0x100 is neither of the two attributes and has to be dropped: only hidden and
  // read-only come back.
  object->setAttributes(IFileObject::kAttributeHidden | IFileObject::kAttributeReadOnly | 0x100);
  EXPECT_EQ(IFileObject::kAttributeHidden | IFileObject::kAttributeReadOnly,
            object->getAttributes());
  DWORD word = tree.attributes(L"a.opus");
  EXPECT_TRUE(word & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(word & FILE_ATTRIBUTE_READONLY);
  object->setAttributes(0);
  EXPECT_EQ(0, object->getAttributes());
  EXPECT_FALSE(tree.attributes(L"a.opus") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));

  for (const wchar_t* name : {L"a.opus", L"sub"}) {
    SCOPED_TRACE(utf8(name));
    P<CShellFileObject> entry = item(name);
    // Makes the object read and keep its times first. The setter must then replace the kept value
    // too, or the getter would go on giving the old time.
    entry->getCreationTime();
    entry->setCreationTime(kTimeB.microseconds);
    EXPECT_EQ(kTimeB.microseconds, entry->getCreationTime());
  }
}

TEST_F(ShellFileObjectTest, CursorsRefuseWhatTheyCannotList) {
  EXPECT_THROW(make<CShellFolderCursor>(make<CURI>(String("http://example.com/")).get()),
               CURITypeNotSupportedError);
  // The shell's parser would take the wildcards for a pattern and list the folder sub.
  const wchar_t* const folders[] = {L"missing", L"missing\\deeper", L"su?", L"s*"};
  for (const wchar_t* folder : folders) {
    SCOPED_TRACE(utf8(folder));
    try {
      make<CShellFolderCursor>(tree.folderURI(folder).get());
      ADD_FAILURE() << "a cursor over a folder that does not exist";
    } catch (const CError& error) {
      const std::string description = text(error.getDescription());
      // A result of 0 from rfind with position 0 means that the description begins with the parse
      // error text; whatever follows it is left open.
      EXPECT_EQ(0u, description.rfind(CShellFolder::kParseFailedText, 0)) << description;
    }
  }
}

TEST_F(ShellFileObjectTest, AFileHasNoChildren) {
  P<CShellFolderCursor> listing = make<CShellFolderCursor>(tree.folderURI().get());
  // The body is empty because the condition does the work: it passes over folders and stops with
  // the cursor on the first file.
  while (listing->next() && listing->isFolder()) {
  }
  ASSERT_TRUE(listing->isFile());
  // Two outcomes are accepted: an empty cursor, or an error with exactly the text below.
  try {
    P<IFileObjectCursor> children = listing->getChildCursor();
    EXPECT_FALSE(children->next());
  } catch (const CError& error) {
    EXPECT_EQ("Error binding to shell folder.", text(error.getDescription()));
  }
}

// A one-item list whose data bytes are the given text.
P<CItemIDList> oneItem(const std::string& bytes) {
  // A SHITEMID begins with a two-byte size, low byte first, which counts itself. For "a" the block
  // is 3, 0, 'a'. Only the low byte is set here and the vector leaves the high one 0, so the text
  // may have at most 253 bytes.
  std::vector<BYTE> block(2 + bytes.size());
  block[0] = BYTE(block.size());
  std::copy(bytes.begin(), bytes.end(), block.begin() + 2);
  P<CItemIDList> list = make<CItemIDList>();
  list->append(reinterpret_cast<const SHITEMID*>(block.data()));
  return list;
}

// Turns the lists into shellid URIs, so that two sequences are compared by content and order.
std::vector<std::string> textsOf(const std::vector<P<CItemIDList>>& lists) {
  std::vector<std::string> texts;
  for (const P<CItemIDList>& list : lists)
    texts.push_back(text(itemIDListToShellIdURI(*list, true)));
  return texts;
}

// Items that match a first URI move to the front in the order of those URIs, not in the order they
// were found; the others keep their sequence. So a, network, b, computer, c becomes computer,
// network, a, b, c. The network URI is put into upper case as a whole, which is why its scheme has
// to be turned back afterwards.
TEST(ShellFolderCursorOrderTest, TheFirstURIsItemsComeFirstInTheirOwnOrder) {
  P<CItemIDList> computer = oneItem("computer");
  P<CItemIDList> network = oneItem("network");
  P<CItemIDList> a = oneItem("a"), b = oneItem("b"), c = oneItem("c");
  P<IURI> computerURI = itemIDListToShellIdURI(*computer, true);
  // The same bytes in upper-case hexadecimal still match.
  P<IURI> networkURI = make<CURI>(itemIDListToShellIdURI(*network, true)
                                      ->toString()
                                      .toUpperCase()
                                      .replace("SHELLID", "shellid"));
  struct Case {
    const char* what;
    std::vector<P<CItemIDList>> items;
    std::vector<P<IURI>> first;
    std::vector<P<CItemIDList>> expected;
  };
  const Case cases[] = {
      {"both found late",
       {a, network, b, computer, c},
       {computerURI, networkURI},
       {computer, network, a, b, c}},
      {"only the second found", {a, network, b}, {computerURI, networkURI}, {network, a, b}},
      {"none found", {c, b, a}, {computerURI, networkURI}, {c, b, a}},
      {"a missing first URI matches nothing",
       {a, network, computer},
       {computerURI, P<IURI>()},
       {computer, a, network}},
      {"no items", {}, {computerURI, networkURI}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(textsOf(c.expected), textsOf(CShellFolderCursor::inDeliveryOrder(c.items, c.first)));
  }
}

// The folder bit alone decides for a folder, with or without file system bits, but the browsable
// bit overrules it: SFGAO_FOLDER gives true, SFGAO_FOLDER | SFGAO_BROWSABLE gives false.
TEST(ShellFileObjectKindTest, OnlyAFolderThatIsNotBrowsableCountsAsAFolder) {
  struct Case {
    const char* what;
    SFGAOF word;
    bool folder;
  };
  const Case cases[] = {
      {"plain folder", SFGAO_FOLDER, true},
      {"folder of the file system", SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR, true},
      {"browsable folder", SFGAO_FOLDER | SFGAO_BROWSABLE, false},
      {"browsable item", SFGAO_BROWSABLE, false},
      {"file", SFGAO_FILESYSTEM, false},
      {"nothing", 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.folder, CShellFileObject::isFolderWord(c.word)) << c.what;
}

}  // namespace

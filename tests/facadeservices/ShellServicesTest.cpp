/*
 * Checks the shell namespace services of the system object against the running Windows shell: DLL
 * versions, item-id lists, folder binding, paths and URIs of items, shortcuts, special folders and
 * the Recycle Bin. Raw lists that the system hands out belong to the caller, so the tests put them
 * under AllocatedList, and interface pointers under ComPtr. Where the real answer depends on the
 * machine, a test supplies its own input: preset version caches, made-up item bytes, or a
 * describing function that answers from the global record given. That record is shared state and
 * has to be reset before a new question.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FacadeServicesTestSupport.h"
#include "FacadeTestSystem.h"
#include "tests/support/TempFolder.h"
#include "vemo/CURI.h"
#include "vemo/win32/ComPtr.h"

namespace facadetest {
namespace {

using vemo::win32::CItemIDList;
using vemo::win32::ComPtr;
using vemo::win32::ShellDllVersions;

// In the shell's parsing syntax a leading "::" and a class id in braces name a namespace object by
// its class instead of by a path.
const wchar_t kRecycleBinParseName[] = L"::{645FF040-5081-101B-9F08-00AA002F954E}";
const wchar_t kControlPanelParseName[] = L"::{21EC2020-3AEA-1069-A2DD-08002B30309D}";

// Frees an item-id list of the shell allocator when the test leaves.
struct AllocatedList {
  // Takes over the list. Null is allowed, since the destructor then frees nothing, so a failed
  // call can be wrapped before it is checked.
  explicit AllocatedList(ITEMIDLIST* l) : list(l) {}
  ~AllocatedList() {
    if (list) vemo::win32::freeItemIDList(list);
  }
  ITEMIDLIST* list;
};

class ShellServicesTest : public ::testing::Test {
 protected:
  P<CFacadeTestSystem> system = make<CFacadeTestSystem>();
  ComScope com;
};

// A version packs the major number into the upper 16 bits and the minor into the lower ones, so
// 0x40000 reads as 4.0. Zero is the answer for unknown.
TEST_F(ShellServicesTest, DllVersionsAreReadOrUnknown) {
  // Windows' own shell DLL tells its version; a DLL without DllGetVersion and one that
  // does not load tell none.
  EXPECT_GE(system->getDllVersion(String("shell32.dll")), 0x40000u);
  EXPECT_EQ(system->getDllVersion(String("kernel32.dll")), 0u);
  EXPECT_EQ(system->getDllVersion(String("no-such-library-here.dll")), 0u);
}

// The cached question differs from the plain one: for the same kernel32.dll getDllVersion answers
// 0, while getCachedDllVersion turns the missing version into 4.0 and stores that, so the cache
// leaves the not-asked state.
TEST_F(ShellServicesTest, ADllWithoutVersionCountsAsFourZero) {
  std::atomic<uint32_t> cache{ShellDllVersions::kNotAsked};
  EXPECT_EQ(vemo::win32::getCachedDllVersion(cache, "kernel32.dll"), 0x40000u);
  EXPECT_EQ(cache.load(), 0x40000u);
  struct Case {
    int major;
    int minor;
    bool atLeast;
  };
  // The wanted version is packed the same way and compared as one number: {3, 99} gives 0x30063,
  // which 0x40000 reaches, while {4, 1} gives 0x40001, which it does not.
  const Case cases[] = {
      {4, 0, true},
      {3, 99, true},
      {4, 1, false},
      {6, 0, false},
      {0, 0, true},
      // The minor is not masked: its upper bits reach into the major part (3 | 4 = 7).
      {3, 0x40000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vemo::win32::isDllVersionAtLeast(0x40000u, c.major, c.minor), c.atLeast)
        << c.major << "." << c.minor;
  }
}

TEST_F(ShellServicesTest, CachedVersionsAreAskedOnce) {
  // Values set beforehand make the answers independent of the DLLs installed here: a getter
  // returns what the cache holds unless it is still marked as not asked. 0x50001 stands for 5.1,
  // hence true for (5, 1) and false for (5, 2).
  system->dllVersions.comctl32 = 0x60000;
  system->dllVersions.shlwapi = 0x50001;
  EXPECT_EQ(system->getComctl32Version(), 0x60000u);
  EXPECT_TRUE(system->isComctl32VersionAtLeast(6, 0));
  EXPECT_FALSE(system->isComctl32VersionAtLeast(6, 1));
  EXPECT_TRUE(system->isShlwapiVersionAtLeast(5, 1));
  EXPECT_FALSE(system->isShlwapiVersionAtLeast(5, 2));
  // Not asked yet: learnt from the DLL and kept.
  const uint32_t shell32 = system->getShell32Version();
  EXPECT_NE(shell32, 0u);
  EXPECT_EQ(system->dllVersions.shell32.load(), shell32);
}

// Splitting makes new lists and leaves the given one as it was, which is why the same list can be
// split a second time in the loop.
TEST_F(ShellServicesTest, SplitGivesParentAndLastItem) {
  struct Case {
    const char* what;
    std::vector<std::string> items;
    std::vector<std::string> parent;
    std::vector<std::string> last;
  };
  const Case cases[] = {
      {"empty list", {}, {}, {}},
      {"one item", {"abc"}, {}, {"abc"}},
      {"three items", {"a", "bcd", "ef"}, {"a", "bcd"}, {"ef"}},
  };
  for (const Case& c : cases) {
    CItemIDList list = makeItemIDList(c.items);
    ITEMIDLIST* last = nullptr;
    AllocatedList parent(system->splitItemIDList(const_cast<ITEMIDLIST*>(list.getList()), &last));
    // Both results are held before the first ASSERT, because a failing ASSERT returns from the
    // test at once and would otherwise leak them.
    AllocatedList lastHeld(last);
    // An empty part is a list without items, not null: the empty list expects that for both parts,
    // and the list of one item for its parent.
    ASSERT_NE(parent.list, nullptr) << c.what;
    ASSERT_NE(last, nullptr) << c.what;
    EXPECT_EQ(itemsOf(parent.list), c.parent) << c.what;
    EXPECT_EQ(itemsOf(last), c.last) << c.what;
    // Without a place for the last item only the parent is made.
    AllocatedList alone(system->splitItemIDList(const_cast<ITEMIDLIST*>(list.getList()), nullptr));
    EXPECT_EQ(itemsOf(alone.list), c.parent) << c.what;
  }
}

TEST_F(ShellServicesTest, CopyHoldsTheSameItems) {
  // The second item starts with a zero byte and is built with an explicit length, so a copy that
  // treated item data as text would lose it. Items have to be copied by their stored size.
  CItemIDList list = makeItemIDList({"first", std::string("\0\1\2", 3), "x"});
  AllocatedList copy(system->copyItemIDList(const_cast<ITEMIDLIST*>(list.getList())));
  ASSERT_NE(copy.list, nullptr);
  EXPECT_NE(copy.list, list.getList());
  EXPECT_EQ(itemsOf(copy.list), itemsOf(list.getList()));
  EXPECT_EQ(CItemIDList::byteSize(copy.list), CItemIDList::byteSize(list.getList()));
}

TEST_F(ShellServicesTest, AllocatedBlocksComeFromTheShellAllocator) {
  void* block = system->allocItemIDList(64);
  ASSERT_NE(block, nullptr);
  // SHGetMalloc gives the shell's allocator, whose GetSize can answer for its own blocks. The size
  // may be rounded up, so 64 is a lower bound.
  ComPtr<IMalloc> allocator;
  ASSERT_TRUE(SUCCEEDED(SHGetMalloc(allocator.out())));
  EXPECT_GE(allocator->GetSize(block), SIZE_T(64));
  EXPECT_GE(system->freeItemIDList(static_cast<ITEMIDLIST*>(block)), 0);
}

// A list without items names the root of the shell namespace, which is the desktop. Binding it
// must therefore work as a case of its own, as there is no item to bind to.
TEST_F(ShellServicesTest, TheEmptyListBindsToTheDesktop) {
  CItemIDList empty = makeItemIDList({});
  // The untyped result is cast to the interface that the IID asks for; the two have to be changed
  // together.
  ComPtr<IShellFolder> folder(static_cast<IShellFolder*>(
      system->bindToFolder(const_cast<ITEMIDLIST*>(empty.getList()), IID_IShellFolder)));
  ASSERT_TRUE(folder);
  ComPtr<IShellFolder> desktop(system->getDesktopShellFolder());
  ASSERT_TRUE(desktop);
  // The same object: both answer the same identity.
  ComPtr<IUnknown> a;
  ComPtr<IUnknown> b;
  // COM promises a stable pointer per object only for IUnknown. Two IShellFolder pointers to one
  // object may differ, so comparing folder with desktop directly would prove nothing.
  ASSERT_TRUE(SUCCEEDED(folder->QueryInterface(IID_IUnknown, a.outVoid())));
  ASSERT_TRUE(SUCCEEDED(desktop->QueryInterface(IID_IUnknown, b.outVoid())));
  EXPECT_EQ(a.get(), b.get());
}

TEST_F(ShellServicesTest, ParentFolderAndChildOfAFile) {
  testsupport::TempFolder temp;
  temp.write("item.txt", "x");
  CItemIDList list = parseDisplayName(temp.path("item.txt").wstring());
  ASSERT_FALSE(list.isNull());
  ITEMIDLIST* child = nullptr;
  ComPtr<IShellFolder> parent(static_cast<IShellFolder*>(system->bindToParentFolder(
      const_cast<ITEMIDLIST*>(list.getList()), IID_IShellFolder, &child)));
  // The child is a list of its own that the caller frees, unlike the pointer into the given list
  // that SHBindToParent hands out.
  AllocatedList childHeld(child);
  ASSERT_TRUE(parent);
  ASSERT_NE(child, nullptr);
  // A STRRET can carry its text in several forms, one of them an offset into the item itself.
  // StrRetToStrW needs the child for that and returns a string from the COM task allocator, hence
  // CoTaskMemFree below.
  STRRET name = {};
  ASSERT_TRUE(SUCCEEDED(parent->GetDisplayNameOf(child, SHGDN_INFOLDER | SHGDN_FORPARSING, &name)));
  wchar_t* textOut = nullptr;
  ASSERT_TRUE(SUCCEEDED(StrRetToStrW(&name, child, &textOut)));
  EXPECT_EQ(std::wstring(textOut), L"item.txt");
  CoTaskMemFree(textOut);
}

TEST_F(ShellServicesTest, PathsOfItems) {
  testsupport::TempFolder temp;
  temp.write("file.dat", "x");
  std::filesystem::create_directory(temp.path("sub"));
  CItemIDList folder = parseDisplayName(temp.path("sub").wstring());
  CItemIDList file = parseDisplayName(temp.path("file.dat").wstring());
  // This name may fail to parse on some systems. The list is then null and the checks on it are
  // left out, while the folder and the file are required.
  CItemIDList controlPanel = parseDisplayName(kControlPanelParseName);
  ASSERT_FALSE(folder.isNull());
  ASSERT_FALSE(file.isNull());

  // The last argument decides whether a shortcut is followed to its target; false asks for the
  // item itself.
  auto path = [&](const CItemIDList& list) {
    return system->getPathFromItemIDList(const_cast<ITEMIDLIST*>(list.getList()), false);
  };
  // A folder's path gets a closing backslash and a file's does not, so the text alone tells them
  // apart.
  EXPECT_EQ(wide(path(folder)), temp.path("sub").wstring() + L"\\");
  EXPECT_EQ(wide(path(file)), temp.path("file.dat").wstring());
  if (!controlPanel.isNull()) {
    // A virtual item has no place in the file system: its path is the null string and its URI is a
    // null pointer, without an exception.
    EXPECT_TRUE(path(controlPanel).isNull());
    EXPECT_EQ(system->getURIFromItemIDList(const_cast<ITEMIDLIST*>(controlPanel.getList()), false),
              nullptr);
  }
  P<IURI> uri = system->getURIFromItemIDList(const_cast<ITEMIDLIST*>(folder.getList()), false);
  ASSERT_TRUE(uri);
  EXPECT_TRUE(uri->isScheme(String("file")));
  EXPECT_TRUE(uri->isFolder()) << text(uri);
}

// A shortcut file made through the shell's own link object.
bool writeShortcut(const std::wstring& link, const std::wstring& target) {
  // CoCreateInstance needs COM to be initialised on the calling thread. The first step that fails
  // ends the function with false, and the ComPtr objects release what was obtained until then.
  ComPtr<IShellLinkW> shellLink;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              shellLink.outVoid())))
    return false;
  if (FAILED(shellLink->SetPath(target.c_str()))) return false;
  // Path and file belong to two interfaces of one object: the target set through IShellLinkW is
  // what IPersistFile writes out.
  ComPtr<IPersistFile> file;
  if (FAILED(shellLink->QueryInterface(IID_IPersistFile, file.outVoid()))) return false;
  return SUCCEEDED(file->Save(link.c_str(), TRUE));
}

TEST_F(ShellServicesTest, ShortcutsLeadToTheirTarget) {
  testsupport::TempFolder temp;
  temp.write("target.txt", "content");
  const std::wstring linkPath = temp.path("target.lnk").wstring();
  ASSERT_TRUE(writeShortcut(linkPath, temp.path("target.txt").wstring()));
  CItemIDList link = parseDisplayName(linkPath);
  CItemIDList plain = parseDisplayName(temp.path("target.txt").wstring());
  ASSERT_FALSE(link.isNull());
  ASSERT_FALSE(plain.isNull());
  ITEMIDLIST* linkList = const_cast<ITEMIDLIST*>(link.getList());
  ITEMIDLIST* plainList = const_cast<ITEMIDLIST*>(plain.getList());

  // The target comes back as a new list for the caller to free, and its path must be that of the
  // text file, not of the link.
  AllocatedList target(system->getShortcutTarget(linkList, false));
  ASSERT_NE(target.list, nullptr);
  EXPECT_EQ(wide(system->getPathFromItemIDList(target.list, false)),
            temp.path("target.txt").wstring());
  // The same link list gives two paths: with true that of target.txt, with false that of
  // target.lnk itself.
  EXPECT_EQ(wide(system->getPathFromItemIDList(linkList, true)), temp.path("target.txt").wstring());
  EXPECT_EQ(wide(system->getPathFromItemIDList(linkList, false)), linkPath);

  // An item that is no shortcut: nothing, or a copy of itself when asked.
  EXPECT_EQ(system->getShortcutTarget(plainList, false), nullptr);
  AllocatedList copy(system->getShortcutTarget(plainList, true));
  ASSERT_NE(copy.list, nullptr);
  EXPECT_EQ(itemsOf(copy.list), itemsOf(plainList));
  // Following is harmless for an item that is no shortcut: it yields the item's own path, so a
  // caller need not find out first what the item is.
  EXPECT_EQ(wide(system->getPathFromItemIDList(plainList, true)),
            temp.path("target.txt").wstring());
}

TEST_F(ShellServicesTest, SpecialFolderURIs) {
  // This folder is virtual and has no path on disk, so its URI uses the shellid scheme, whereas
  // the documents folder below is a real directory with a file URI.
  P<IURI> computer = system->getShellFolderURI(CSIDL_DRIVES);
  ASSERT_TRUE(computer);
  EXPECT_TRUE(computer->isScheme(String("shellid"))) << text(computer);
  EXPECT_TRUE(computer->isFolder()) << text(computer);
  P<IURI> documents = system->getShellFolderURI(CSIDL_PERSONAL);
  ASSERT_TRUE(documents);
  EXPECT_TRUE(documents->isScheme(String("file"))) << text(documents);
  EXPECT_TRUE(documents->isFolder()) << text(documents);
  EXPECT_TRUE(system->folderExists(documents)) << text(documents);
  // An id the shell does not know.
  EXPECT_EQ(system->getShellFolderURI(0x7FFF), nullptr);
}

// The question answers false without throwing for an existing folder, an item that does not exist,
// a URI of another scheme and a null URI.
TEST_F(ShellServicesTest, OrdinaryItemsAreNotTheRecycleBin) {
  testsupport::TempFolder temp;
  EXPECT_FALSE(system->isRecycleBin(temp.uri("")));
  EXPECT_FALSE(system->isRecycleBin(temp.uri("no such item")));
  EXPECT_FALSE(system->isRecycleBin(make<CURI>(String("http://example.com/bin/"))));
  EXPECT_FALSE(system->isRecycleBin(nullptr));
}

TEST_F(ShellServicesTest, TheRecycleBinIsRecognised) {
  SHDESCRIPTIONID description = {};
  // The shell is asked directly first, so that a system that cannot describe items is told apart
  // from a wrong answer of isRecycleBin. E_INVALIDARG skips the test; another failure makes it
  // fail.
  const HRESULT asked =
      vemo::win32::getShellItemDescription(String(kRecycleBinParseName), description);
  if (asked == E_INVALIDARG) {
    GTEST_SKIP() << "the shell answers E_INVALIDARG to SHGetDataFromIDListW with "
                    "SHGDFIL_DESCRIPTIONID, so no item can be told to be the Recycle Bin";
  }
  ASSERT_TRUE(SUCCEEDED(asked)) << std::hex << asked;
  EXPECT_TRUE(system->isRecycleBin(make<CURI>(String(vemo::null), String(kRecycleBinParseName))));
}

// The shell's description of an item, as a test gives it: the class it answers with, or
// a failure; it records what it was asked.
struct GivenDescription {
  HRESULT result = S_OK;
  CLSID clsid = CLSID_NULL;
  bool asked = false;
  std::vector<BYTE> child;
  // Neither -1 is a value the test expects, so a question that was never put cannot pass the
  // checks on format and size.
  int format = -1;
  int size = -1;
};
// Global because the describing function is passed as a plain function pointer and has no
// parameter for a context.
GivenDescription given;

HRESULT WINAPI describeAsGiven(IShellFolder* folder, LPCITEMIDLIST child, int format, void* data,
                               int size) {
  // Set only for a real folder, so a true value shows both that the call came and that binding to
  // the parent worked.
  given.asked = folder != nullptr;
  // The size cb counts its own two bytes, so this keeps one whole item without the terminator
  // after it. For the items made here cb is 6 and all six bytes are kept.
  given.child.assign(reinterpret_cast<const BYTE*>(child),
                     reinterpret_cast<const BYTE*>(child) + child->mkid.cb);
  given.format = format;
  given.size = size;
  // Filled also on failure: the answer must not count then.
  static_cast<SHDESCRIPTIONID*>(data)->clsid = given.clsid;
  return given.result;
}

// An item of a few bytes of its own; the shell binds to its parent without reading it.
std::vector<BYTE> itemBytes(BYTE tag) { return {6, 0, 0x77, tag, 0x55, 0x66}; }

// Under Wine the shell describes no item, so the real question always fails; the
// comparison is checked with descriptions the test gives for lists it makes.
TEST_F(ShellServicesTest, TheRecycleBinIsToldByTheClassOfTheItemsDescription) {
  testsupport::TempFolder temp;
  LPITEMIDLIST parsed = nullptr;
  ASSERT_TRUE(
      SUCCEEDED(SHParseDisplayName(temp.path("").wstring().c_str(), nullptr, &parsed, 0, nullptr)));
  CItemIDList deep(parsed, false);
  const std::vector<BYTE> child = itemBytes(2);
  // The leading items name a folder that exists, so it can be bound to; the appended item exists
  // nowhere and counts only by its bytes.
  deep.append(reinterpret_cast<const SHITEMID*>(child.data()));
  const std::vector<BYTE> top = itemBytes(1);
  // With a single item the parent is the empty list, which means the desktop.
  CItemIDList onDesktop;
  onDesktop.append(reinterpret_cast<const SHITEMID*>(top.data()));
  CLSID computer;
  CLSIDFromString(L"{20D04FE0-3AEA-1069-A2D8-08002B30309D}", &computer);

  struct Case {
    const char* what;
    const CItemIDList* list;
    HRESULT result;
    CLSID clsid;
    bool recycleBin;
    std::vector<BYTE> child;
  };
  // Each class is paired with a result so that one condition decides. The failed description
  // carries the right class id, so only its HRESULT can turn it down, and the deep list shows that
  // the last item is asked about and not the first.
  const Case cases[] = {
      {"described as the Recycle Bin", &onDesktop, S_OK, vemo::win32::kRecycleBinClassId, true,
       top},
      {"deeper down, the last item asked about", &deep, S_OK, vemo::win32::kRecycleBinClassId, true,
       child},
      {"described as another class", &onDesktop, S_OK, computer, false, top},
      {"no class at all", &deep, S_OK, CLSID_NULL, false, child},
      {"a description that failed", &onDesktop, E_INVALIDARG, vemo::win32::kRecycleBinClassId,
       false, top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this reset the asked flag and the child bytes of the case before could satisfy the
    // checks of this one.
    given = GivenDescription();
    given.result = c.result;
    given.clsid = c.clsid;
    EXPECT_EQ(vemo::win32::isRecycleBinItem(c.list->getList(), &describeAsGiven), c.recycleBin);
    EXPECT_TRUE(given.asked);
    EXPECT_EQ(given.child, c.child);
    EXPECT_EQ(given.format, SHGDFIL_DESCRIPTIONID);
    EXPECT_EQ(given.size, static_cast<int>(sizeof(SHDESCRIPTIONID)));
  }
  given = GivenDescription();
  EXPECT_FALSE(vemo::win32::isRecycleBinItem(nullptr, &describeAsGiven));
  EXPECT_FALSE(given.asked) << "no list, no question";
}

// The facts are platform, major and minor, where platform 1 is the Windows 9x line and 2 is NT.
// The predicates take them as an argument, so versions other than the running one can be tested.
TEST_F(ShellServicesTest, WindowsVersionTests) {
  using vemo::OSVersionFacts;
  const OSVersionFacts win98 = {1, 4, 10};
  const OSVersionFacts winMe = {1, 4, 90};
  const OSVersionFacts win2000 = {2, 5, 0};
  const OSVersionFacts xp = {2, 5, 1};
  const OSVersionFacts server2003 = {2, 5, 2};
  const OSVersionFacts vista = {2, 6, 0};
  const OSVersionFacts win7 = {2, 6, 1};
  const OSVersionFacts win8 = {2, 6, 2};
  struct Case {
    const char* what;
    bool (*test)(const OSVersionFacts&);
    std::vector<OSVersionFacts> yes;
    std::vector<OSVersionFacts> no;
  };
  // The refused facts hit one condition at a time: {2, 4, 90} has the numbers of Me on the NT
  // platform, and {1, 5, 1} those of XP on the 9x one. {2, 10, 0} must pass as 7 or later although
  // its minor is below 1, because the major number is compared first.
  const Case cases[] = {
      {"98 or NT5",
       vemo::win32::isWin98OrNT5,
       {win98, winMe, win2000, win8},
       {{1, 4, 0}, {2, 4, 0}}},
      {"Me or NT5", vemo::win32::isWinMeOrNT5, {winMe, win2000}, {win98, {2, 4, 90}}},
      {"2000 or later", vemo::win32::isWindows2000OrLater, {win2000, vista}, {winMe, {2, 4, 0}}},
      {"XP family", vemo::win32::isWindowsXPFamily, {xp, server2003}, {win2000, vista, {1, 5, 1}}},
      {"XP or later", vemo::win32::isWindowsXPOrLater, {xp, win7}, {win2000, winMe}},
      {"Vista or later", vemo::win32::isWindowsVistaOrLater, {vista, win8}, {server2003}},
      {"7 or later", vemo::win32::isWindows7OrLater, {win7, {2, 10, 0}}, {vista}},
      {"8 or later", vemo::win32::isWindows8OrLater, {win8, {2, 10, 0}}, {win7, {1, 6, 2}}},
  };
  for (const Case& c : cases) {
    for (const OSVersionFacts& f : c.yes)
      EXPECT_TRUE(c.test(f)) << c.what << " " << f.platformId << ":" << f.major << "." << f.minor;
    for (const OSVersionFacts& f : c.no)
      EXPECT_FALSE(c.test(f)) << c.what << " " << f.platformId << ":" << f.major << "." << f.minor;
  }
  // The running system is NT 5.0 or later.
  EXPECT_TRUE(system->isWindowsNT());
  EXPECT_TRUE(system->isWindows2000OrLater());
  EXPECT_TRUE(system->isWin98OrNT5());
}

}  // namespace
}  // namespace facadetest

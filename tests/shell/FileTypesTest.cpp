/*
 * Checks how file types are built from registered extensions, from the shell and from a file's own
 * path. Tests register throwaway extensions, then ask a CFileTypesManager for them by enumeration
 * through a callback, by extension or by URI. Where groups matter, a fixed perceived-type lookup
 * is passed in, so that the result does not depend on what the shell answers. The registrations
 * must exist before the manager first reads the list, since a completed load is kept and offered
 * again.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/RegisteredFileTypes.h"
// clang-format off
#include <shellapi.h>
#include <shlwapi.h>
// clang-format on

#include <algorithm>
#include <string>
#include <vector>

#include "vemo/CURI.h"
#include "vemo/Cast.h"
#include "vemo/IPathes.h"
#include "vemo/IString.h"
#include "vemo/win32/CFileType.h"
#include "vemo/win32/CFileTypesManager.h"
#include "vemo/win32/CWin32IconHandleURI.h"

using namespace vemo;
using namespace vemo::win32;

namespace {

// The test's own file types, removed after each test.
class RegisteredTestTypes {
 public:
  // The three icon locations cover a path in double quotes with an index, one in single quotes
  // without an index, and a bare module name with an index. The tests below rely on these exact
  // values.
  RegisteredTestTypes() {
    types.add(L".zebtesta", L"zebtest.filea", L"Zeb Test A File", L"\"C:\\zeb\\icons.dll\",-102",
              L"\"C:\\zeb\\viewer.exe\" \"%1\"");
    types.add(L".zebtestb", L"zebtest.fileb", L"Zeb Test B File", L"'C:\\zeb\\b.ico'");
    types.add(L".zebtestc", L"zebtest.filec", L"Zeb Test C File", L"shell32.dll,-2");
  }

 private:
  testsupport::RegisteredFileTypes types;
};

// Records what an enumeration offers and stops after a given number of calls.
class RecordingCallback : public IFileTypeEnumCallback {
 public:
  // A negative count never stops. With 3, the first two calls return true and the third returns
  // false, so exactly three types are recorded.
  explicit RecordingCallback(int stopAfter = -1) : m_stopAfter(stopAfter) {}
  bool onFileType(IFileType* type, intptr_t userValue) override {
    offered.push_back(type);
    userValues.push_back(userValue);
    return m_stopAfter < 0 || int(offered.size()) < m_stopAfter;
  }
  // These pointers hold no reference, so the tests read them only while the manager that offered
  // them is alive.
  std::vector<IFileType*> offered;
  std::vector<intptr_t> userValues;

 private:
  int m_stopAfter;
};

std::string utf8(const String& text) {
  return text.isNull() ? "(null)" : static_cast<const char*>(String::toUTF8Z(text).getData());
}

// An item that is no string gives "(no item)", while a string item with a null text gives
// "(null)"; the folder test depends on that difference.
std::vector<std::string> extensionsOf(IFileType* type) {
  std::vector<std::string> result;
  P<IEnum> e = type->getExtensions();
  while (e->hasNext()) {
    P<IBase> item;
    e->next(item);
    IString* text = cast<IString>(item.get());
    result.push_back(text ? utf8(String(text)) : "(no item)");
  }
  return result;
}

// Perceived types given by the test: the two first test types are text, the third an image.
bool givenPerceivedTypes(const String& extension, int* perceived) {
  if (extension.equalsIgnoreCase(".zebtesta") || extension.equalsIgnoreCase(".zebtestb")) {
    *perceived = 1;
    return true;
  }
  if (extension.equalsIgnoreCase(".zebtestc")) {
    *perceived = 2;
    return true;
  }
  // Other extensions on the machine get no perceived type, so the groups hold the test's
  // extensions alone and can be compared exactly.
  return false;
}

// The result is null if the object does not offer the interface.
IWin32FileType* win32Type(IFileType* type) { return cast<IWin32FileType>(type); }

}  // namespace

TEST(FileTypesTest, EnumerationListsExtensionsThenTheFilledGroups) {
  RegisteredTestTypes registered;
  P<CFileTypesManager> manager = make<CFileTypesManager>(&givenPerceivedTypes);
  RecordingCallback first;
  EXPECT_TRUE(manager->enumerateFileTypes(&first, 77));
  // Three registered types and two groups are the least that can appear. The assertion also
  // protects the count - 2 index below.
  ASSERT_GE(first.offered.size(), 5u);
  EXPECT_EQ(77, first.userValues.back());

  // Groups come last, Image before Text; the empty groups are dropped.
  size_t count = first.offered.size();
  IWin32FileType* image = win32Type(first.offered[count - 2]);
  IWin32FileType* text = win32Type(first.offered[count - 1]);
  ASSERT_TRUE(image && text);
  EXPECT_TRUE(image->isGroup());
  EXPECT_TRUE(text->isGroup());
  EXPECT_EQ(2, image->getPerceivedType());
  EXPECT_EQ(1, text->getPerceivedType());
  EXPECT_EQ("Image Files", utf8(image->getDescription()));
  EXPECT_EQ("Text Files", utf8(text->getDescription()));
  EXPECT_EQ((std::vector<std::string>{".zebtestc"}), extensionsOf(image));
  EXPECT_EQ((std::vector<std::string>{".zebtesta", ".zebtestb"}), extensionsOf(text));

  // Every type before the groups is one extension key, members of groups included.
  bool sawMember = false;
  // Adding 2 on the left keeps the unsigned arithmetic from wrapping; the last two entries are the
  // groups already checked.
  for (size_t i = 0; i + 2 < count; ++i) {
    EXPECT_FALSE(win32Type(first.offered[i])->isGroup());
    EXPECT_EQ(1u, extensionsOf(first.offered[i]).size());
    if (extensionsOf(first.offered[i])[0] == ".zebtesta") {
      sawMember = true;
      EXPECT_EQ(1, win32Type(first.offered[i])->getPerceivedType());
    }
  }
  EXPECT_TRUE(sawMember);

  // Loaded once: the same objects again, in the same order.
  RecordingCallback second;
  EXPECT_TRUE(manager->enumerateFileTypes(&second, 0));
  // This compares pointers, so types that were built anew with equal content would fail.
  EXPECT_EQ(first.offered, second.offered);
  EXPECT_TRUE(manager->enumerateFileTypes(nullptr, 0));
}

// Another program may add an extension key while the list is read. One added before the
// key just read shifts the others by one, so that the next index gives that key again:
// each extension is still offered once.
TEST(FileTypesTest, AnExtensionAddedWhileTheListIsReadLeavesNoTypeTwice) {
  RegisteredTestTypes registered;
  testsupport::RegisteredFileTypes added;
  struct AddingCallback : IFileTypeEnumCallback {
    testsupport::RegisteredFileTypes* added;
    std::vector<std::string> extensions;
    bool onFileType(IFileType* type, intptr_t) override {
      // A group lists its members' extensions again, which would look like duplicates here.
      if (win32Type(type)->isGroup()) return true;
      const std::vector<std::string> names = extensionsOf(type);
      extensions.insert(extensions.end(), names.begin(), names.end());
      // The new key sorts before ".zebtesta". If ".zebtestb" was read at index n, it moves to n +
      // 1, which is the next index to be read, so without a check for repeats it would be offered
      // again.
      if (names.size() == 1 && names[0] == ".zebtestb") {
        added->add(L".zebtest0", L"zebtest.file0", L"Zeb Test 0 File");
      }
      return true;
    }
  } callback;
  callback.added = &added;
  P<CFileTypesManager> manager = make<CFileTypesManager>(&givenPerceivedTypes);
  EXPECT_TRUE(manager->enumerateFileTypes(&callback, 0));
  std::vector<std::string> ours;
  for (const std::string& extension : callback.extensions) {
    // The prefix is 8 characters long and also matches ".zebtest0". That key is absent from the
    // expected list because it was added behind the reading position.
    if (extension.compare(0, 8, ".zebtest") == 0) ours.push_back(extension);
  }
  EXPECT_EQ((std::vector<std::string>{".zebtesta", ".zebtestb", ".zebtestc"}), ours);
}

// The registry compares key names unit by unit: the two halves of a surrogate pair are
// left as they are, so a small and a capital Deseret letter name two extension keys, where
// the text functions would take them for one. Each is offered.
TEST(FileTypesTest, ExtensionsTheRegistryKeepsApartAreEachOffered) {
  testsupport::RegisteredFileTypes types;
  // The pairs D801 DC00 and D801 DC28 are U+10400 and U+10428, whose UTF-8 forms end in 0x80 and
  // 0xA8 in the expected list.
  types.add(L".zebtest\xD801\xDC00", L"zebtest.capital", L"Zeb Test Capital File");
  types.add(L".zebtest\xD801\xDC28", L"zebtest.small", L"Zeb Test Small File");
  RecordingCallback recording;
  P<CFileTypesManager> manager = make<CFileTypesManager>(&givenPerceivedTypes);
  EXPECT_TRUE(manager->enumerateFileTypes(&recording, 0));
  std::vector<std::string> ours;
  for (IFileType* type : recording.offered) {
    if (win32Type(type)->isGroup()) continue;
    for (const std::string& extension : extensionsOf(type)) {
      if (extension.compare(0, 8, ".zebtest") == 0) ours.push_back(extension);
    }
  }
  // Sorting makes the comparison independent of the order in which the registry lists the two
  // keys.
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ((std::vector<std::string>{".zebtest\xF0\x90\x90\x80", ".zebtest\xF0\x90\x90\xA8"}),
            ours);
}

TEST(FileTypesTest, AStoppedLoadStartsAgainFromTheFirstKey) {
  RegisteredTestTypes registered;
  P<CFileTypesManager> manager = make<CFileTypesManager>(&givenPerceivedTypes);
  // Stopping at the third type ends the load early, and the enumeration reports this by returning
  // false. The partial list must not be taken for a complete one: the next call has to offer more
  // than three types, beginning with the same first extension.
  RecordingCallback stopping(3);
  EXPECT_FALSE(manager->enumerateFileTypes(&stopping, 0));
  EXPECT_EQ(3u, stopping.offered.size());
  std::string firstExtension = extensionsOf(stopping.offered[0])[0];

  RecordingCallback again;
  EXPECT_TRUE(manager->enumerateFileTypes(&again, 0));
  ASSERT_GT(again.offered.size(), 3u);
  EXPECT_EQ(firstExtension, extensionsOf(again.offered[0])[0]);

  P<CFileTypesManager> silent = make<CFileTypesManager>(&givenPerceivedTypes);
  // Without a callback nothing can stop the load, so it returns true, and a later callback still
  // receives the types.
  EXPECT_TRUE(silent->enumerateFileTypes(nullptr, 0));
  RecordingCallback afterNull;
  EXPECT_TRUE(silent->enumerateFileTypes(&afterNull, 0));
  EXPECT_FALSE(afterNull.offered.empty());
}

// Whether the shell answers perceived types at all: Wine's AssocGetPerceivedType answers
// E_NOTIMPL for every extension.
bool shellAnswersPerceivedTypes() {
  PERCEIVED perceived = PERCEIVED_TYPE_UNSPECIFIED;
  PERCEIVEDFLAG flags = 0;
  // Only E_NOTIMPL counts as no answer; any other result, even another failure, lets the test
  // below run.
  return AssocGetPerceivedType(L".txt", &perceived, &flags, nullptr) != E_NOTIMPL;
}

TEST(FileTypesTest, TheSystemsPerceivedTypesWhereItAnswers) {
  if (!shellAnswersPerceivedTypes()) {
    GTEST_SKIP() << "the shell's AssocGetPerceivedType answers E_NOTIMPL";
  }
  CFileTypesManager::PerceivedTypeLookup lookup = CFileTypesManager::systemPerceivedTypeLookup();
  ASSERT_TRUE(lookup) << "the lookup finds AssocGetPerceivedType";
  int perceived = 0;
  ASSERT_TRUE(lookup(String(".txt"), &perceived));
  EXPECT_EQ(PERCEIVED_TYPE_TEXT, perceived);
}

TEST(FileTypesTest, ExtensionTypesComeFromTheAssociationsAndAreCached) {
  RegisteredTestTypes registered;
  // No lookup is passed here, because these checks concern descriptions, extensions and icons, not
  // groups.
  P<CFileTypesManager> manager = make<CFileTypesManager>();
  // The upper-case spelling is asked for first on purpose. The type keeps the spelling of that
  // first request, and the lower-case request further down must return the same object, so the
  // cache ignores case.
  P<IFileType> upper = manager->getFileType(String(".ZEBTESTA"));
  ASSERT_TRUE(upper);
  EXPECT_EQ("Zeb Test A File", utf8(upper->getDescription()));
  EXPECT_EQ((std::vector<std::string>{".ZEBTESTA"}), extensionsOf(upper.get()));
  // Quotes are dropped from the icon location, which keeps its index.
  EXPECT_EQ("winresicon:/C:/zeb/icons.dll,-102", utf8(upper->getIconURI()->toString()));
  EXPECT_EQ(upper.get(), manager->getFileType(String(".zebtesta")).get());

  P<IFileType> b = manager->getFileType(String(".zebtestb"));
  ASSERT_TRUE(b);
  // Single quotes are dropped as well, and a location without an index gets no comma.
  EXPECT_EQ("winresicon:/C:/zeb/b.ico", utf8(b->getIconURI()->toString()));
  P<IFileType> c = manager->getFileType(String(".zebtestc"));
  ASSERT_TRUE(c);
  // A bare module name stays as it is, while a full path gains a leading slash and forward
  // slashes, as in "/C:/zeb/b.ico".
  EXPECT_EQ("winresicon:shell32.dll,-2", utf8(c->getIconURI()->toString()));
}

TEST(FileTypesTest, FoldersAndShortcutsAreTypedByTheirOwnPath) {
  wchar_t temp[MAX_PATH] = L"";
  // The returned path ends in a backslash, which makes the URI below a folder.
  GetTempPathW(MAX_PATH, temp);
  P<CFileTypesManager> manager = make<CFileTypesManager>();
  P<IURI> folder = windowsPathToURI(String(temp));
  ASSERT_TRUE(folder->isFolder());
  P<IFileType> folderType = manager->getFileTypeForURI(folder.get());
  ASSERT_TRUE(folderType);
  // A folder's type still lists one item, but its text is null.
  EXPECT_EQ((std::vector<std::string>{"(null)"}), extensionsOf(folderType.get()));
  EXPECT_EQ(folderType.get(), manager->getFileTypeForURI(folder.get()).get());

  P<IURI> shortcut = make<CURI>(String("file:///C:/zeb/Some%20Link.LNK"));
  P<IFileType> linkType = manager->getFileTypeForURI(shortcut.get());
  ASSERT_TRUE(linkType);
  // The extension comes back in lower case although the URI spells it ".LNK", unlike the type
  // asked for by extension above, which keeps the caller's spelling.
  EXPECT_EQ((std::vector<std::string>{".lnk"}), extensionsOf(linkType.get()));
  EXPECT_EQ(linkType.get(), manager->getFileTypeForURI(shortcut.get()).get());
  P<IURI> otherLink = make<CURI>(String("file:///C:/zeb/other.lnk"));
  // Two links share an extension but not a type, so caching shortcuts by extension would fail
  // here. Neither link has to exist.
  EXPECT_NE(linkType.get(), manager->getFileTypeForURI(otherLink.get()).get());
}

TEST(FileTypesTest, AFolderIsAskedOfTheShellAsADirectory) {
  // The shell answers from the attributes alone, so the folder need not exist; a
  // directory and a plain file get different type names.
  const wchar_t path[] = L"C:\\zeb-no-such-folder\\";
  // The expected name and icon index come from the shell at run time, since both vary with the
  // system and its language.
  SHFILEINFOW asFolder = {}, asFile = {};
  const UINT flags =
      SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
  ASSERT_TRUE(SHGetFileInfoW(path, FILE_ATTRIBUTE_DIRECTORY, &asFolder, sizeof asFolder, flags));
  ASSERT_TRUE(SHGetFileInfoW(path, FILE_ATTRIBUTE_NORMAL, &asFile, sizeof asFile, flags));
  // If both names were equal, the description check below could not tell whether the manager asked
  // for a directory or for a file.
  ASSERT_NE(std::wstring(asFolder.szTypeName), std::wstring(asFile.szTypeName));

  P<CFileTypesManager> manager = make<CFileTypesManager>();
  // The trailing slash alone marks the URI as a folder, as nothing exists on disk at this path.
  P<IURI> folder = make<CURI>(String("file:///C:/zeb-no-such-folder/"));
  ASSERT_TRUE(folder->isFolder());
  P<IFileType> type = manager->getFileTypeForURI(folder.get());
  ASSERT_TRUE(type);
  EXPECT_EQ(utf8(String(asFolder.szTypeName)), utf8(type->getDescription()));
  EXPECT_EQ(utf8(makeWinSysIconURI(asFolder.iIcon)->toString()),
            utf8(type->getIconURI()->toString()));
}

TEST(FileTypesTest, IconURIsPreferTheSystemImageIndex) {
  P<CFileType> type = make<CFileType>();
  EXPECT_FALSE(type->getIconURI());
  P<IURI> stored = make<CURI>(String("winresicon:shell32.dll,-4"));
  type->setIconURI(stored.get());
  EXPECT_EQ("winresicon:shell32.dll,-4", utf8(type->getIconURI()->toString()));
  // Index 0 is a valid image and must win over the stored URI; a test for non-zero would miss it.
  type->setSystemIconIndex(0);
  EXPECT_EQ("winsysicon:0", utf8(type->getIconURI()->toString()));
  // A negative index means that none is set, so the stored URI shows again; setting the index did
  // not overwrite it.
  type->setSystemIconIndex(-1);
  EXPECT_EQ("winresicon:shell32.dll,-4", utf8(type->getIconURI()->toString()));
}

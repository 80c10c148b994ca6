/*
 * Runs the shell folder wrapper against the real Windows shell. TestFolder puts a known file and
 * sub-folder on disk, pathToItemIDList turns its path into an id list, and a CShellFolder bound to
 * that list is asked for names, attributes and icons. Other cases cover names the shell cannot
 * parse and icon URIs derived from file URIs.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "vemo/CError.h"
#include "vemo/CURI.h"
#include "vemo/IPathes.h"
#include "vemo/win32/CShellFolder.h"
#include "vemo/win32/ShellIdURI.h"

using namespace vemo;
using namespace vemo::win32;

namespace {

// A null string gets a visible text, so a failed comparison prints something readable.
std::string utf8(const String& text) {
  return text.isNull() ? "(null)" : static_cast<const char*>(String::toUTF8Z(text).getData());
}

// A folder of the test's own with one file and one sub-folder, removed afterwards.
class TestFolder {
 public:
  TestFolder() {
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test processes running at the same time out of each other's folder.
    m_path = std::wstring(temp) + L"zebshell" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(m_path.c_str(), nullptr);
    CreateDirectoryW((m_path + L"\\sub").c_str(), nullptr);
    // The accented letter shows that names pass through as wide characters and not through the
    // ANSI code page.
    HANDLE file = CreateFileW((m_path + L"\\notes \u00e9.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, "hello", 5, &written, nullptr);
    CloseHandle(file);
  }
  ~TestFolder() {
    // RemoveDirectoryW removes only empty directories, so the contents go first.
    DeleteFileW((m_path + L"\\notes \u00e9.txt").c_str());
    RemoveDirectoryW((m_path + L"\\sub").c_str());
    RemoveDirectoryW(m_path.c_str());
  }
  String path() const { return String(m_path.c_str()); }

 private:
  std::wstring m_path;
};

}  // namespace

TEST(ShellFolderTest, ListsAndDescribesTheItemsOfAFolder) {
  TestFolder folder;
  P<CItemIDList> list = pathToItemIDList(folder.path());
  ASSERT_TRUE(list && !list->isEmpty());
  P<CShellFolder> shellFolder = make<CShellFolder>(*list);

  IEnumIDList* enumerator = shellFolder->enumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
  ASSERT_NE(nullptr, enumerator);
  std::set<std::string> names;
  ITEMIDLIST* item = nullptr;
  ULONG fetched = 0;
  // Items are fetched one by one. Each comes from the COM task allocator and belongs to the
  // caller, hence the CoTaskMemFree at the end of the loop.
  while (enumerator->Next(1, &item, &fetched) == S_OK && fetched == 1) {
    std::string name = utf8(shellFolder->getDisplayNameOf(item, SHGDN_INFOLDER | SHGDN_FORPARSING));
    names.insert(name);
    bool isFolder = (shellFolder->getAttributesOf(item, SFGAO_FOLDER) & SFGAO_FOLDER) != 0;
    // The sub-folder must have the folder attribute and the file must not.
    EXPECT_EQ(name == "sub", isFolder) << name;
    EXPECT_FALSE(shellFolder->getTypeName(item).isNull()) << name;
    EXPECT_TRUE(shellFolder->getIconURI(item, false)) << name;
    CoTaskMemFree(item);
  }
  enumerator->Release();
  // A set makes the order of enumeration irrelevant. U+00E9 is the two bytes C3 A9 in UTF-8.
  EXPECT_EQ((std::set<std::string>{"notes \xc3\xa9.txt", "sub"}), names);
}

TEST(ShellFolderTest, ParsesNamesRelativeToTheFolderAndRetriesLongPaths) {
  TestFolder folder;
  P<CShellFolder> shellFolder = make<CShellFolder>(*pathToItemIDList(folder.path()));
  P<CItemIDList> sub = shellFolder->parseDisplayName(nullptr, String("sub"));
  ASSERT_TRUE(sub && !sub->isEmpty());
  // The parsed list is relative to the folder, so the same folder can name it.
  EXPECT_EQ("sub", utf8(shellFolder->getDisplayNameOf(sub->getList(), SHGDN_INFOLDER)));

  // The shell does not parse the long-path prefix; the same path without it is tried.
  P<CItemIDList> prefixed = pathToItemIDList(folder.path().prepend("\\\\?\\"));
  ASSERT_TRUE(prefixed);
  P<CItemIDList> plain = pathToItemIDList(folder.path());
  EXPECT_EQ(utf8(pathFromItemIDList(*plain, true)), utf8(pathFromItemIDList(*prefixed, true)));
}

TEST(ShellFolderTest, NamesTheShellCannotParseRaiseTheirText) {
  // An empty id list stands for the desktop, the root of the shell namespace.
  P<CShellFolder> desktop = make<CShellFolder>(CItemIDList());
  try {
    desktop->parseDisplayName(nullptr, String("Q:\\no\\such\\place"));
    FAIL() << "no error";
  } catch (const CError& e) {
    std::string text = utf8(e.getDescription());
    // Position 0 means the text begins this way. The comparison ends at the minus sign, so the
    // exact failure code is left open.
    EXPECT_EQ(
        0u, text.find("Error obtaining ITEMIDLIST from path or name:Q:\\no\\such\\place result:-"))
        << text;
  }
}

TEST(ShellFolderTest, ShellIconsOfFileURIs) {
  TestFolder folder;
  P<IURI> file = windowsPathToURI(folder.path().append(L"\\notes \u00e9.txt"));
  EXPECT_TRUE(shellIconURIForFileURI(file.get(), false));
  // A drive root is asked of the computer folder by its letter, colon and backslash.
  P<IURI> drive = make<CURI>(String("file:///C:/"));
  EXPECT_TRUE(shellIconURIForFileURI(drive.get(), false));
  P<IURI> nowhere = make<CURI>(String("file:///Q:/no/such/file.txt"));
  // A path that does not exist gives a null URI, not an error.
  EXPECT_FALSE(shellIconURIForFileURI(nowhere.get(), false));
}

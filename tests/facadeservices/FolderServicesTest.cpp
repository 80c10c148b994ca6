/*
 * Exercises the facade's folder, locale, user-name, document-association and shell-open services
 * through a CFacadeTestSystem whose sources a test can replace. Steered tests set a registry key,
 * a shell lookup, a system family or a launcher on that object and compare the URI or recorded
 * call that comes out. The others ask the real Windows and compare answers with the Win32 API or
 * with one another, since paths and names differ between machines. The fakes passed as plain
 * function pointers keep their state in static members, which outlive a test and are set again
 * before use. Changes to the registry, environment and current directory are undone within the
 * test that makes them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "FacadeServicesTestSupport.h"
#include "FacadeTestSystem.h"
#include "tests/support/TempFolder.h"
#include "vemo/CError.h"
#include "vemo/CURI.h"
#include "vemo/win32/ShellIdURI.h"

namespace facadetest {
namespace {

// Marker for the cases whose answer depends on the machine's drives. It is compared by content and
// never parsed as a URI.
const char kFixedDrive[] = "<first fixed drive>";

// What the steered shell answers for a special folder it knows.
P<IURI> shellFolderOf(int csidl) {
  return make<CURI>(String("file:///C:/shell/") +
                    String::fromLatin1(std::to_string(csidl).c_str()) + "/");
}

// Checks that the URI is the root of a fixed drive.
void expectFixedDriveRoot(const IURI* uri) {
  // ASSERT macros return from this helper only, not from the calling test, so nothing after a call
  // may rely on the URI being valid.
  ASSERT_NE(uri, nullptr);
  EXPECT_TRUE(uri->isScheme(String("file"))) << text(uri);
  const std::string path = text(uri->getPath());
  // A drive root reads "/C:/", four characters. The size must be settled first because the substr
  // calls below index into the string.
  ASSERT_EQ(path.size(), 4u) << path;
  EXPECT_EQ(path.substr(2), ":/") << path;
  // From "/C:/" this takes "C:" and adds a backslash, as GetDriveTypeA wants a root with its
  // trailing backslash.
  const std::string root = path.substr(1, 2) + "\\";
  EXPECT_EQ(GetDriveTypeA(root.c_str()), UINT(DRIVE_FIXED)) << root;
}

class FolderServicesTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the sources one test steers here do not
  // reach the next.
  P<CFacadeTestSystem> system = make<CFacadeTestSystem>();
  ComScope com;
};

// Folders from steered sources: the shell knows some special folders, the test's own
// shell folders key holds some values, the system is or is not of the NT family.
TEST_F(FolderServicesTest, FoldersFallBackFromShellToRegistryToFixedDrive) {
  typedef std::function<P<IURI>(CFacadeTestSystem&)> Ask;
  const Ask appData = [](CFacadeTestSystem& s) { return s.getApplicationDataFolder(); };
  const Ask desktop = [](CFacadeTestSystem& s) { return s.getDesktopFolder(); };
  auto special = [](int kind) {
    // The kind is captured by value because the returned function is stored in the table and
    // called long after this lambda has returned.
    return Ask([kind](CFacadeTestSystem& s) { return s.getSpecialFolder(kind); });
  };
  struct Case {
    const char* what;
    Ask ask;
    // CSIDLs the steered shell answers; for others it returns a null URI, which sends the facade
    // on to its next source.
    std::set<int> shellKnows;
    std::vector<std::pair<std::wstring, std::wstring>> values;
    bool nt;
    // Text of the expected URI, "<null>" for no folder, or kFixedDrive for any fixed drive root.
    const char* expected;
  };
  // The rows pin the order of sources. With CSIDL_LOCAL_APPDATA known, the shell's folder 28 wins
  // over the registry's D:\la; without it Local AppData comes before AppData. A value that is
  // present but empty ends the search with null instead of moving on to D:\ad. The drive root is
  // the last resort only for application data and documents, and only when nt is false; the
  // desktop has none. A trailing backslash in a value is not doubled in the URI.
  const Case cases[] = {
      {"app data from the shell",
       appData,
       {CSIDL_LOCAL_APPDATA},
       {{L"Local AppData", L"D:\\la"}},
       true,
       "file:///C:/shell/28/"},
      {"app data from Local AppData",
       appData,
       {},
       {{L"Local AppData", L"D:\\la"}, {L"AppData", L"D:\\ad"}},
       true,
       "file:///D:/la/"},
      {"app data from AppData", appData, {}, {{L"AppData", L"D:\\ad\\"}}, true, "file:///D:/ad/"},
      {"an empty Local AppData is not passed over",
       appData,
       {},
       {{L"Local AppData", L""}, {L"AppData", L"D:\\ad"}},
       true,
       "<null>"},
      {"no app data on NT", appData, {}, {}, true, "<null>"},
      {"no app data elsewhere", appData, {}, {}, false, kFixedDrive},
      {"app data from the registry elsewhere",
       appData,
       {},
       {{L"AppData", L"E:\\x"}},
       false,
       "file:///E:/x/"},
      {"desktop from the shell",
       desktop,
       {CSIDL_DESKTOPDIRECTORY},
       {{L"Desktop", L"D:\\d"}},
       true,
       "file:///C:/shell/16/"},
      {"desktop from the registry", desktop, {}, {{L"Desktop", L"D:\\d"}}, true, "file:///D:/d/"},
      {"no desktop", desktop, {}, {}, false, "<null>"},
      {"music from the shell",
       special(1),
       {CSIDL_MYMUSIC, CSIDL_PERSONAL},
       {},
       true,
       "file:///C:/shell/13/"},
      {"music falls back to documents",
       special(1),
       {CSIDL_PERSONAL},
       {},
       true,
       "file:///C:/shell/5/"},
      {"computer from the shell", special(11), {CSIDL_DRIVES}, {}, true, "file:///C:/shell/17/"},
      {"kind 4 is documents",
       special(4),
       {CSIDL_PERSONAL, CSIDL_MYMUSIC},
       {},
       true,
       "file:///C:/shell/5/"},
      {"kind 12 is documents", special(12), {CSIDL_PERSONAL}, {}, true, "file:///C:/shell/5/"},
      {"a negative kind is documents",
       special(-1),
       {CSIDL_PERSONAL},
       {},
       true,
       "file:///C:/shell/5/"},
      {"documents from Personal",
       special(0),
       {CSIDL_MYMUSIC},
       {{L"Personal", L"D:\\docs"}},
       true,
       "file:///D:/docs/"},
      {"videos from Personal",
       special(2),
       {},
       {{L"Personal", L"D:\\docs"}},
       false,
       "file:///D:/docs/"},
      {"no documents on NT", special(2), {}, {}, true, "<null>"},
      {"no documents elsewhere", special(0), {}, {}, false, kFixedDrive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew per case so that values of an earlier row cannot answer a later one, and declared
    // before the system so that it still exists when the folder is asked for.
    ShellFoldersTestKey key;
    for (const auto& value : c.values) key.set(value.first, value.second);
    P<CFacadeTestSystem> steered = make<CFacadeTestSystem>();
    steered->shellFoldersKey = key.path();
    steered->windowsNT = c.nt;
    // The lambda below keeps its own copy of this set, so it does not depend on the table row.
    const std::set<int> known = c.shellKnows;
    steered->shellFolders = [known](int csidl) {
      return known.count(csidl) ? shellFolderOf(csidl) : P<IURI>();
    };
    P<IURI> folder = c.ask(*steered);
    if (std::string(c.expected) == kFixedDrive) {
      expectFixedDriveRoot(folder);
    } else {
      EXPECT_EQ(text(folder), c.expected);
    }
  }
}

TEST_F(FolderServicesTest, AMissingShellFoldersKeyIsOneFallbackLess) {
  system->shellFoldersKey = String("Software\\zeb2_facadeservices_no_such_key");
  // With the shell answering null for everything, the registry is the only source left for the
  // desktop.
  system->shellFolders = [](int) { return P<IURI>(); };
  EXPECT_EQ(system->getDesktopFolder(), nullptr);
  // A missing key reads as a null string, not as an error. The distinction from an empty value
  // matters, since an empty one stops the search for application data.
  EXPECT_TRUE(
      vemo::win32::readShellFolderValue(String("Desktop"), system->shellFoldersKey).isNull());
}

TEST_F(FolderServicesTest, SpecialFoldersOfTheShell) {
  P<IURI> documents = system->getSpecialFolder(0);
  ASSERT_TRUE(documents);
  EXPECT_TRUE(documents->isScheme(String("file"))) << text(documents);
  EXPECT_TRUE(documents->isFolder()) << text(documents);
  // Kinds 4 and 12 must give the same folder as kind 0, whatever its path is on this machine.
  EXPECT_EQ(text(system->getSpecialFolder(4)), text(documents));
  EXPECT_EQ(text(system->getSpecialFolder(12)), text(documents));
  P<IURI> profile = system->getSpecialFolder(9);
  ASSERT_TRUE(profile);
  EXPECT_TRUE(system->folderExists(profile)) << text(profile);

  P<IURI> appData = system->getApplicationDataFolder();
  ASSERT_TRUE(appData);
  EXPECT_TRUE(appData->isFolder()) << text(appData);
  P<IURI> desktop = system->getDesktopFolder();
  ASSERT_TRUE(desktop);
  EXPECT_TRUE(desktop->isFolder()) << text(desktop);
}

TEST_F(FolderServicesTest, ShellIdsOfSpecialFolders) {
  P<IURI> documents = system->getSpecialFolderShellId(0);
  ASSERT_TRUE(documents);
  EXPECT_TRUE(documents->isScheme(String("shellid"))) << text(documents);
  EXPECT_TRUE(documents->isFolder()) << text(documents);
  EXPECT_EQ(text(documents), text(vemo::win32::specialFolderShellIdURI(CSIDL_PERSONAL)));
  // Kinds without a shell id of their own answer the documents.
  for (int kind : {4, 10, 11, 12, -3}) {
    EXPECT_EQ(text(system->getSpecialFolderShellId(kind)), text(documents)) << kind;
  }
  // The shared music folder comes through the facade's shell folders, as a "file" URI
  // where it has a path.
  P<IURI> sharedMusic = system->getSpecialFolderShellId(8);
  ASSERT_TRUE(sharedMusic);
  EXPECT_EQ(text(sharedMusic), text(system->getShellFolderURI(CSIDL_COMMON_MUSIC)));
  P<IURI> profile = system->getSpecialFolderShellId(9);
  ASSERT_TRUE(profile);
  EXPECT_TRUE(profile->isScheme(String("shellid"))) << text(profile);
}

TEST_F(FolderServicesTest, CurrentWindowsAndTempFoldersAreFolderURIs) {
  testsupport::TempFolder temp;
  // The current directory belongs to the whole process, so it is saved here and put back below.
  wchar_t previous[MAX_PATH] = {0};
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(temp.path("").wstring().c_str()));
  P<IURI> current = system->getCurrentFolder();
  // Restored before the assertions, because a failing ASSERT leaves the test at once. Windows also
  // refuses to remove a folder that is a process's current directory, which would hinder the
  // clean-up of the temporary folder.
  SetCurrentDirectoryW(previous);
  ASSERT_TRUE(current);
  EXPECT_TRUE(current->isFolder()) << text(current);
  EXPECT_EQ(wide(system->uriToPath(current, false)), temp.path("").wstring());

  P<IURI> windows = system->getWindowsFolder();
  ASSERT_TRUE(windows);
  EXPECT_TRUE(windows->isFolder()) << text(windows);
  // Under the URI resolution rules "system32/" lands inside the Windows folder only if the base
  // ends in a slash; otherwise it would replace the last segment.
  EXPECT_TRUE(system->folderExists(make<CURI>(*windows, CURI(String("system32/")))))
      << text(windows);

  P<IURI> tempFolder = system->getTempFolder();
  ASSERT_TRUE(tempFolder);
  EXPECT_TRUE(tempFolder->isFolder()) << text(tempFolder);
  EXPECT_TRUE(system->folderExists(tempFolder)) << text(tempFolder);
}

// Sets an environment variable of the process for the test's time.
class EnvironmentOverride {
 public:
  // Only the pointer to the name is kept, so the name must outlive this object; the string
  // literals used below do.
  EnvironmentOverride(const wchar_t* name, const std::wstring& value) : m_name(name) {
    wchar_t previous[32767];
    const DWORD length = GetEnvironmentVariableW(name, previous, 32767);
    // The call returns zero when the variable does not exist, and the needed size when the buffer
    // is too small. Only a length between the two means that previous holds the value.
    m_had = length > 0 && length < 32767;
    if (m_had) m_previous.assign(previous, length);
    SetEnvironmentVariableW(name, value.c_str());
  }
  // Setting a null value deletes the variable, which returns the process to having none.
  ~EnvironmentOverride() { SetEnvironmentVariableW(m_name, m_had ? m_previous.c_str() : nullptr); }

 private:
  const wchar_t* m_name;
  bool m_had = false;
  std::wstring m_previous;
};

TEST_F(FolderServicesTest, ALongTempPathFitsAfterTheBufferGrew) {
  testsupport::TempFolder temp;
  // Longer than the first buffer of 200 units, within what Windows takes for a path.
  std::wstring longPath = temp.path("").wstring();
  // Fills up to 230 units: a folder path of 60 gets 170 times "x". The folder is not created, as
  // GetTempPathW does not check that it exists.
  longPath += std::wstring(230 - longPath.size(), L'x');
  // GetTempPathW looks at TMP before TEMP; with both overridden the long path is found either way.
  EnvironmentOverride tmp(L"TMP", longPath);
  EnvironmentOverride temporary(L"TEMP", longPath);
  wchar_t expected[1000] = {0};
  // Proves the premise of the test: the returned length excludes the terminating zero and must
  // exceed 200, or the first buffer would have been enough.
  ASSERT_GT(GetTempPathW(1000, expected), 200u);
  P<IURI> folder = system->getTempFolder();
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->isFolder()) << text(folder);
  std::wstring path = wide(system->uriToPath(folder, false));
  // Drops the four-unit long-path prefix if the conversion put one in front, since GetTempPathW's
  // answer is compared without it.
  if (path.rfind(L"\\\\?\\", 0) == 0) path.erase(0, 4);
  EXPECT_EQ(path, expected);
}

TEST_F(FolderServicesTest, TheApplicationIsTheProcessExecutable) {
  P<IURI> application = system->getApplicationURI();
  ASSERT_TRUE(application);
  EXPECT_TRUE(application->isScheme(String("file")));
  // Ties the test to the name of its executable; renaming the build target means changing this
  // string. Case is ignored, as in Windows file names.
  EXPECT_TRUE(application->getFileName().equalsIgnoreCase("test_facadeservices.exe"))
      << text(application);
  EXPECT_TRUE(system->fileExists(application));
}

// A document type of the test's own under HKEY_CURRENT_USER\Software\Classes: an
// extension and a program id whose open command runs the given program.
class DocumentTypeKeys {
 public:
  // The process id keeps test programs running at the same time apart. In process 1234 the
  // extension is ".zeb2facadetest1234" and its default value names "zeb2facadetest1234.document".
  explicit DocumentTypeKeys(const std::wstring& program) {
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    extension = L".zeb2facadetest" + id;
    programId = L"zeb2facadetest" + id + L".document";
    // Both parts are quoted so that a program or document path with spaces stays one argument; the
    // shell puts the document in place of %1.
    const std::wstring command = L"\"" + program + L"\" \"%1\"";
    setDefault(kClasses + extension, programId);
    setDefault(kClasses + programId + L"\\shell\\open\\command", command);
  }
  ~DocumentTypeKeys() {
    // SHDeleteKeyW removes a key with all its subkeys, so the shell\open\command branch goes along
    // with the program id.
    SHDeleteKeyW(HKEY_CURRENT_USER, (kClasses + extension).c_str());
    SHDeleteKeyW(HKEY_CURRENT_USER, (kClasses + programId).c_str());
  }
  std::wstring extension;
  std::wstring programId;

 private:
  static void setDefault(const std::wstring& key, const std::wstring& value) {
    HKEY handle = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                    nullptr);
    // A null value name writes the key's default value. The size is in bytes and counts the
    // terminating zero, as REG_SZ data requires.
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  }
  // Initialized before the constructor body runs, so the body can already build key names from it.
  const std::wstring kClasses = L"Software\\Classes\\";
};

// True when the shell finds the open command of the type name.
bool shellResolves(const std::wstring& typeName) {
  wchar_t found[MAX_PATH] = {0};
  DWORD length = MAX_PATH;
  return SUCCEEDED(AssocQueryStringW(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_EXECUTABLE,
                                     typeName.c_str(), L"open", found, &length));
}

TEST_F(FolderServicesTest, AssociatedProgramsOfDocuments) {
  testsupport::TempFolder temp;
  // A type nobody registered has no program.
  EXPECT_EQ(system->getAssociatedExecutable(temp.uri("x.zeb2facadetest-unregistered")), nullptr);

  const String program = vemo::win32::getApplicationPath();
  // Must live until the last query, because its destructor removes the registration.
  DocumentTypeKeys type(wide(program));
  // Asks the shell directly first, by program id and by extension. If it does not resolve them,
  // the environment is at fault and not the facade, so the test is skipped.
  if (!shellResolves(type.programId) || !shellResolves(type.extension)) {
    GTEST_SKIP() << "the shell does not resolve a document type registered under "
                    "HKEY_CURRENT_USER\\Software\\Classes to its program";
  }
  const std::string expected = text(system->pathToURI(program));
  // Narrowing unit by unit keeps the text intact because the extension holds only ASCII
  // characters.
  P<IURI> document = temp.uri("note" + std::string(type.extension.begin(), type.extension.end()));
  EXPECT_EQ(text(system->getAssociatedExecutable(document)), expected);
}

bool isLocaleName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    // The cast is needed because isalnum is undefined for negative char values. "en-US" passes; a
    // space or an embedded zero does not.
    if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

TEST_F(FolderServicesTest, LanguagesAndComputerName) {
  const String user = system->getUserLanguage();
  const String machine = system->getSystemLanguage();
  EXPECT_TRUE(isLocaleName(text(user))) << text(user);
  EXPECT_TRUE(isLocaleName(text(machine))) << text(machine);
  // A string built from a length that counts the terminating zero would end in that zero.
  EXPECT_NE(user.charAt(user.getLength() - 1), 0);
  const String computer = system->getComputerName();
  EXPECT_FALSE(computer.isEmpty());
  EXPECT_EQ(text(computer).find('\0'), std::string::npos);
}

std::wstring plainUserName() {
  wchar_t name[256] = {0};
  DWORD length = 256;
  GetUserNameW(name, &length);
  return name;
}

TEST_F(FolderServicesTest, UserNameWithAndWithoutTheExtendedFunction) {
  const std::wstring plain = plainUserName();
  // Without the extended function the name comes without a domain. This is checked before the
  // skip, so it runs on systems of either sort.
  EXPECT_EQ(wide(vemo::win32::getUserName(nullptr)), plain);
  if (!system->userNameEx) GTEST_SKIP() << "the system has no GetUserNameExW";
  const std::wstring full = wide(system->getUserName());
  const size_t backslash = full.rfind(L'\\');
  // Without this check a name lacking a domain could pass: npos + 1 wraps to 0, and the comparison
  // below would take the whole string.
  ASSERT_NE(backslash, std::wstring::npos) << text(system->getUserName());
  EXPECT_EQ(full.substr(backslash + 1), plain);
}

// Extended user-name functions that answer as the test says.
struct FakeUserName {
  static ULONG reportedLength;
  static DWORD firstError;
  static bool firstSucceeds;
  static bool secondFails;
  static ULONG lengthGiven;
  // Plays both steps of the usual Windows protocol: a call without a buffer reports the needed
  // length, and a second call fills the buffer.
  static BOOLEAN WINAPI answer(int format, wchar_t* buffer, ULONG* length) {
    EXPECT_EQ(format, 2);
    if (!buffer) {
      // Succeeds without touching the length, so the caller learns no size from this call.
      if (firstSucceeds) return TRUE;
      *length = reportedLength;
      SetLastError(firstError);
      return FALSE;
    }
    // Recorded before the failure branch, so the size is known for a failing second call too.
    lengthGiven = *length;
    if (secondFails) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    wcscpy(buffer, L"DOMAIN\\someone");
    return TRUE;
  }
};
ULONG FakeUserName::reportedLength = 0;
DWORD FakeUserName::firstError = 0;
bool FakeUserName::firstSucceeds = false;
bool FakeUserName::secondFails = false;
ULONG FakeUserName::lengthGiven = 0;

TEST_F(FolderServicesTest, UserNameBufferAndErrors) {
  struct Case {
    const char* what;
    DWORD firstError;
    bool firstSucceeds;
    bool secondFails;
    ULONG lengthGiven;
    bool throws;
  };
  // The buffer is the reported length plus ten: "DOMAIN\someone" has 14 units and a terminating
  // zero, so 15 is reported and 25 must arrive. After an unexpected success 1000 stands in for the
  // length, giving 1010. An error other than ERROR_MORE_DATA is thrown before any second call, so
  // the recorded length stays 0.
  const Case cases[] = {
      {"reported length and ten more", ERROR_MORE_DATA, false, false, 15 + 10, false},
      {"an unexpected success asks with 1000", 0, true, false, 1000 + 10, false},
      {"another first error is raised", ERROR_NO_SUCH_DOMAIN, false, false, 0, true},
      {"a failing second call is raised", ERROR_MORE_DATA, false, true, 15 + 10, true},
  };
  for (const Case& c : cases) {
    FakeUserName::reportedLength = 15;
    FakeUserName::firstError = c.firstError;
    FakeUserName::firstSucceeds = c.firstSucceeds;
    FakeUserName::secondFails = c.secondFails;
    FakeUserName::lengthGiven = 0;
    if (c.throws) {
      EXPECT_THROW(vemo::win32::getUserName(&FakeUserName::answer), vemo::CError) << c.what;
    } else {
      EXPECT_EQ(text(vemo::win32::getUserName(&FakeUserName::answer)), "DOMAIN\\someone") << c.what;
    }
    EXPECT_EQ(FakeUserName::lengthGiven, c.lengthGiven) << c.what;
  }
}

// What the shell was asked to open.
struct LaunchRecord {
  static int calls;
  static std::wstring verb;
  static std::wstring file;
  static bool hadParameters;
  static int show;
  static HINSTANCE WINAPI launch(HWND, const wchar_t* v, const wchar_t* f, const wchar_t* p,
                                 const wchar_t* d, int s) {
    ++calls;
    // A null pointer is recorded as text, because a std::wstring must not be built from null.
    verb = v ? v : L"<null>";
    file = f ? f : L"<null>";
    hadParameters = p != nullptr || d != nullptr;
    show = s;
    // A failure code: the facade does not look at it.
    return reinterpret_cast<HINSTANCE>(SE_ERR_NOASSOC);
  }
};
int LaunchRecord::calls = 0;
std::wstring LaunchRecord::verb;
std::wstring LaunchRecord::file;
bool LaunchRecord::hadParameters = false;
int LaunchRecord::show = 0;

TEST_F(FolderServicesTest, OpeningWithTheShellPassesThePath) {
  system->launcher = &LaunchRecord::launch;
  struct Case {
    const char* uri;
    const wchar_t* file;
  };
  // A file URI reaches the shell as a Windows path with %20 decoded to a space; an http URI goes
  // through unchanged, query included.
  const Case cases[] = {
      {"file:///C:/docs/a%20b.txt", L"C:\\docs\\a b.txt"},
      {"http://example.com/page?x=1", L"http://example.com/page?x=1"},
  };
  for (const Case& c : cases) {
    // Resetting the counter is enough: a count of exactly one shows that the other fields were
    // written in this round.
    LaunchRecord::calls = 0;
    system->openWithShell(make<CURI>(String(c.uri)));
    EXPECT_EQ(LaunchRecord::calls, 1) << c.uri;
    EXPECT_EQ(LaunchRecord::verb, L"open") << c.uri;
    EXPECT_EQ(LaunchRecord::file, c.file) << c.uri;
    EXPECT_FALSE(LaunchRecord::hadParameters) << c.uri;
    EXPECT_EQ(LaunchRecord::show, SW_SHOWNORMAL) << c.uri;
  }
}

}  // namespace
}  // namespace facadetest

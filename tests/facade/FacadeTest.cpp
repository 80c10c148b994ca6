/*
 * Checks the facade's construction, its registry of sub systems, folders and paths, file queries,
 * system facts, special folders and file associations. Tests that change the facade's state build
 * a CSystem of their own inside onOwnThread, while the others share the one behind getSystem().
 * Many right answers differ between machines, so results are compared with direct Windows calls,
 * with free functions of the library, with a second call or with limits they must keep. Tests that
 * need files of their own put them into a TempFolder.
 */
#include <gtest/gtest.h>

#include <string>

#include "../support/TempFolder.h"
#include "../support/TestText.h"
#include "FacadeTestSupport.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CNoSuchObjectError.h"
#include "vemo/COSVersionInfo.h"
#include "vemo/Cast.h"
#include "vemo/IDisplayInformation.h"
#include "vemo/IFileInformation.h"
#include "vemo/IFileTimes.h"
#include "vemo/IProcessorInformation.h"
#include "vemo/SystemFunctions.h"
#include "vemo/UriToPath.h"

using namespace vemo;
using namespace vemo::win32;
using namespace facadetest;
using testsupport::TempFolder;
using testsupport::text;

namespace {

// An empty pointer gives a readable text, so failure messages can be built without a null check.
std::string uriText(const P<IURI>& uri) { return uri ? text(uri->toString()) : "<null>"; }

// The size test has to come first, because the unsigned subtraction would wrap around when s is
// shorter than the suffix.
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One object answers to both CSystem and IWin32System, and repeated getSystem() calls must return
// that same object.
TEST(Facade, DefaultCreatorBuildsTheWindowsFacade) {
  P<ISystem>& system = getSystem();
  ASSERT_TRUE(system);
  EXPECT_NE(nullptr, cast<CSystem>(system));
  EXPECT_NE(nullptr, cast<IWin32System>(system)) << "the Windows services by interface cast";
  EXPECT_EQ(system.get(), getSystem().get());
}

TEST(Facade, ConstructionSetsTheProcessErrorMode) {
  onOwnThread([] {
    // The error mode belongs to the whole process, so it is cleared first. Otherwise flags left by
    // an earlier facade would hide a constructor that sets nothing.
    SetErrorMode(0);
    P<CSystem> system = make<CSystem>();
    // The mask ignores other bits of the mode, which may be set by the environment.
    EXPECT_EQ(static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
              GetErrorMode() & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
  });
}

TEST(Facade, UserValueAndLineSeparator) {
  onOwnThread([] {
    P<CSystem> system = make<CSystem>();
    EXPECT_EQ(0, system->getIntValue());
    system->setIntValue(-17);
    EXPECT_EQ(-17, system->getIntValue());
    EXPECT_EQ("\r\n", text(system->getLineSeparator()));
  });
}

// Objects are filed under a type name, and several may share one. A lookup returns the one
// registered first, so Codec gives first and, once that is removed, second. For a missing type
// findSubSystem returns null, while getSubSystem throws.
TEST(FacadeSubSystems, FindGetAndEnumerateByType) {
  onOwnThread([] {
    P<CSystem> system = make<CSystem>();
    EXPECT_FALSE(system->findSubSystem(String("Codec")));
    try {
      system->getSubSystem(String("Codec"));
      // Reached when the call returns normally; without this line a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "no error for a missing type";
    } catch (const CNoSuchObjectError& e) {
      EXPECT_EQ("No sub system of type Codec was found.", text(e.getDescription()));
    }

    P<CObject> first = make<CObject>();
    P<CObject> second = make<CObject>();
    P<CObject> other = make<CObject>();
    system->registerSubSystem(String("Codec"), first.get());
    system->registerSubSystem(String("Codec"), second.get());
    system->registerSubSystem(String("Player"), other.get());
    EXPECT_EQ(static_cast<IBase*>(first.get()), system->getSubSystem(String("Codec")).get());
    EXPECT_EQ(2, system->getSubSystems(String("Codec"))->getCount());
    EXPECT_EQ(3, system->getSubSystems(String(null))->getCount()) << "null names every type";
    EXPECT_TRUE(system->getSubSystem(String(null)));
    // The pointers and arrays returned above were temporaries and are gone by now. That leaves one
    // reference of the local variable and one of the registry.
    EXPECT_EQ(2, first->getRefCount()) << "the registry holds its objects";

    // Removal goes by type and object together, so second stays registered under the same type.
    // The repeated call finds nothing and answers false.
    EXPECT_TRUE(system->unregisterSubSystem(String("Codec"), first.get()));
    EXPECT_FALSE(system->unregisterSubSystem(String("Codec"), first.get()));
    EXPECT_EQ(static_cast<IBase*>(second.get()), system->findSubSystem(String("Codec")).get());
    EXPECT_EQ(1, first->getRefCount());
    // Clearing the pointer destroys the facade while second is still registered, so its count
    // falls from 2 to 1 here.
    system = nullptr;
    EXPECT_EQ(1, second->getRefCount()) << "the facade releases what it files";
  });
}

// The closing slash is what marks a URI as a folder; rebaseURI, for one, refuses a target without
// it.
TEST(FacadeFolders, FoldersAreFolderURIs) {
  P<ISystem>& system = getSystem();
  struct Case {
    const char* name;
    P<IURI> uri;
  };
  const Case cases[] = {
      {"temporary", system->getTempFolder()},
      {"Windows", system->getWindowsFolder()},
      {"current", system->getCurrentFolder()},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.uri) << c.name;
    EXPECT_TRUE(c.uri->isScheme(String("file"))) << c.name;
    EXPECT_TRUE(endsWith(uriText(c.uri), "/")) << c.name << ": " << uriText(c.uri);
    EXPECT_TRUE(system->folderExists(c.uri.get())) << c.name << ": " << uriText(c.uri);
  }
}

// The expected name is that of the test program, so renaming the executable breaks this test. The
// second call must return the same object and not just an equal URI.
TEST(FacadeFolders, ApplicationURINamesTheProgram) {
  P<IURI> application = getSystem()->getApplicationURI();
  ASSERT_TRUE(application);
  EXPECT_TRUE(endsWith(uriText(application), "/test_facade.exe")) << uriText(application);
  EXPECT_EQ(application.get(), getSystem()->getApplicationURI().get());
  EXPECT_TRUE(getSystem()->fileExists(application.get()));
}

TEST(FacadePaths, ConversionsGoThroughThePaths) {
  P<ISystem>& system = getSystem();
  P<IURI> uri = system->pathToURI(String("C:\\data\\song.opus"));
  ASSERT_TRUE(uri);
  EXPECT_EQ("file:///C:/data/song.opus", uriText(uri));
  EXPECT_EQ("C:\\data\\song.opus", text(system->uriToPath(uri.get(), false)));
  // The unqualified call is the library's free function, and the facade must agree with it.
  EXPECT_EQ(text(uriToPath(uri.get(), false)), text(system->uriToPath(uri.get(), false)));
  EXPECT_TRUE(system->isRelativePath(String("data\\song.opus")));
  EXPECT_FALSE(system->isRelativePath(String("C:\\data")));
}

// Gives the file tests a folder holding song.opus with 5 bytes and an empty folder named inner.
// GoogleTest makes a new fixture object for each test, so changes to the files do not carry over.
class FacadeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("song.opus", "12345");
    CreateDirectoryW(folder.path("inner").wstring().c_str(), nullptr);
  }
  P<IURI> uri(const std::string& name) { return folder.uri(name); }
  P<IURI> fromText(const char* uriText) { return system->pathToURI(String(uriText)); }

  TempFolder folder;
  P<ISystem>& system = getSystem();
};

// The two questions exclude each other: a file is no folder and a folder is no file. A folder is
// found with or without its closing slash, and the drive root counts as one although it has no
// name of its own. The pattern *.opus would match song.opus in a directory search, but it names no
// item, so both answers are false.
TEST_F(FacadeFiles, ExistenceTests) {
  struct Case {
    const char* name;
    P<IURI> uri;
    bool file;
    bool folder;
  };
  const Case cases[] = {
      {"a file", uri("song.opus"), true, false},
      {"a folder without slash", uri("inner"), false, true},
      {"a folder with slash", uri("inner\\"), false, true},
      {"a missing item", uri("missing"), false, false},
      {"the drive root", system->pathToURI(String("C:\\")), false, true},
      {"a wildcard", uri("*.opus"), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.file, system->fileExists(c.uri.get())) << c.name;
    EXPECT_EQ(c.folder, system->folderExists(c.uri.get())) << c.name;
  }
  // Null is accepted as input and simply names nothing.
  EXPECT_FALSE(system->fileExists(nullptr));
  EXPECT_FALSE(system->folderExists(nullptr));
}

// The prefix makes Windows take the path literally, without its usual normalising. The folder must
// still be found in this form, closing backslash included.
TEST_F(FacadeFiles, LongPathFolderTest) {
  std::wstring path = L"\\\\?\\" + folder.path("inner").wstring() + L"\\";
  P<IURI> longUri = system->pathToURI(String::fromWChar(path.c_str()));
  ASSERT_TRUE(longUri);
  EXPECT_TRUE(system->folderExists(longUri.get())) << uriText(longUri);
}

TEST_F(FacadeFiles, SizeTimesAndInformation) {
  EXPECT_EQ(5, system->getFileSize(uri("song.opus").get()));
  EXPECT_TRUE(system->getFileTimes(uri("song.opus").get()));
  P<IFileInformation> information = system->getFileInformation(uri("song.opus").get());
  ASSERT_TRUE(information);
  EXPECT_EQ(5, information->getFileSize());
}

// A directory search for *.opus would come upon the fixture's song.opus and its 5 bytes. Wildcards
// must therefore be turned down like a missing name, with an exception and not with some file's
// size.
TEST_F(FacadeFiles, SizeOfWhatNamesNoFileIsNotFound) {
  const char* names[] = {"missing.opus", "*.opus", "song.op?"};
  for (const char* name : names) {
    EXPECT_THROW(system->getFileSize(uri(name).get()), CFileNotFoundError) << name;
  }
}

TEST(FacadeInformation, MachineAndProcessFacts) {
  P<ISystem>& system = getSystem();
  EXPECT_EQ(GetCurrentProcessId(), system->getProcessId());
  MemoryStatus memory = system->getMemoryStatus();
  EXPECT_GT(memory.totalPhysical, 0u);
  // Available memory changes between calls, so both figures are taken from one MemoryStatus.
  EXPECT_LE(memory.availablePhysical, memory.totalPhysical);
  EXPECT_LE(memory.availableVirtual, memory.totalVirtual);
  EXPECT_GE(system->getProcessorCount(), 1);
  EXPECT_TRUE(system->getProcessorInformation());
  // A new object is built per call. Both temporaries live until the end of the statement, so their
  // addresses cannot match through reused memory.
  EXPECT_NE(system->getProcessorInformation().get(), system->getProcessorInformation().get());
  P<IArray> displays = system->getDisplays();
  ASSERT_TRUE(displays);
  // An empty list passes; what it does hold must offer IDisplayInformation.
  for (int i = 0; i < displays->getCount(); ++i) {
    EXPECT_NE(nullptr, cast<IDisplayInformation>(displays->get(i)));
  }
}

// The build field stays 0 and the build number sits in the revision: a revision of 1234 must
// appear in the description as (build 1234).
TEST(FacadeInformation, OSVersionAgreesWithTheVersionTests) {
  COSVersionInfo version = getSystem()->getOSVersion();
  const OSVersionFacts facts = queryOSVersionFacts();
  EXPECT_EQ(facts.major, version.getMajor());
  EXPECT_EQ(facts.minor, version.getMinor());
  EXPECT_EQ(0, version.getBuild());
  const std::string description = text(version.getDescription());
  EXPECT_EQ(0u, description.find("Microsoft ")) << description;
  EXPECT_NE(std::string::npos,
            description.find(" (build " + std::to_string(version.getRevision()) + ")"))
      << description;
}

TEST(FacadeInformation, VersionTestsFollowTheSystemVersion) {
  IWin32System* system = cast<IWin32System>(getSystem());
  ASSERT_NE(nullptr, system);
  struct Case {
    const char* name;
    bool answer;
    bool expected;
  };
  // The arguments of isOSVersionAtLeast are an NT version and a Windows 9x version, so 5, 0, 4, 10
  // reads as NT 5.0 or Windows 98, which is 4.10. Rows without a 9x counterpart pass -1 for that
  // pair.
  const Case cases[] = {
      {"NT", system->isWindowsNT(), isWindowsNT()},
      {"98 or NT5", system->isWin98OrNT5(), isOSVersionAtLeast(5, 0, 4, 10)},
      {"Me or NT5", system->isWinMeOrNT5(), isOSVersionAtLeast(5, 0, 4, 90)},
      {"2000", system->isWindows2000OrLater(), isOSVersionAtLeast(5, 0, -1, -1)},
      {"XP family", system->isWindowsXPFamily(), isNTVersionInFamily(5, 1)},
      {"XP", system->isWindowsXPOrLater(), isOSVersionAtLeast(5, 1, -1, -1)},
      {"Vista", system->isWindowsVistaOrLater(), isOSVersionAtLeast(6, 0, -1, -1)},
      {"7", system->isWindows7OrLater(), isOSVersionAtLeast(6, 1, -1, -1)},
      {"8", system->isWindows8OrLater(), isOSVersionAtLeast(6, 2, -1, -1)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.answer) << c.name;
  // The table compares two ways of asking, and both could be wrong alike. These two lines pin
  // answers that do not depend on the free functions.
  EXPECT_TRUE(system->isWindowsNT());
  EXPECT_TRUE(system->isWindows2000OrLater());
}

// An operation that is not offered throws an error carrying its class and method name. The throw
// must come before the disk is touched, so a.txt is still there at the end.
TEST(FacadeNotImplemented, OperationsNotOfferedNameThemselves) {
  P<ISystem>& system = getSystem();
  try {
    system->createTempFolder(String("a"), String(".tmp"));
    ADD_FAILURE() << "no error";
  } catch (const CMethodNotImplementedError& e) {
    EXPECT_EQ("CSystem::createTempFolder", text(e.getMethod()));
  }
  TempFolder folder;
  folder.write("a.txt", "a");
  try {
    system->deleteFile(folder.uri("a.txt").get());
    ADD_FAILURE() << "no error";
  } catch (const CMethodNotImplementedError& e) {
    EXPECT_EQ("CSystem::deleteFile", text(e.getMethod()));
  }
  EXPECT_TRUE(folder.exists("a.txt"));
}

}  // namespace

namespace {

TEST(FacadeNames, NamesAndLanguages) {
  P<ISystem>& system = getSystem();
  struct Case {
    const char* name;
    String value;
  };
  const Case cases[] = {
      {"user language", system->getUserLanguage()},
      {"system language", system->getSystemLanguage()},
      {"user", system->getUserName()},
      {"computer", system->getComputerName()},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.value.isNull()) << c.name;
    EXPECT_GT(c.value.getLength(), 0) << c.name;
    // Some Windows calls, such as GetUserNameW, count the terminating zero in the length they
    // report. Taking that length over unchanged would leave a zero as the last character of the
    // String.
    EXPECT_NE(0, c.value.charAt(c.value.getLength() - 1)) << c.name << ": no terminating zero";
  }
}

// The bits map independently: 8 to ES_SYSTEM_REQUIRED, 4 to ES_DISPLAY_REQUIRED and 2 to
// ES_CONTINUOUS. Bit 1 adds no state, so 1 alone gives 0 and 15 gives just the three states.
TEST(FacadeInformation, ExecutionStateFlags) {
  struct Case {
    int flags;
    EXECUTION_STATE state;
  };
  const Case cases[] = {
      {8 | 2, ES_SYSTEM_REQUIRED | ES_CONTINUOUS},
      {2, ES_CONTINUOUS},
      {4, ES_DISPLAY_REQUIRED},
      {1, 0},
      {8 | 4 | 2 | 1, ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED | ES_CONTINUOUS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.state, CSystem::executionStateFor(c.flags)) << "flags " << c.flags;
  }
}

// Repeated questions must get the same answer. The limits 0 and 2 are the Windows values for an
// unaware and a per-monitor aware process.
TEST(FacadeInformation, DpiAwarenessIsDecidedOnce) {
  P<ISystem>& system = getSystem();
  const bool aware = system->isProcessDpiAware();
  EXPECT_EQ(aware, system->isProcessDpiAware());
  const int awareness = system->getProcessDpiAwareness();
  EXPECT_GE(awareness, 0);
  EXPECT_LE(awareness, 2);
}

}  // namespace

namespace {

std::string uriTextOf(const P<IURI>& uri) { return uri ? text(uri->toString()) : "<null>"; }

// Callers get a folder for whatever kind they pass. Kinds 0 to 11 give a URI with a closing slash,
// and numbers outside that range, here -1 and 12, fall back to the documents of kind 0. Kind 11 is
// the computer, which has the slash too but comes under the shellid scheme.
TEST(FacadeSpecialFolders, KindsAndTheirFallbacks) {
  P<ISystem>& system = getSystem();
  const std::string documents = uriTextOf(system->getSpecialFolder(0));
  EXPECT_NE("<null>", documents);
  EXPECT_EQ('/', documents.back()) << documents;
  EXPECT_EQ(documents, uriTextOf(system->getSpecialFolder(4))) << "kind 4 is the documents too";
  EXPECT_EQ(documents, uriTextOf(system->getSpecialFolder(12))) << "an unknown kind";
  EXPECT_EQ(documents, uriTextOf(system->getSpecialFolder(-1))) << "an unknown kind";
  for (int kind = 0; kind < 12; ++kind) {
    P<IURI> folder = system->getSpecialFolder(kind);
    ASSERT_TRUE(folder) << "kind " << kind;
    EXPECT_EQ('/', uriTextOf(folder).back()) << "kind " << kind << ": " << uriTextOf(folder);
  }
  P<IURI> computer = system->getSpecialFolder(11);
  EXPECT_TRUE(computer->isScheme(String("shellid"))) << "the computer has no path";
}

// The fallbacks differ from those of getSpecialFolder: kind 11 is the computer there, but here 10
// and 11 give the documents, just as the unknown 12 does.
TEST(FacadeSpecialFolders, ShellIdsOfKinds) {
  P<ISystem>& system = getSystem();
  P<IURI> documents = system->getSpecialFolderShellId(0);
  ASSERT_TRUE(documents);
  EXPECT_TRUE(documents->isScheme(String("shellid"))) << uriTextOf(documents);
  EXPECT_EQ(uriTextOf(documents), uriTextOf(system->getSpecialFolderShellId(4)));
  for (int kind : {10, 11, 12}) {
    EXPECT_EQ(uriTextOf(documents), uriTextOf(system->getSpecialFolderShellId(kind)))
        << "kind " << kind << " falls back to the documents";
  }
  EXPECT_TRUE(system->getSpecialFolderShellId(8)) << "the shared music";
}

TEST(FacadeSpecialFolders, ApplicationDataAndDesktop) {
  P<ISystem>& system = getSystem();
  // The braces copy both pointers into a list that lives as long as the loop, so the reference
  // stays valid.
  for (const P<IURI>& folder : {system->getApplicationDataFolder(), system->getDesktopFolder()}) {
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isScheme(String("file"))) << uriTextOf(folder);
    EXPECT_EQ('/', uriTextOf(folder).back()) << uriTextOf(folder);
  }
}

// A file type of the test's own under HKEY_CLASSES_ROOT, opened by the given program;
// removed again when the test ends.
class TestFileType {
 public:
  // Windows finds the program in two steps: the default value of the extension's key names the
  // program ID, and the shell\open\command key below that ID holds the command line. For
  // .zebfacadeknown the ID is zeb2.facadetest.zebfacadeknown.
  TestFileType(const wchar_t* extension, const wchar_t* command)
      : m_extension(extension), m_progId(std::wstring(L"zeb2.facadetest") + extension) {
    setDefault(m_extension, m_progId);
    setDefault(m_progId + L"\\shell\\open\\command", command);
  }
  // RegDeleteKeyW takes away a key that is still there after its tree was deleted. The results are
  // ignored, so a key that is already gone does no harm.
  ~TestFileType() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, m_extension.c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, m_progId.c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, m_extension.c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, m_progId.c_str());
  }
  // The destructor of a copy would delete the keys while the first object still relies on them.
  TestFileType(const TestFileType&) = delete;
  TestFileType& operator=(const TestFileType&) = delete;

 private:
  static void setDefault(const std::wstring& key, const std::wstring& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS) {
      // The type then stays unregistered, and the test sees this as a missing program.
      return;
    }
    // A null value name sets the key's default value. The size is in bytes and takes in the
    // terminating zero, so a text of 3 characters is stored as (3 + 1) * 2 = 8 bytes.
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  }

  std::wstring m_extension;
  std::wstring m_progId;
};

// Wine exports wine_get_version from its ntdll.dll and Windows does not. The library is loaded in
// every Windows process, so asking for its handle is enough and nothing has to be freed.
bool runsUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

TEST(FacadeSpecialFolders, AssociatedExecutables) {
  TempFolder folder;
  folder.write("song.zebfacadeknown", "x");
  folder.write("song.zebfacadeunknown", "x");
  // The registry keys live as long as this variable, so they are removed even when an assertion or
  // the skip below leaves the test early. The command has quotes and a %1 argument, and neither
  // may show up in the resulting URI.
  TestFileType known(L".zebfacadeknown", L"\"C:\\windows\\system32\\notepad.exe\" \"%1\"");
  P<ISystem>& system = getSystem();
  EXPECT_FALSE(system->getAssociatedExecutable(folder.uri("song.zebfacadeunknown").get()))
      << "no program for an unknown type";
  P<IURI> editor = system->getAssociatedExecutable(folder.uri("song.zebfacadeknown").get());
  // The skip needs both a null result and Wine. On Windows a null result goes on to fail the
  // assertion, and a program found under Wine is checked as usual.
  if (!editor && runsUnderWine()) {
    GTEST_SKIP() << "Wine's association query finds no type for a document's path";
  }
  ASSERT_TRUE(editor);
  EXPECT_TRUE(endsWith(uriTextOf(editor), "/notepad.exe")) << uriTextOf(editor);
}

}  // namespace

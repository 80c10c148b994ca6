/*
 * Runs tables of names, paths and URIs through the shared getSystem() facade and compares the
 * results as text, then checks unique and temporary files against the real file system. The
 * temporary file test builds a CSystem of its own and follows what deleteTempFiles does to the
 * files recorded there. Unique files are made inside a TempFolder.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../support/TempFolder.h"
#include "../support/TestText.h"
#include "FacadeTestSupport.h"
#include "vemo/CURI.h"
#include "vemo/ISystem.h"
#include "vemo/WideText.h"

using namespace vemo;
using facadetest::onOwnThread;
using testsupport::TempFolder;
using testsupport::text;
using testsupport::utf8;

namespace {

// Keeps null and empty apart, because they ask for different things: for a:b/c a null replacement
// gives the escapes a%3Ab%2Fc, while an empty one drops the characters and gives abc.
String replacementOf(const char* replacement) {
  return replacement ? String(replacement) : String(null);
}

// Bad characters are replaced one for one, so the row of seven becomes seven dashes. Outer blanks
// are trimmed and the inner one stays.
TEST(FacadeValidNames, FileNames) {
  struct Case {
    const char* name;
    const char* replacement;
    const char* expected;
  };
  // An escape is a percent sign and two hex digits of the character code, so 0x01 becomes %01. The
  // accented letter and the four-byte UTF-8 character must come through unchanged.
  const Case cases[] = {
      {"a:b/c", "_", "a_b_c"},
      {"a:b/c", nullptr, "a%3Ab%2Fc"},
      {"a:b/c", "", "abc"},
      {"  padded name  ", "_", "padded name"},
      {"tab\there", "_", "tab_here"},
      {"<>\"\\|?*", "-", "-------"},
      {"line\r\nbreak", "", "linebreak"},
      {"del\x7f", "_", "del_"},
      {"ctl\x01", nullptr, "ctl%01"},
      {"caf\xc3\xa9 \xf0\x9f\x8e\xb5", "_", "caf\xc3\xa9 \xf0\x9f\x8e\xb5"},
      {"", "_", ""},
  };
  P<ISystem>& system = getSystem();
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected,
              text(system->makeValidFileName(utf8(c.name), replacementOf(c.replacement))))
        << c.name;
  }
}

// Slashes separate the parts and survive, while a backslash is replaced like other bad characters.
// The flag spares the colon after a drive letter, also behind a leading slash: /C:/dir:x keeps its
// first colon and becomes /C:/dir_x. A colon with no letter before it, as in :C/x, is replaced
// even with the flag.
TEST(FacadeValidNames, Paths) {
  struct Case {
    const char* path;
    const char* replacement;
    bool allowDriveColon;
    const char* expected;
  };
  const Case cases[] = {
      {"C:/dir/x?y", "_", true, "C:/dir/x_y"},
      {"C:/dir/x?y", "_", false, "C_/dir/x_y"},
      {"/C:/dir", "_", true, "/C:/dir"},
      {"/C:/dir:x", "_", true, "/C:/dir_x"},
      {"C:/a\\b", "_", true, "C:/a_b"},
      {"C:/a\\b", nullptr, true, "C:/a%5Cb"},
      {":C/x", "_", true, "_C/x"},
  };
  P<ISystem>& system = getSystem();
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, text(system->makeValidPath(String(c.path), replacementOf(c.replacement),
                                                     c.allowDriveColon)))
        << c.path << (c.allowDriveColon ? " with" : " without") << " the drive colon";
  }
}

// Equal prefixes and suffixes must still give two different files. Both exist with size 0 after
// the call, so the name is taken on disk and not just proposed.
TEST(FacadeUniqueFiles, NamesAreThePrefixEightHexDigitsAndTheSuffix) {
  TempFolder folder;
  P<IURI> folderUri = folder.uri("");
  P<ISystem>& system = getSystem();
  P<IURI> first = system->createUniqueFile(folderUri.get(), String("tmp"), String(".dat"));
  P<IURI> second = system->createUniqueFile(folderUri.get(), String("tmp"), String(".dat"));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // regex_match has to cover the whole text, so tmp0000001A.dat fits, while a ninth digit or a
  // lower-case one does not.
  const std::regex pattern(".*/tmp[0-9A-F]{8}\\.dat");
  for (const P<IURI>& uri : {first, second}) {
    const std::string uriText = text(uri->toString());
    EXPECT_TRUE(std::regex_match(uriText, pattern)) << uriText;
    EXPECT_TRUE(system->fileExists(uri.get())) << uriText;
    EXPECT_EQ(0, system->getFileSize(uri.get())) << uriText;
  }
  EXPECT_NE(text(first->toString()), text(second->toString()));
}

}  // namespace

namespace {

// A null text gives an empty pointer, which stands for an unknown source. An empty text still
// makes a CURI, as the row with the empty URI needs.
P<IURI> uriOf(const char* text) { return text ? P<IURI>(make<CURI>(String(text))) : P<IURI>(); }

TEST(FacadeRebase, URIsMovedUnderAnotherFolder) {
  struct Case {
    const char* name;
    const char* uri;
    const char* source;
    const char* target;
    const char* expected;  // null: refused
  };
  const Case cases[] = {
      {"a file under the source", "file:///C:/src/a/b.txt", "file:///C:/src/", "file:///D:/dst/",
       "file:///D:/dst/a/b.txt"},
      {"a file outside the source", "file:///C:/other/b.txt", "file:///C:/src/", "file:///D:/dst/",
       nullptr},
      {"a relative URI", "a/b.txt", nullptr, "file:///D:/dst/", "file:///D:/dst/a/b.txt"},
      {"a relative URI climbing out", "../x.txt", nullptr, "file:///D:/dst/", nullptr},
      {"escaped slashes climbing out", "..%2F..%2Fx.txt", nullptr, "file:///D:/dst/", nullptr},
      {"escaped backslashes of an unknown source made valid", "a%5C..%5C..%5Cx.txt", nullptr,
       "file:///D:/dst/", "file:///D:/dst/a_5C.._5C.._5Cx.txt"},
      {"an absolute path of an unknown source", "/x.txt", nullptr, "file:///D:/dst/",
       "file:///D:/dst/x.txt"},
      {"a relative file URI climbing out", "../x.txt", "file:///C:/src/", "file:///D:/dst/",
       nullptr},
      {"escaped backslashes of a file climbing out", "a%5C..%5C..%5Cx.txt", "file:///C:/src/",
       "file:///D:/dst/", nullptr},
      {"another host", "//elsewhere/share/x.txt", "file://server/src/", "file://server/share/",
       nullptr},
      {"an absolute path", "/x.txt", "file:///C:/src/", "file:///D:/dst/", nullptr},
      {"a file of the same host", "sub/x.txt", "file://server/src/", "file://server/share/",
       "file://server/share/sub/x.txt"},
      {"another scheme's names made valid", "http://host/music/a:b*.mp3", "http://host/music/",
       "file:///D:/dst/", "file:///D:/dst/a_3Ab_2A.mp3"},
      {"a target that is no folder", "a.txt", nullptr, "file:///D:/dst", nullptr},
      {"a relative target", "a.txt", nullptr, "dst/", nullptr},
      {"an absolute URI with a relative source", "file:///C:/src/a.txt", "src/", "file:///D:/dst/",
       nullptr},
      {"an empty URI", "", nullptr, "file:///D:/dst/", nullptr},
  };
  P<ISystem>& system = getSystem();
  for (const Case& c : cases) {
    P<IURI> uri = uriOf(c.uri);
    P<IURI> source = uriOf(c.source);
    P<IURI> target = uriOf(c.target);
    P<IURI> rebased = system->rebaseURI(uri.get(), source.get(), target.get());
    // The second operand is a std::string, so the contents are compared and not two pointers.
    EXPECT_EQ(c.expected ? c.expected : "<null>", rebased ? text(rebased->toString()) : "<null>")
        << c.name;
  }
}

}  // namespace

namespace {

std::wstring pathOf(const P<IURI>& uri) {
  return toWideText(getSystem()->uriToPath(uri.get(), false));
}

// Files that are already gone must not disturb deleteTempFiles, and it must empty its list even
// then. The second call shows this, since the file made again under the first name survives it.
TEST(FacadeTempFiles, MadeInTheTemporaryFolderAndForgottenTogether) {
  onOwnThread([] {
    P<win32::CSystem> system = make<win32::CSystem>();
    P<IURI> first = system->createTempFile(String("zebfacade"), String(".tmp"));
    P<IURI> second = system->createTempFile(String("zebfacade"), String(".tmp"));
    const std::string temp = text(system->getTempFolder()->toString());
    for (const P<IURI>& file : {first, second}) {
      const std::string fileText = text(file->toString());
      // Position 0 makes the folder a prefix of the file's URI; merely occurring somewhere in it
      // is not enough.
      EXPECT_EQ(0u, fileText.find(temp)) << fileText;
      EXPECT_TRUE(system->fileExists(file.get())) << fileText;
    }
    // The caller deletes them itself; the facade then has nothing to delete.
    DeleteFileW(pathOf(first).c_str());
    DeleteFileW(pathOf(second).c_str());
    system->deleteTempFiles();
    // Forgotten: a file that appears again under a recorded name is left alone.
    HANDLE again = CreateFileW(pathOf(first).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW fails on an existing file, so a valid handle also shows that the first file was
    // really gone.
    ASSERT_NE(INVALID_HANDLE_VALUE, again);
    // The handle shares nothing, so while open it would block a deletion and let the check below
    // pass for the wrong reason.
    CloseHandle(again);
    EXPECT_NO_THROW(system->deleteTempFiles());
    EXPECT_TRUE(system->fileExists(first.get()));
    DeleteFileW(pathOf(first).c_str());
  });
}

}  // namespace

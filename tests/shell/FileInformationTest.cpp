/*
 * Checks what is read from a file's version resource, size, times and name on Windows. The first
 * cases hand fixture modules to the static readVersionResource and compare its texts as UTF-8; the
 * last two build a CFileInformation from a URI. The two ways differ on failure: for a missing file
 * the static reader returns a result without a version, while the constructor throws. The tests
 * share no state, but they need the fixture modules in the test binary folder.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "../support/TempFolder.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CVersion.h"
#include "vemo/IFileTimes.h"
#include "vemo/IPathes.h"
#include "vemo/win32/CFileInformation.h"
#include "vemo/win32/CFileVersion.h"
#include "vemo/win32/FileTimeConversions.h"

using namespace vemo;
using namespace vemo::win32;

namespace {

// A null string becomes "(null)", so a comparison with "" also proves that the text is empty and
// not null. The returned std::string copies the characters before the temporary buffer is
// released.
std::string utf8(const String& text) {
  return text.isNull() ? "(null)" : static_cast<const char*>(String::toUTF8Z(text).getData());
}

// Expects an absolute folder with forward slashes and no drive, because Z: is where Wine maps the
// root: "/out/bin" and "a.dll" give "Z:\out\bin\a.dll".
String fixturePath(const char* name) {
  return String(ZEB2_TEST_BIN_DIR).replace("/", "\\").prepend("Z:").append("\\").append(name);
}

}  // namespace

TEST(FileInformationTest, ReadsTheTextsOfTheFirstTranslationOnly) {
  CFileInformation::VersionResource resource =
      CFileInformation::readVersionResource(fixturePath("shell_versioned.dll"));
  ASSERT_TRUE(resource.fileVersion);
  EXPECT_EQ("2.5.3.10", utf8(resource.fileVersion->toString()));
  // The entries follow the order of kTextNames, which also labels a failure below. The third is an
  // empty text, and the fifth holds the UTF-8 bytes of two accented letters, so a wrong code page
  // would show.
  const char* expected[8] = {"Zeb Test Makers",
                             "(c) Zeb Test Makers",
                             "",
                             "shell_versioned.dll",
                             "Zeb Fixture \xc3\xa9t\xc3\xa9",
                             "7.0",
                             "Version resource fixture",
                             "versioned"};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(expected[i], utf8(resource.texts[i]))
        << utf8(String(CFileInformation::kTextNames[i]));
}

TEST(FileInformationTest, AResourceWithoutTranslationsStillHasItsVersion) {
  CFileInformation::VersionResource resource =
      CFileInformation::readVersionResource(fixturePath("shell_untranslated.dll"));
  ASSERT_TRUE(resource.fileVersion);
  EXPECT_EQ("1.2.3.4", utf8(resource.fileVersion->toString()));
  for (const String& text : resource.texts) EXPECT_EQ("", utf8(text));
}

TEST(FileInformationTest, AFixedFileInformationShorterThanItsRecordIsNoVersion) {
  // The root block names a value of 0 bytes: there is no record to read a version from.
  CFileInformation::VersionResource resource =
      CFileInformation::readVersionResource(fixturePath("shell_emptyfixedinfo.dll"));
  EXPECT_FALSE(resource.fileVersion);
  for (const String& text : resource.texts) EXPECT_EQ("", utf8(text));
}

TEST(FileInformationTest, FilesWithoutAResourceHaveNoVersionAndEmptyTexts) {
  // The running test program serves as the file without a version resource, so it must be linked
  // without one.
  wchar_t self[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  CFileInformation::VersionResource resource = CFileInformation::readVersionResource(String(self));
  EXPECT_FALSE(resource.fileVersion);
  for (const String& text : resource.texts) EXPECT_EQ("", utf8(text));
  // A path that does not exist raises no error here, unlike in the constructor.
  CFileInformation::VersionResource missing =
      CFileInformation::readVersionResource(String("C:\\no\\such\\file.dll"));
  EXPECT_FALSE(missing.fileVersion);
}

TEST(FileInformationTest, FixedFileVersionsSplitTheirWords) {
  VS_FIXEDFILEINFO info = {};
  // MAKELONG takes the low word first, so this is 0x00020005: the high word 2 is the major number
  // and the low word 5 the minor one.
  info.dwFileVersionMS = MAKELONG(5, 2);
  info.dwFileVersionLS = MAKELONG(10, 3);
  CFileVersion version(&info);
  EXPECT_EQ(2, version.getMajor());
  EXPECT_EQ(5, version.getMinor());
  EXPECT_EQ(3, version.getBuild());
  EXPECT_EQ(10, version.getRevision());
  // The high word 0xFFFF must read as 65535, not -1, so the words are unsigned. The lower half
  // keeps 3 and 10 from above.
  info.dwFileVersionMS = 0xFFFF0001;
  EXPECT_EQ("65535.1.3.10", utf8(CFileVersion(&info).toString()));
}

TEST(FileInformationTest, SizeAndTimesComeFromTheSystemFacade) {
  String path = fixturePath("shell_versioned.dll");
  P<IURI> uri = windowsPathToURI(path);
  P<CFileInformation> information = make<CFileInformation>(uri.get());
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  ASSERT_TRUE(GetFileAttributesExW(static_cast<const wchar_t*>(String::toWCharZ(path).getData()),
                                   GetFileExInfoStandard, &data));
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // The low half is unsigned and adds no sign bits.
  int64_t size = (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  EXPECT_EQ(size, information->getFileSize());
  ASSERT_TRUE(information->getFileTimes());
  EXPECT_EQ(fileTimeToMilliseconds(&data.ftLastWriteTime),
            information->getFileTimes()->getLastWriteTime());
  EXPECT_TRUE(information->hasFileVersion());
  EXPECT_EQ("Zeb Test Makers", utf8(information->getCompanyName()));

  P<IURI> missing = windowsPathToURI(fixturePath("no_such_fixture.dll"));
  EXPECT_THROW(make<CFileInformation>(missing.get()), CFileNotFoundError);
}

// A name Windows takes for a device is refused with an error that names the device: the
// version look-up would open the device in place of a file, and a serial port (COM1)
// waits for ever. A name that only begins as a device's is a missing file like any other.
TEST(FileInformationTest, NamesWindowsTakesForDevicesAreRefused) {
  testsupport::TempFolder folder;
  const struct {
    const char* name;
    const char* device;  // empty: a file's name
  } cases[] = {
      {"nul.dll", "nul"},
      {"NUL .txt", "NUL"},
      {"com1.x.dll", "com1"},
      {"nulx.dll", ""},
  };
  for (const auto& c : cases) {
    const bool isDevice = *c.device != '\0';
    // No file of these names is created, so each case must throw; the type of the error tells a
    // device from a missing file.
    try {
      make<CFileInformation>(folder.uri(c.name).get());
      ADD_FAILURE() << c.name << ": information of no file";
    } catch (const CFileAccessDeniedError& error) {
      const std::string description = utf8(error.getDescription());
      EXPECT_TRUE(isDevice) << c.name << ": " << description;
      // The device is named as the caller spelled it, without blanks or extension: "NUL .txt" must
      // give "its device NUL.".
      EXPECT_NE(description.find(std::string("its device ") + c.device + "."), std::string::npos)
          << c.name << ": " << description;
    } catch (const CFileNotFoundError&) {
      EXPECT_FALSE(isDevice) << c.name << ": not refused";
    }
  }
}

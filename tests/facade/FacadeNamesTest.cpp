#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../support/TempFolder.h"
#include "../support/TestText.h"
#include "vemo/ISystem.h"

using namespace vemo;
using testsupport::TempFolder;
using testsupport::text;
using testsupport::utf8;

namespace {

String replacementOf(const char* replacement) {
  return replacement ? String(replacement) : String(null);
}

TEST(FacadeValidNames, FileNames) {
  struct Case {
    const char* name;
    const char* replacement;
    const char* expected;
  };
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

TEST(FacadeUniqueFiles, NamesAreThePrefixEightHexDigitsAndTheSuffix) {
  TempFolder folder;
  P<IURI> folderUri = folder.uri("");
  P<ISystem>& system = getSystem();
  P<IURI> first = system->createUniqueFile(folderUri.get(), String("tmp"), String(".dat"));
  P<IURI> second = system->createUniqueFile(folderUri.get(), String("tmp"), String(".dat"));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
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

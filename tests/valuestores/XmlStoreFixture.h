#pragma once
#include <gtest/gtest.h>

#include <string>

#include "../support/TempFolder.h"
#include "../support/TestText.h"
#include "vemo/CParseError.h"
#include "vemo/CXmlValueStoreFactory.h"
#include "vemo/IValueStore.h"

namespace valuestorestest {

const std::string kBom = "\xEF\xBB\xBF";

// XML stores made by the factory over files in a folder of the test's own.
class XmlStoreFixture : public ::testing::Test {
 protected:
  vemo::P<vemo::IValueStore> open(const std::string& name = "settings.xml", int mode = 3) {
    return vemo::make<vemo::CXmlValueStoreFactory>()->createValueStore(folder.uri(name), mode);
  }
  // The error text of opening the file, "<no error>" when it opens.
  std::string openError(const std::string& name) {
    try {
      open(name);
    } catch (const vemo::CParseError& e) {
      return testsupport::text(e.getDescription());
    }
    return "<no error>";
  }
  testsupport::TempFolder folder;
};

}  // namespace valuestorestest

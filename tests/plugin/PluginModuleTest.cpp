// The plug-in as a host sees it: the real module loaded with LoadLibraryW.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/CPluginModule.h"
#include "host/CStandInHost.h"
#include "host/TextConversion.h"
#include "vemo/String.h"
#include "zeb2/common/IPluginExtensions.h"

using namespace zeb2;
using vemo::P;

namespace {

std::vector<std::string> extensionsOf(common::IZEBPlugin* plugin, uint32_t kinds) {
  P<common::IPluginExtensions> extensions;
  plugin->getExtensions(extensions, kinds);
  std::vector<std::string> texts;
  if (!extensions) return {"<null list>"};
  for (int i = 0; i < extensions->getCount(); ++i) {
    vemo::String text;
    extensions->get(text, i);
    texts.push_back(host::toUtf8(text));
  }
  return texts;
}

}  // namespace

TEST(PluginModule, EntryPointBuildsTheNamedPlugin) {
  host::CPluginModule module;
  P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
  P<common::IZEBPlugin> plugin = module.createPlugin(standIn.get());
  ASSERT_TRUE(plugin);
  vemo::String name;
  plugin->getName(name);
  EXPECT_EQ(host::toUtf8(name), "zeb2_opus");
  EXPECT_EQ(plugin->getSupportedKinds(), 18u);
  P<vemo::IBase> other;
  plugin->createOther(other, 1, 2);
  EXPECT_FALSE(other);
}

TEST(PluginModule, ExtensionsFollowKindsAndCapability) {
  struct Case {
    const char* what;
    uint32_t kinds;
    bool capability;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"both kinds give one entry", 0x12, true, {"opus"}},
      {"source kind alone", 0x2, true, {"opus"}},
      {"format kind alone", 0x10, true, {"opus"}},
      {"no kind gives an empty list", 0, true, {}},
      {"refused capability gives an empty list", 0x12, false, {}},
  };
  host::CPluginModule module;
  for (const Case& c : cases) {
    P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
    P<common::IZEBPlugin> plugin = module.createPlugin(standIn.get());
    standIn->setCapabilityAnswer(c.capability);
    EXPECT_EQ(extensionsOf(plugin.get(), c.kinds), c.expected) << c.what;
    EXPECT_EQ(plugin->getSupportedKinds(), 18u) << c.what;
  }
}

TEST(PluginModule, DestroyingThePluginReleasesTheHost) {
  host::CPluginModule module;
  P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
  int before = standIn->getRefCount();
  {
    P<common::IZEBPlugin> first = module.createPlugin(standIn.get());
    P<common::IZEBPlugin> second = module.createPlugin(standIn.get());
    EXPECT_GT(standIn->getRefCount(), before);
  }
  EXPECT_EQ(standIn->getRefCount(), before);
}

TEST(PluginModule, RepeatedLoadAndUnloadLeaksNoHostBlock) {
  P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
  int hostLogRefsBefore = standIn->log()->getRefCount();
  for (int round = 0; round < 20; ++round) {
    host::CPluginModule module;
    P<common::IZEBPlugin> plugin = module.createPlugin(standIn.get());
    extensionsOf(plugin.get(), 0x12);
    plugin = nullptr;
    module.unload();
  }
  EXPECT_EQ(standIn->memory()->getLiveBlocks(), 0);
  EXPECT_EQ(standIn->log()->getRefCount(), hostLogRefsBefore);
}

TEST(PluginModule, RequestsWithBadArgumentsYieldNoObject) {
  host::CPluginModule module;
  P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
  P<common::IZEBPlugin> plugin = module.createPlugin(standIn.get());
  common::AudioSourceSettings shortSource = {};
  shortSource.size = 12;  // ends before the format fields
  common::AudioFormatSettings shortFormat = {};
  shortFormat.size = 100;

  P<common::ISource> source;
  plugin->createSource(source, nullptr, 0x2, 0, nullptr);
  EXPECT_FALSE(source) << "null URI and record";
  P<common::IFormat> format;
  plugin->createFormat(format, nullptr, 0x10, 0, &shortFormat);
  EXPECT_FALSE(format) << "null URI, short record";
  int questions = standIn->getCapabilityQuestions();
  plugin->createSource(source, nullptr, 0x10, 0, &shortSource);
  plugin->createFormat(format, nullptr, 0x2, 0, &shortFormat);
  EXPECT_FALSE(source);
  EXPECT_FALSE(format);
  EXPECT_EQ(standIn->getCapabilityQuestions(), questions) << "a wrong kind asks the host nothing";
}

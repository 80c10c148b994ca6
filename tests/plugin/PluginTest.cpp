// The plug-in object built in-process on the stand-in host: what it keeps of the host,
// how it connects the foundation's log to the host's log, and what its requests yield.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/CStandInHost.h"
#include "host/SettingsRecords.h"
#include "host/TextConversion.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CURI.h"
#include "vemo/ILogManager.h"
#include "vemo/String.h"
#include "zeb2/common/HostLogBridge.h"
#include "zeb2/opus/CPlugin.h"

using namespace zeb2;
using vemo::make;
using vemo::P;
using vemo::String;

namespace {

// Building a plug-in connects its host's log, and that registration belongs to the process.
// Clearing it on both sides of a test keeps the adapter counts below independent of the order in
// which tests run.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override { common::disconnectHostLogs(); }
  void TearDown() override { common::disconnectHostLogs(); }

  static P<common::IZEBPlugin> makePlugin(host::CStandInHost* standIn) {
    return make<opus::CPlugin>(standIn);
  }
  static void logWarning(const char* text) {
    // Level 2 is a warning, high enough to pass the threshold, and it arrives at the host as level
    // 1.
    vemo::getLogManager()->log(2, String("test"), String(text), -1, -1);
  }
  static std::vector<std::string> textsOf(host::CStandInHost* standIn) {
    std::vector<std::string> texts;
    for (const auto& entry : standIn->log()->entries()) texts.push_back(entry.text);
    return texts;
  }
};

// The second plug-in finds the host's log already connected, so it adds no adapter and the warning
// arrives once, not twice.
TEST_F(PluginTest, TwoPluginsOnOneHostShareOneAdapter) {
  P<host::CStandInHost> standIn = make<host::CStandInHost>();
  P<common::IZEBPlugin> first = makePlugin(standIn.get());
  P<common::IZEBPlugin> second = makePlugin(standIn.get());
  EXPECT_EQ(1u, common::getHostLogAdapters().size());
  logWarning("once");
  const auto entries = standIn->log()->entries();
  ASSERT_EQ(1u, entries.size()) << "one registration";
  EXPECT_EQ(1, entries[0].level);
  EXPECT_EQ("once", entries[0].text);
}

// Destroying one plug-in disconnects the logs of all hosts, not just its own. The second plug-in
// stays alive here, yet its host stops receiving entries too.
TEST_F(PluginTest, DestroyingAPluginStopsDeliveryForEveryHostLog) {
  P<host::CStandInHost> first = make<host::CStandInHost>();
  P<host::CStandInHost> second = make<host::CStandInHost>();
  P<common::IZEBPlugin> firstPlugin = makePlugin(first.get());
  P<common::IZEBPlugin> secondPlugin = makePlugin(second.get());
  logWarning("both");
  // This drops the one reference the test holds, which destroys the plug-in before the next entry
  // is logged.
  firstPlugin = nullptr;
  logWarning("neither");
  EXPECT_EQ(std::vector<std::string>{"both"}, textsOf(first.get()));
  EXPECT_EQ(std::vector<std::string>{"both"}, textsOf(second.get()))
      << "also the host of the plug-in still alive";
  EXPECT_TRUE(common::getHostLogAdapters().empty());
}

TEST_F(PluginTest, APluginBuiltLaterConnectsTheHostLogAgain) {
  P<host::CStandInHost> standIn = make<host::CStandInHost>();
  // The returned pointer is a temporary, so the plug-in is built and destroyed within this
  // statement. Its host log is disconnected again by the time "lost" is logged.
  makePlugin(standIn.get());
  logWarning("lost");
  P<common::IZEBPlugin> later = makePlugin(standIn.get());
  logWarning("delivered");
  EXPECT_EQ(std::vector<std::string>{"delivered"}, textsOf(standIn.get()));
}

TEST_F(PluginTest, KeepsTheHostButNotItsLog) {
  P<host::CStandInHost> standIn = make<host::CStandInHost>();
  const int hostRefs = standIn->getRefCount();
  const int logRefs = standIn->log()->getRefCount();
  P<common::IZEBPlugin> plugin = makePlugin(standIn.get());
  EXPECT_EQ(hostRefs + 1, standIn->getRefCount());
  EXPECT_EQ(logRefs + 1, standIn->log()->getRefCount()) << "the adapter's reference alone";
  // The plug-in is still alive at this point. The log's count falling back to its start shows that
  // the plug-in has no reference to the log itself.
  common::disconnectHostLogs();
  EXPECT_EQ(logRefs, standIn->log()->getRefCount());
  plugin = nullptr;
  EXPECT_EQ(hostRefs, standIn->getRefCount());
}

// The constructor must throw without leaving an adapter behind, since no plug-in object would
// exist to disconnect it.
TEST_F(PluginTest, ANullHostIsRefused) {
  EXPECT_THROW(makePlugin(nullptr), vemo::CInvalidArgError);
  EXPECT_TRUE(common::getHostLogAdapters().empty());
}

TEST_F(PluginTest, RequestsYieldObjectsOnlyWhenTheHostHasTheCapability) {
  P<host::CStandInHost> standIn = make<host::CStandInHost>();
  P<common::IZEBPlugin> plugin = makePlugin(standIn.get());
  // The file need not exist: building a source or a format does not open it, so a request can
  // succeed with this address.
  P<vemo::CURI> uri = make<vemo::CURI>(String("file:///c:/missing.opus"));
  const common::AudioSourceSettings sourceRecord = host::makeSourceSettings(44100, 2, 2);
  const common::AudioFormatSettings formatRecord = host::makeFormatSettings(44100, 2, 2);
  for (bool capability : {true, false}) {
    SCOPED_TRACE(capability ? "capability granted" : "capability refused");
    standIn->setCapabilityAnswer(capability);
    // The counter runs on over both rounds, so each round compares with its own start. Each of the
    // two requests asks the host once, and that holds when the answer is no.
    const int questions = standIn->getCapabilityQuestions();
    // The pointers are declared inside the loop and start null, so an object from the granted
    // round cannot pass for a result of the refused one.
    P<common::ISource> source;
    plugin->createSource(source, uri.get(), common::kKindSource, 0, &sourceRecord);
    P<common::IFormat> format;
    plugin->createFormat(format, uri.get(), common::kKindFormat, 0, &formatRecord);
    EXPECT_EQ(capability, !source.isNull()) << "nothing is opened while building";
    EXPECT_EQ(capability, !format.isNull());
    EXPECT_EQ(questions + 2, standIn->getCapabilityQuestions());
  }
}

}  // namespace

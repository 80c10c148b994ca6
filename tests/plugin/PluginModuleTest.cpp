// The plug-in as a host sees it: the real module loaded with LoadLibraryW.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/CPluginModule.h"
#include "host/CStandInHost.h"
#include "host/SettingsRecords.h"
#include "host/TextConversion.h"
#include "vemo/CException.h"
#include "vemo/CURI.h"
#include "vemo/Cast.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/String.h"
#include "zeb2/audio/CAudioChunk.h"
#include "zeb2/common/CZEBEOFError.h"
#include "zeb2/common/IAudioFormat.h"
#include "zeb2/common/IAudioSource.h"
#include "zeb2/common/IPluginExtensions.h"

using namespace zeb2;
using vemo::P;

namespace {

// A missing list comes back as the single entry "<null list>", so a comparison can tell it from a
// list that exists but is empty.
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

const wchar_t kModuleName[] = L"zeb2_opus.dll";

// GetModuleHandleW takes no reference on the module, so asking does not itself keep it loaded.
bool moduleLoaded() { return GetModuleHandleW(kModuleName) != nullptr; }

// A file of the temporary folder as a "file:///" URI, and the file deleted at the end.
struct TempOpusFile {
  // Only builds the path and creates no file. GetTempPathW ends its result with a backslash, so
  // the name can follow directly.
  explicit TempOpusFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    path = std::wstring(folder) + name;
  }
  // Deleting a file that was never written simply fails, so tests that never open the format can
  // use this type too.
  ~TempOpusFile() { DeleteFileW(path.c_str()); }
  P<vemo::IURI> uri() const {
    std::wstring forward = path;
    std::replace(forward.begin(), forward.end(), L'\\', L'/');
    return vemo::make<vemo::CURI>(vemo::String(L"file:///") +
                                  vemo::String::fromWChar(forward.c_str()));
  }
  std::wstring path;
};

P<audio::IAudioChunk> silentChunk(host::CStandInHost* standIn, int bytes) {
  P<vemo::IMemoryBlock> block = standIn->memory()->allocate(bytes);
  block->fill(0);
  return vemo::make<audio::CAudioChunk>(0.0, block.get());
}

// Writes a tenth of a second through a format and reads it back through a source.
void writeAndRead(common::IZEBPlugin* plugin, host::CStandInHost* standIn, vemo::IURI* uri) {
  // ASSERT_TRUE needs a function returning void, and a failure here leaves this helper but not the
  // test that called it.
  common::AudioFormatSettings formatSettings = host::makeFormatSettings(48000, 2, 2);
  P<common::IFormat> format;
  plugin->createFormat(format, uri, common::kKindFormat, 0, &formatSettings);
  common::IAudioFormat* writer = vemo::cast<common::IAudioFormat>(format);
  ASSERT_TRUE(writer);
  writer->setBitrate(64000, 0, 0);
  writer->open();
  ASSERT_TRUE(writer->isOpen());
  // A frame takes 4 bytes, so 4800 frames make 19200 bytes, a tenth of a second at 48000 Hz.
  writer->writeAudioChunk(silentChunk(standIn, 4800 * 4));
  // The writer is closed before the source opens the same file, so the reader meets a finished
  // one.
  writer->close();

  common::AudioSourceSettings sourceSettings = host::makeSourceSettings(44100, 2, 2);
  P<common::ISource> source;
  plugin->createSource(source, uri, common::kKindSource, 0, &sourceSettings);
  common::IAudioSource* reader = vemo::cast<common::IAudioSource>(source);
  ASSERT_TRUE(reader);
  reader->open();
  ASSERT_TRUE(reader->isOpen());
  // The chunk, source and format are all released when this function returns, ahead of the
  // caller's unload.
  P<audio::IAudioChunk> chunk;
  reader->getNextAudioChunk(chunk);
  EXPECT_TRUE(chunk);
  reader->close();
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
  // 18 is 0x12, the source kind 0x2 and the format kind 0x10 together.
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
    // The answer is set after the plug-in is built, so the refused case passes only if the host's
    // answer is taken no earlier than the extensions query.
    standIn->setCapabilityAnswer(c.capability);
    EXPECT_EQ(extensionsOf(plugin.get(), c.kinds), c.expected) << c.what;
    // The supported kinds stay at 18 even when the capability is refused, unlike the extension
    // list.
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

// Each round loads the module, writes and reads a file, and unloads. The block and log reference
// counts are checked after all 20 rounds, so even a small leak per round would have added up.
TEST(PluginModule, RepeatedLoadAndUnloadLeaksNoHostBlock) {
  P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
  int hostLogRefsBefore = standIn->log()->getRefCount();
  TempOpusFile file(L"zeb2-module-cycles.opus");
  // A module left loaded by an earlier test would make the checks after each unload meaningless.
  ASSERT_FALSE(moduleLoaded());
  for (int round = 0; round < 20; ++round) {
    host::CPluginModule module;
    P<common::IZEBPlugin> plugin = module.createPlugin(standIn.get());
    // The temporary URI lives until the end of this statement, which keeps the raw pointer valid
    // for the whole call.
    writeAndRead(plugin.get(), standIn.get(), file.uri().get());
    // The plug-in goes before the unload because the code that destroys it is inside the module.
    plugin = nullptr;
    module.unload();
    ASSERT_FALSE(moduleLoaded()) << "round " << round;
  }
  EXPECT_EQ(standIn->memory()->getLiveBlocks(), 0);
  EXPECT_EQ(standIn->log()->getRefCount(), hostLogRefsBefore);
}

// Unwinding destroys the format, the plug-in and then the module object before the handler runs.
// Freeing the DLL at that point would take away the code the error still needs, so the unload is
// deferred and counted.
TEST(PluginModule, StaysLoadedUntilItsExceptionIsHandled) {
  P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
  TempOpusFile file(L"zeb2-module-inflight.opus");
  std::string description;
  try {
    host::CPluginModule module;
    P<common::IZEBPlugin> plugin = module.createPlugin(standIn.get());
    common::AudioFormatSettings settings = host::makeFormatSettings(48000, 2, 2);
    P<common::IFormat> format;
    plugin->createFormat(format, file.uri().get(), common::kKindFormat, 0, &settings);
    common::IAudioFormat* writer = vemo::cast<common::IAudioFormat>(format);
    ASSERT_TRUE(writer);
    // Never opened: the module raises its own error, and the module object goes
    // while that error is on its way here.
    writer->writeAudioChunk(silentChunk(standIn.get(), 4));
  } catch (const vemo::CException& error) {
    EXPECT_TRUE(moduleLoaded());
    // The text is copied into a string of the test, which stays usable after the error and the
    // module are gone.
    description = host::toUtf8(error.getDescription());
  }
  EXPECT_EQ(description, "COGGFormat: writeAudioChunk failed (format not open)");
  EXPECT_EQ(host::CPluginModule::deferredUnloads(), 1u);
  // Leaving the handler frees nothing by itself; the deferred unload waits for the next module
  // object to go.
  EXPECT_TRUE(moduleLoaded());
  { host::CPluginModule later; }
  EXPECT_EQ(host::CPluginModule::deferredUnloads(), 0u);
  EXPECT_FALSE(moduleLoaded()) << "a later unload with nothing in flight frees it";
  EXPECT_EQ(standIn->memory()->getLiveBlocks(), 0);
}

// The module's error raised on another thread, with the module object gone while it
// is on its way to the handler there.
void raiseModuleErrorWhileUnloading(host::CStandInHost* standIn, const TempOpusFile& file) {
  // The module is declared first, so unwinding destroys it last, after the format and plug-in
  // whose code it holds.
  host::CPluginModule module;
  P<common::IZEBPlugin> plugin = module.createPlugin(standIn);
  common::AudioFormatSettings settings = host::makeFormatSettings(48000, 2, 2);
  P<common::IFormat> format;
  plugin->createFormat(format, file.uri().get(), common::kKindFormat, 0, &settings);
  common::IAudioFormat* writer = vemo::cast<common::IAudioFormat>(format);
  if (writer) writer->writeAudioChunk(silentChunk(standIn, 4));
}

// A clean unload on one thread leaves a module whose error another thread is still
// handling; once that thread is done, a later unload frees it.
TEST(PluginModule, AnotherThreadsCleanUnloadKeepsAModuleWhoseErrorIsBeingHandled) {
  P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
  TempOpusFile file(L"zeb2-module-other-thread.opus");
  // Two signals fix the order: handling tells the test that the other thread is inside its
  // handler, and othersDone lets that handler go on.
  std::promise<void> handling, othersDone;
  std::shared_future<void> othersDoneSignal = othersDone.get_future().share();
  std::string description;
  bool loadedWhileHandling = false;
  std::thread handler([&] {
    try {
      raiseModuleErrorWhileUnloading(standIn.get(), file);
    } catch (const vemo::CException& error) {
      handling.set_value();
      othersDoneSignal.wait();
      // The error's description is the module's code.
      loadedWhileHandling = moduleLoaded();
      // The description is read only if the module is still there, so a module freed too early
      // fails the test instead of crashing it.
      if (loadedWhileHandling) description = host::toUtf8(error.getDescription());
    }
  });
  // Once this returns, the other thread's module object has already been unwound, so its deferred
  // unload can be counted.
  handling.get_future().wait();
  EXPECT_EQ(host::CPluginModule::deferredUnloads(), 1u);
  { host::CPluginModule other; }
  EXPECT_TRUE(moduleLoaded()) << "freed while the other thread handles its error";
  // Still 1: the second unload neither carried out the waiting one nor added another.
  EXPECT_EQ(host::CPluginModule::deferredUnloads(), 1u);
  // The signal must come before the join, since the handler waits for it and the join would
  // otherwise never return.
  othersDone.set_value();
  handler.join();
  EXPECT_TRUE(loadedWhileHandling);
  EXPECT_EQ(description, "COGGFormat: writeAudioChunk failed (format not open)");

  { host::CPluginModule later; }
  EXPECT_EQ(host::CPluginModule::deferredUnloads(), 0u);
  EXPECT_FALSE(moduleLoaded()) << "the handling thread has ended";
  EXPECT_EQ(standIn->memory()->getLiveBlocks(), 0);
}

// The first two requests use the right kind with a null URI and a missing or short record; the
// last two swap the kinds, asking for a source with 0x10 and a format with 0x2.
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
  // Taken here because the earlier requests may have asked the host already; only a rise after
  // this point counts.
  int questions = standIn->getCapabilityQuestions();
  plugin->createSource(source, nullptr, 0x10, 0, &shortSource);
  plugin->createFormat(format, nullptr, 0x2, 0, &shortFormat);
  EXPECT_FALSE(source);
  EXPECT_FALSE(format);
  EXPECT_EQ(standIn->getCapabilityQuestions(), questions) << "a wrong kind asks the host nothing";
}

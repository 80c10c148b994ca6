// The plug-in's own objects, in-process: the log bridge, the extension list, the audio
// chunk and the framework errors.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestDataInStream.h"
#include "host/CRecordingHostLog.h"
#include "host/TextConversion.h"
#include "vemo/CDataOutStream.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/ILogManager.h"
#include "zeb2/audio/CAudioChunk.h"
#include "zeb2/common/CPluginExtensions.h"
#include "zeb2/common/CZEBEOFError.h"
#include "zeb2/common/CZEBError.h"
#include "zeb2/common/HostLogBridge.h"

using namespace zeb2;
using vemo::make;
using vemo::P;
using vemo::String;

namespace {

// Serialises an object through the typed writer over a memory stream.
template <class Serializable>
std::vector<uint8_t> serialized(Serializable* object) {
  // The chain runs from the typed writer through the stream into the block. The block is held by a
  // pointer of its own, so its bytes can be read once serialize has returned.
  P<vemo::IMemoryBlock> block = make<vemo::CMemoryBlock>();
  P<vemo::CMemoryIOStream> stream = make<vemo::CMemoryIOStream>(block.get());
  P<vemo::CDataOutStream> data = make<vemo::CDataOutStream>(stream.get());
  object->serialize(data.get());
  // A const pointer can only call the const getData. The bytes are copied into the vector here,
  // before the block is released at the end of the function.
  const uint8_t* bytes = static_cast<const vemo::IMemoryBlock*>(block.get())->getData();
  return std::vector<uint8_t>(bytes, bytes + block->getSize());
}

// The least significant byte comes first: le32(7680), which is 0x1E00, gives 00 1E 00 00.
std::vector<uint8_t> le32(uint32_t value) {
  return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// Connected host logs are state of the whole process, not of a test. They are dropped before each
// test as well as after it, so an adapter left by another suite cannot receive entries or change
// the result of a connect.
class HostLogBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { common::disconnectHostLogs(); }
  void TearDown() override { common::disconnectHostLogs(); }
};

}  // namespace

// The two scales run in opposite directions: foundation levels rise with severity, host levels
// fall. Levels 1 to 3 arrive as 3 minus the level, so a warning (2) arrives as 1, and anything
// above 3 stays at 0 instead of going negative.
TEST_F(HostLogBridgeTest, LevelsAreMirroredAndTheThresholdDropsVerboseEntries) {
  struct Case {
    const char* what;
    int foundationLevel;
    int expectedHostLevel;  // -1: not delivered
  };
  const Case cases[] = {
      {"verbose entries fall below the threshold", 0, -1},
      {"info", 1, 2},
      {"warning", 2, 1},
      {"error is the host's most severe", 3, 0},
      {"unknown high level maps to most severe", 7, 0},
      {"negative level falls below the threshold", -1, -1},
  };
  P<host::CRecordingHostLog> hostLog = make<host::CRecordingHostLog>();
  ASSERT_TRUE(common::connectHostLog(hostLog.get()));
  for (const Case& c : cases) {
    // The recorder collects entries across cases, so it is emptied first. Otherwise the count of
    // one below would fail from the second delivered entry on.
    hostLog->clear();
    // The entry goes through the log manager, where the threshold of the connection applies.
    // Called directly, the adapter does pass debug entries on, as
    // ConvenienceOperationsAndExceptionsReachTheHost shows.
    vemo::getLogManager()->log(c.foundationLevel, String("test"), String(c.what), -1, -1);
    auto entries = hostLog->entries();
    if (c.expectedHostLevel < 0) {
      EXPECT_TRUE(entries.empty()) << c.what;
    } else {
      // The fatal form is needed because the next lines index the first entry.
      ASSERT_EQ(entries.size(), 1u) << c.what;
      EXPECT_EQ(entries[0].level, c.expectedHostLevel) << c.what;
      EXPECT_EQ(entries[0].text, c.what);
    }
  }
}

// Connecting reports true only when it makes a new registration. A null log and a log that is
// already connected both give false, and the second connect must not cause entries to arrive
// twice.
TEST_F(HostLogBridgeTest, OneAdapterPerHostLogUntilDisconnected) {
  P<host::CRecordingHostLog> hostLog = make<host::CRecordingHostLog>();
  EXPECT_FALSE(common::connectHostLog(nullptr));
  EXPECT_TRUE(common::connectHostLog(hostLog.get()));
  EXPECT_FALSE(common::connectHostLog(hostLog.get()));
  vemo::getLogManager()->log(2, String("test"), String("once"), -1, -1);
  EXPECT_EQ(hostLog->entries().size(), 1u) << "one registration";

  common::disconnectHostLogs();
  // The recorder still holds "once", so a count that stays at 1 shows that "after" was not
  // delivered.
  vemo::getLogManager()->log(2, String("test"), String("after"), -1, -1);
  EXPECT_EQ(hostLog->entries().size(), 1u) << "no delivery after disconnect";
  EXPECT_TRUE(common::connectHostLog(hostLog.get())) << "a new connect registers again";
  vemo::getLogManager()->log(2, String("test"), String("again"), -1, -1);
  // The two entries are "once" and "again"; the one logged while disconnected is not delivered
  // later.
  EXPECT_EQ(hostLog->entries().size(), 2u);
}

// Here the mapping is read the other way: the adapter turns the host's own level into a foundation
// level, again as 3 minus the value.
TEST(VemoToZebLog, HostLevelsReadAsFoundationLevels) {
  const int expected[] = {3, 2, 1, 0};
  P<host::CRecordingHostLog> hostLog = make<host::CRecordingHostLog>();
  P<common::CVemoToZebLog> adapter = make<common::CVemoToZebLog>(hostLog.get());
  for (int hostLevel = 0; hostLevel < 4; ++hostLevel) {
    hostLog->setLevel(hostLevel);
    EXPECT_EQ(adapter->getLevel(), expected[hostLevel]) << hostLevel;
  }
  // A host level above 3 would come out as -2 by subtraction; the adapter has to stop at 3.
  hostLog->setLevel(5);
  EXPECT_EQ(adapter->getLevel(), 3);
  // The host level is still 5 here, and the error must arrive all the same, as host level 0.
  adapter->logError(String("category"), String("through the table"));
  ASSERT_EQ(hostLog->entries().size(), 1u);
  EXPECT_EQ(hostLog->entries()[0].level, 0);
}

TEST(VemoToZebLog, ConvenienceOperationsAndExceptionsReachTheHost) {
  P<host::CRecordingHostLog> hostLog = make<host::CRecordingHostLog>();
  P<common::CVemoToZebLog> adapter = make<common::CVemoToZebLog>(hostLog.get());
  vemo::ILog* log = adapter.get();
  log->logDebug(String("c"), String("debug"));
  log->logInfo(String("c"), String("info"));
  log->logWarning(String("c"), String("warning"));
  // An exception is logged as an error, with "exception: " put before its description.
  log->logException(String("c"), common::CZEBEOFError(String("the end")));
  // Straight at the adapter, a level off either end of the scale becomes the host's most severe.
  // The same -1 sent through the log manager is dropped by the threshold before it gets this far.
  log->log(-1, String("c"), String("below the scale"), 5, 6);
  log->log(7, String("c"), String("above the scale"), 5, 6);
  const auto entries = hostLog->entries();
  ASSERT_EQ(entries.size(), 6u);
  const int expectedLevels[] = {3, 2, 1, 0, 0, 0};
  const char* expectedTexts[] = {
      "debug", "info", "warning", "exception: the end", "below the scale", "above the scale"};
  for (size_t n = 0; n < entries.size(); ++n) {
    EXPECT_EQ(entries[n].level, expectedLevels[n]) << n;
    EXPECT_EQ(entries[n].text, expectedTexts[n]) << n;
  }
}

// add turns the entry into lower case before it looks for a duplicate: "OPUS" is stored as "opus",
// so the second add finds it and returns false. contains does no such conversion, so a caller has
// to pass the lower-case form.
TEST(PluginExtensions, AddLowerCasesAndKeepsOneCopy) {
  P<common::CPluginExtensions> list = make<common::CPluginExtensions>();
  EXPECT_TRUE(list->add(String("OPUS")));
  EXPECT_FALSE(list->add(String("opus")));
  EXPECT_EQ(list->getCount(), 1);
  String entry;
  list->get(entry, 0);
  EXPECT_EQ(host::toUtf8(entry), "opus");
  EXPECT_TRUE(list->contains(String("opus")));
  EXPECT_FALSE(list->contains(String("OPUS"))) << "contains compares exactly";
}

TEST(PluginExtensions, GetRefusesAnIndexOutsideTheList) {
  P<common::CPluginExtensions> list = make<common::CPluginExtensions>();
  String entry;
  EXPECT_THROW(list->get(entry, 0), vemo::CInvalidArgError) << "empty list";
  list->add(String("opus"));
  // With one entry only index 0 is valid; -1 and 1 are its nearest neighbours on either side.
  for (int index : {-1, 1}) {
    EXPECT_THROW(list->get(entry, index), vemo::CInvalidArgError) << index;
  }
}

TEST(PluginExtensions, SerialisedFormAndReadingBack) {
  P<common::CPluginExtensions> empty = make<common::CPluginExtensions>();
  EXPECT_EQ(serialized(empty.get()), le32(0));

  P<common::CPluginExtensions> list = make<common::CPluginExtensions>();
  list->add(String("opus"));
  // The form is a 32-bit count, then for each entry a 32-bit length and its bytes without a
  // terminator. One "opus" therefore takes 4 + 4 + 4 = 12 bytes.
  std::vector<uint8_t> expected = le32(1);
  for (uint8_t byte : le32(4)) expected.push_back(byte);
  for (char c : std::string("opus")) expected.push_back(uint8_t(c));
  EXPECT_EQ(serialized(list.get()), expected);

  // The input holds the same upper-case entry twice, which add would have stored once and in lower
  // case. deserialize does neither, and it keeps what the list already had, so the count becomes 1
  // + 2 = 3.
  std::vector<uint8_t> input = le32(2);
  for (int i = 0; i < 2; ++i) {
    for (uint8_t byte : le32(4)) input.push_back(byte);
    for (char c : std::string("OPUS")) input.push_back(uint8_t(c));
  }
  P<CTestDataInStream> in = make<CTestDataInStream>(input);
  EXPECT_TRUE(list->deserialize(in.get()));
  ASSERT_EQ(list->getCount(), 3) << "read entries are appended as they stand";
  String second;
  // Index 0 is the "opus" added before; 1 and 2 are the entries read from the stream.
  list->get(second, 2);
  EXPECT_EQ(host::toUtf8(second), "OPUS");
}

TEST(AudioChunk, SerialisesTimeSizeAndBytesAndReadsThemBack) {
  std::vector<uint8_t> pcm(7680);
  // The factor 7 is odd, so the values run through all 256 bytes before they repeat, and samples
  // shifted by a few bytes would not compare equal.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(i * 7);
  P<vemo::IMemoryBlock> block = make<vemo::CMemoryBlock>(int(pcm.size()), pcm.data());
  P<audio::CAudioChunk> chunk = make<audio::CAudioChunk>(1.5, block.get());
  std::vector<uint8_t> bytes = serialized(chunk.get());
  // The layout is an 8-byte time, a 4-byte size and then the samples, 7692 bytes in all.
  ASSERT_EQ(bytes.size(), 8u + 4u + 7680u);
  double time;
  // The time is copied out because the vector holds plain bytes; reading them through a double
  // pointer would break the aliasing rules.
  std::memcpy(&time, bytes.data(), 8);
  EXPECT_EQ(time, 1.5);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12), le32(7680));
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), bytes.begin() + 12));

  // The copy starts with time 0 and an empty block, so the values checked below can only come from
  // the stream.
  P<audio::CAudioChunk> copy = make<audio::CAudioChunk>(0.0, make<vemo::CMemoryBlock>().get());
  P<CTestDataInStream> in = make<CTestDataInStream>(bytes);
  EXPECT_TRUE(copy->deserialize(in.get()));
  EXPECT_EQ(copy->getTime(), 1.5);
  ASSERT_EQ(copy->getSize(), 7680);
  EXPECT_EQ(std::memcmp(copy->getData(), pcm.data(), pcm.size()), 0);

  P<vemo::IMemoryBlock> same;
  chunk->getMemoryBlock(same);
  EXPECT_EQ(same.get(), block.get()) << "the chunk hands out its own block";
  // The chunk must follow its block here: a size remembered from construction would still read
  // 7680.
  same->setSize(3);
  EXPECT_EQ(chunk->getSize(), 3) << "a change through the block shows in the chunk";
  EXPECT_EQ(chunk->getData(), static_cast<const vemo::IMemoryBlock*>(block.get())->getData());
}

TEST(FrameworkErrors, NamesAndClonesKeepTheirClass) {
  common::CZEBError error(String("x"));
  EXPECT_EQ(host::toUtf8(error.getName()), "CZEBError");
  // The clone comes back as a pointer to the base class, so a dynamic_cast is needed to tell
  // whether clone kept the derived class or made a plain CException.
  P<vemo::CException> errorClone = error.clone();
  EXPECT_NE(dynamic_cast<common::CZEBError*>(errorClone.get()), nullptr);

  common::CZEBEOFError eof(String("COpusSource::getNextAudioChunk()"));
  P<vemo::CException> eofClone = eof.clone();
  // This check is fatal because the lines after it use the clone.
  ASSERT_NE(dynamic_cast<common::CZEBEOFError*>(eofClone.get()), nullptr);
  EXPECT_EQ(host::toUtf8(eofClone->getName()), "CZEBEOFError");
  EXPECT_EQ(host::toUtf8(eofClone->getDescription()), "COpusSource::getNextAudioChunk()");
}

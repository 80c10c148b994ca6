/*
 * Tests how a value store manager picks a factory: it asks the registered ones in order, takes the
 * first store made and lets an error through. CJournalFactory plays the factories with fixed
 * answers and writes its name to a vector owned by the test, so the journal shows who was asked
 * and in what order. The last test runs the JSON factory alone, over a table of URIs.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ValuesTestSupport.h"
#include "vemo/CError.h"
#include "vemo/CJsonValueStoreFactory.h"
#include "vemo/CObject.h"
#include "vemo/CURI.h"
#include "vemo/CValueStoreManager.h"

using namespace vemo;

namespace {

// A factory that records each question in a shared journal and answers with its store,
// null, or an error.
class CJournalFactory : public CObject, public virtual IValueStoreFactory {
 public:
  enum Answer { kNothing, kStore, kThrow };

  // The journal is borrowed and must outlive the factory. The tests declare it before the manager,
  // which is therefore destroyed first.
  CJournalFactory(const std::string& name, Answer answer, std::vector<std::string>* journal)
      : m_name(name), m_answer(answer), m_journal(journal) {}

  P<IValueStore> createValueStore(IURI* /*uri*/, int mode) override {
    // The name is written before the answer is chosen, so a factory that throws or gives null
    // still shows in the journal.
    m_journal->push_back(m_name);
    if (m_answer == kThrow) throw CError(String("factory failed"), String(null));
    if (m_answer == kNothing) return nullptr;
    // The mode goes into the store, which lets a test see that the manager passed it through.
    return make<valuestest::CInertValueStore>(mode);
  }

 private:
  std::string m_name;
  Answer m_answer;
  std::vector<std::string>* m_journal;
};

P<IURI> anyUri() { return make<CURI>(String("file:///C:/settings.json")); }

TEST(ValueStoreManagerTest, EmptyManagerMakesNothing) {
  P<CValueStoreManager> manager = make<CValueStoreManager>();
  EXPECT_TRUE(manager->createValueStore(anyUri(), 3).isNull());
}

TEST(ValueStoreManagerTest, FactoriesAreAskedInRegistrationOrderUntilOneMakesAStore) {
  std::vector<std::string> journal;
  P<CValueStoreManager> manager = make<CValueStoreManager>();
  manager->registerFactory(make<CJournalFactory>("a", CJournalFactory::kNothing, &journal));
  manager->registerFactory(make<CJournalFactory>("b", CJournalFactory::kStore, &journal));
  manager->registerFactory(make<CJournalFactory>("c", CJournalFactory::kStore, &journal));
  P<IValueStore> store = manager->createValueStore(anyUri(), 3);
  ASSERT_FALSE(store.isNull());
  EXPECT_EQ(3, store->getMode());
  // Factory c could also make a store, but the search ended at b, so its name is missing.
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), journal);
}

TEST(ValueStoreManagerTest, NoFactoryHandlingTheUriGivesNull) {
  std::vector<std::string> journal;
  P<CValueStoreManager> manager = make<CValueStoreManager>();
  manager->registerFactory(make<CJournalFactory>("a", CJournalFactory::kNothing, &journal));
  manager->registerFactory(make<CJournalFactory>("b", CJournalFactory::kNothing, &journal));
  EXPECT_TRUE(manager->createValueStore(anyUri(), 1).isNull());
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), journal);
}

// Registration keeps duplicates: two entries journal t twice, one removal leaves a single t, and a
// second removal leaves none.
TEST(ValueStoreManagerTest, FactoryRegisteredTwiceIsAskedTwiceAndUnregisteredOnceAtATime) {
  std::vector<std::string> journal;
  P<CValueStoreManager> manager = make<CValueStoreManager>();
  P<CJournalFactory> twice = make<CJournalFactory>("t", CJournalFactory::kNothing, &journal);
  manager->registerFactory(twice);
  manager->registerFactory(twice);
  manager->createValueStore(anyUri(), 1);
  EXPECT_EQ((std::vector<std::string>{"t", "t"}), journal);

  journal.clear();
  manager->unregisterFactory(twice);
  manager->createValueStore(anyUri(), 1);
  EXPECT_EQ((std::vector<std::string>{"t"}), journal);

  journal.clear();
  manager->unregisterFactory(twice);
  manager->unregisterFactory(twice);  // no longer registered: ignored
  manager->createValueStore(anyUri(), 1);
  EXPECT_TRUE(journal.empty());
}

TEST(ValueStoreManagerTest, ThrowingFactoryStopsTheSearchAndLeavesTheManagerUsable) {
  std::vector<std::string> journal;
  P<CValueStoreManager> manager = make<CValueStoreManager>();
  P<CJournalFactory> failing = make<CJournalFactory>("x", CJournalFactory::kThrow, &journal);
  manager->registerFactory(failing);
  manager->registerFactory(make<CJournalFactory>("y", CJournalFactory::kStore, &journal));
  EXPECT_THROW(manager->createValueStore(anyUri(), 1), CError);
  EXPECT_EQ((std::vector<std::string>{"x"}), journal);

  // The mutex was released on the way out: the manager still works, also from
  // another thread.
  manager->unregisterFactory(failing);
  P<IValueStore> store;
  // A second thread is used because a recursive mutex still held by this one would let this thread
  // back in. With the lock held, the other thread would block and join would not return. Joining
  // first also makes it safe to read store afterwards.
  std::thread other([&] { store = manager->createValueStore(anyUri(), 1); });
  other.join();
  EXPECT_FALSE(store.isNull());
}

struct FactoryUriCase {
  const char* what;
  const char* uri;
  bool handled;
};

// The ending .jsonx shows that the extension must match in full, and the http and registry rows
// show that a .json ending is not enough without the file scheme.
const FactoryUriCase kJsonFactoryUris[] = {
    {"extension in mixed case", "file:///C:/data/settings.Json", true},
    {"scheme in capitals", "FILE:///C:/data/settings.json", true},
    {"XML file", "file:///C:/data/Settings.XML", false},
    {"no extension", "file:///C:/data/settings", false},
    {"other extension", "file:///C:/data/settings.jsonx", false},
    {"other scheme", "http://example.org/settings.json", false},
    {"registry URI", "registry:HKEY_CURRENT_USER/Software/x.json", false},
};

TEST(ValueStoreManagerTest, JsonFactoryLeavesUrisItDoesNotHandle) {
  P<CJsonValueStoreFactory> factory = make<CJsonValueStoreFactory>();
  for (const FactoryUriCase& c : kJsonFactoryUris) {
    // Rows marked as handled are passed over here; for the rest, null is how the factory declines
    // a URI.
    if (c.handled) continue;
    EXPECT_TRUE(factory->createValueStore(make<CURI>(String(c.uri)), 1).isNull()) << c.what;
  }
}

}  // namespace

/*
 * Checks how a stream manager picks a factory for a URI. It asks the registered factories in order
 * until one returns a stream; a null answer passes the request on, while an exception ends the
 * search. The test factory gives a fixed answer and counts its calls, which shows who was asked
 * and who was not. Further tests cover removal, the manager's hold on its factories and the global
 * manager, which can open files without any registration here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "vemo/CError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CStreamFactory.h"
#include "vemo/CStreamManager.h"
#include "vemo/CURI.h"
#include "vemo/IStreamManager.h"

using namespace vemo;

namespace {

// A factory that answers every open the same way and counts the calls.
class CTestFactory : public CStreamFactory {
 public:
  enum Answer { kNull, kStream, kThrow };
  explicit CTestFactory(Answer answer) : m_answer(answer) {}

  int calls = 0;
  // The stream of the latest successful answer, replaced each time, kept so that a test can check
  // that the manager hands on this very object.
  P<CMemoryIOStream> delivered;

  // The arguments are ignored throughout. One memory stream implements all the requested
  // interfaces, so each of these methods can share answer().
  P<IInStream> tryOpenInStream(IURI*, int) override { return answer(); }
  P<IResetableInStream> tryOpenResetableInStream(IURI*, int) override { return answer(); }
  P<ISeekableInStream> tryOpenSeekableInStream(IURI*, int) override { return answer(); }
  P<IOutStream> tryOpenOutStream(IURI*, int, int, bool) override { return answer(); }
  P<IResetableOutStream> tryOpenResetableOutStream(IURI*, int, int, bool) override {
    return answer();
  }
  P<ISeekableOutStream> tryOpenSeekableOutStream(IURI*, int, int, bool) override {
    return answer();
  }
  P<IIOStream> tryOpenIOStream(IURI*, int, int, bool) override { return answer(); }
  P<IResetableIOStream> tryOpenResetableIOStream(IURI*, int, int, bool) override {
    return answer();
  }
  P<ISeekableIOStream> tryOpenSeekableIOStream(IURI*, int, int, bool) override { return answer(); }

 private:
  P<CMemoryIOStream> answer() {
    // Counted before the answer is chosen, so calls that throw or return null count as well.
    ++calls;
    if (m_answer == kThrow) throw CError(String("factory failed"));
    if (m_answer == kNull) return nullptr;
    delivered = make<CMemoryIOStream>();
    return delivered;
  }

  Answer m_answer;
};

// A new factory with the answer, registered with the manager.
P<CTestFactory> registered(CStreamManager* manager, CTestFactory::Answer answer) {
  P<CTestFactory> factory = make<CTestFactory>(answer);
  manager->registerFactory(factory);
  return factory;
}

std::string narrow(const String& s) {
  // The named local keeps the converted bytes alive until the returned std::string has copied
  // them.
  String text = String::toUTF8Z(s);
  return static_cast<const char*>(text.getData());
}

TEST(StreamManagerTest, WithoutFactoriesNothingOpens) {
  P<CStreamManager> manager = make<CStreamManager>();
  CURI uri{String("file:///C:/nowhere/x.txt")};
  // The two families report failure differently: tryOpen methods return null, open methods raise
  // CFileNotFoundError.
  EXPECT_TRUE(manager->tryOpenInStream(&uri, 1).isNull());
  EXPECT_TRUE(manager->tryOpenSeekableIOStream(&uri, 0, 2, false).isNull());
  try {
    manager->openInStream(&uri, 1);
    // Without this line the test would pass when nothing is thrown, since the check of the text
    // sits in the handler.
    ADD_FAILURE() << "no error";
  } catch (const CFileNotFoundError& e) {
    // The message shows the file URI as a Windows path, with backslashes and without the scheme.
    EXPECT_EQ(narrow(e.getDescription()), "The file 'C:\\nowhere\\x.txt' was not found.");
  }
  EXPECT_THROW(manager->openSeekableOutStream(&uri, 0, 2, false), CFileNotFoundError);
}

TEST(StreamManagerTest, FirstRegisteredFactoryDelivers) {
  P<CStreamManager> manager = make<CStreamManager>();
  P<CTestFactory> skipped = registered(manager, CTestFactory::kNull);
  P<CTestFactory> first = registered(manager, CTestFactory::kStream);
  P<CTestFactory> second = registered(manager, CTestFactory::kStream);
  CURI uri{String("x:/a")};
  P<IOutStream> out = manager->openOutStream(&uri, 0, 2, false);
  // The cast yields the address of the IOutStream base, which can differ from that of the whole
  // object, so both sides name the same part.
  EXPECT_EQ(out.get(), static_cast<IOutStream*>(first->delivered.get()));
  EXPECT_EQ(skipped->calls, 1);
  EXPECT_EQ(first->calls, 1);
  // The search stops at the first stream, so a later factory sees nothing of the request.
  EXPECT_EQ(second->calls, 0);
}

TEST(StreamManagerTest, FactoryRegisteredTwiceIsAskedTwiceAndLeavesInTwoSteps) {
  P<CStreamManager> manager = make<CStreamManager>();
  P<CTestFactory> twice = make<CTestFactory>(CTestFactory::kNull);
  P<CTestFactory> last = make<CTestFactory>(CTestFactory::kStream);
  manager->registerFactory(twice);
  manager->registerFactory(last);
  manager->registerFactory(twice);
  CURI uri{String("x:/a")};
  manager->tryOpenInStream(&uri, 1);
  // The entries are twice, last, twice. The first returns null and last delivers, so the third is
  // not reached and the count is 1 rather than 2.
  EXPECT_EQ(twice->calls, 1);
  manager->unregisterFactory(twice);
  // The earlier entry went: the delivering factory now comes first.
  manager->tryOpenInStream(&uri, 1);
  EXPECT_EQ(twice->calls, 1);
  // Only the later entry of twice is left now. It is asked once more, which brings its count to 2,
  // and its null becomes the result.
  manager->unregisterFactory(last);
  EXPECT_TRUE(manager->tryOpenInStream(&uri, 1).isNull());
  EXPECT_EQ(twice->calls, 2);
  manager->unregisterFactory(twice);
  // The call before removed the last entry. Unregistering a factory that is not in the list must
  // do nothing.
  manager->unregisterFactory(twice);
  EXPECT_TRUE(manager->tryOpenInStream(&uri, 1).isNull());
  EXPECT_EQ(twice->calls, 2);
}

TEST(StreamManagerTest, UnregisteringTheMiddleKeepsTheOrder) {
  P<CStreamManager> manager = make<CStreamManager>();
  P<CTestFactory> a = registered(manager, CTestFactory::kNull);
  P<CTestFactory> b = registered(manager, CTestFactory::kStream);
  P<CTestFactory> c = registered(manager, CTestFactory::kStream);
  // This leaves a and c. The null from a has to lead straight on to c, with no gap where b was.
  manager->unregisterFactory(b);
  CURI uri{String("x:/a")};
  P<IInStream> in = manager->openInStream(&uri, 1);
  EXPECT_EQ(a->calls, 1);
  EXPECT_EQ(b->calls, 0);
  EXPECT_EQ(c->calls, 1);
}

TEST(StreamManagerTest, ExceptionOfAFactoryPassesThrough) {
  P<CStreamManager> manager = make<CStreamManager>();
  P<CTestFactory> failing = registered(manager, CTestFactory::kThrow);
  P<CTestFactory> working = registered(manager, CTestFactory::kStream);
  CURI uri{String("x:/a")};
  try {
    manager->openSeekableInStream(&uri, 1);
    ADD_FAILURE() << "no error";
  } catch (const CError& e) {
    EXPECT_EQ(narrow(e.getDescription()), "factory failed");
  }
  // An exception is not taken as a null answer: the factory behind the failing one is not tried.
  EXPECT_EQ(working->calls, 0);
  // The manager's mutex was released: another open works.
  manager->unregisterFactory(failing);
  EXPECT_FALSE(manager->tryOpenSeekableInStream(&uri, 1).isNull());
}

TEST(StreamManagerTest, FactoriesStayAliveWhileRegistered) {
  P<CStreamManager> manager = make<CStreamManager>();
  // A raw pointer is used so that no P adds a reference of its own. The count goes from 1 to 2 on
  // registering and back to 1 on release, and that last reference belongs to the manager. From
  // then on the pointer is valid only while the factory stays registered.
  CTestFactory* factory = new CTestFactory(CTestFactory::kStream);
  manager->registerFactory(factory);
  factory->release();
  EXPECT_EQ(factory->getRefCount(), 1);
  CURI uri{String("x:/a")};
  EXPECT_FALSE(manager->tryOpenIOStream(&uri, 0, 2, false).isNull());
}

TEST(StreamManagerTest, GlobalManagerHasTheDiskFactory) {
  testsupport::TempFolder folder;
  folder.write("present.txt", "hello");
  P<IInStream> in = openInStream(folder.uri("present.txt"), 1);
  char buffer[5];
  in->readFully(buffer, 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  CURI registry{String("registry:HKCU/x")};
  // A scheme that no factory serves gives null here, not an exception.
  EXPECT_TRUE(getStreamManager()->tryOpenInStream(&registry, 1).isNull());
}

}  // namespace

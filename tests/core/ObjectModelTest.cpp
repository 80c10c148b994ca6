/*
 * Checks reference counting through the smart pointers and the interface casts built on the query
 * protocol. Small classes record their destruction or what they see during it, so the tests can
 * tell when and how often an object dies. The cast tests use an object whose answers are set field
 * by field, which covers direct, candidate and delegate results one at a time.
 */
#include <gtest/gtest.h>

#include "vemo/CCastError.h"
#include "vemo/CObject.h"
#include "vemo/Cast.h"
#include "vemo/P.h"
#include "vemo/String.h"

using namespace vemo;

namespace {

// The base is virtual so that a class deriving from CObject and from this interface has a single
// IBase part.
class ITestA : public virtual IBase {
 public:
  virtual int a() const = 0;
};
class ITestB : public virtual IBase {
 public:
  virtual int b() const = 0;
};

// Counts how often objects of this class were destroyed.
class CCounted : public CObject, public ITestA {
 public:
  explicit CCounted(int* destroyed) : m_destroyed(destroyed) {}
  ~CCounted() override { ++*m_destroyed; }
  int a() const override { return 1; }

 private:
  int* m_destroyed;
};

// Takes and drops a reference to itself while it is being destroyed.
class CSelfReferencing : public CObject {
 public:
  explicit CSelfReferencing(int* destroyed) : m_destroyed(destroyed) {}
  ~CSelfReferencing() override {
    // This pointer raises and drops the count during destruction; when it falls back to zero, the
    // object must not be deleted a second time.
    P<CSelfReferencing> self(this);
    ++*m_destroyed;
  }

 private:
  int* m_destroyed;
};

class CWithB : public CObject, public ITestB {
 public:
  int b() const override { return 2; }
};

// Answers the query protocol as configured.
class CQueryable : public CObject, public ITestA {
 public:
  bool answer = true;
  IBase* delegate = nullptr;
  CastCandidate* candidates = nullptr;
  int a() const override { return 3; }
  // The return value, the delegate and the candidates are independent answers, so a test changes
  // one and restores it before trying the next.
  bool supportsInterface(const std::type_info&, IBase** outDelegate,
                         CastCandidate** outCandidates) const override {
    *outDelegate = delegate;
    *outCandidates = candidates;
    return answer;
  }
};

// Holds a pointer that its destructor inspects: the holder must already show the new
// pointee while the old one is being released.
class CObserved : public CObject {
 public:
  CObserved(P<CObject>* holder, CObject** seen) : m_holder(holder), m_seen(seen) {}
  ~CObserved() override { *m_seen = m_holder->get(); }

 private:
  P<CObject>* m_holder;
  CObject** m_seen;
};

}  // namespace

TEST(ObjectModel, CountStartsAtOneAndObjectDiesWithLastReference) {
  int destroyed = 0;
  {
    P<CCounted> first = make<CCounted>(&destroyed);
    EXPECT_EQ(first->getRefCount(), 1);
    P<CCounted> second = first;
    EXPECT_EQ(first->getRefCount(), 2);
    second.reset();
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, DestructorTakingAReferenceDeletesOnce) {
  int destroyed = 0;
  // The returned pointer is a temporary, so the object dies at the end of this statement.
  make<CSelfReferencing>(&destroyed);
  EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, AssigningTheHeldPointerKeepsTheCount) {
  int destroyed = 0;
  P<CCounted> held = make<CCounted>(&destroyed);
  CCounted* raw = held.get();
  // Releasing the old pointee before counting the new one would destroy the object here, since
  // both are the same and the count is 1.
  held = raw;
  held = held;
  EXPECT_EQ(raw->getRefCount(), 1);
  EXPECT_EQ(destroyed, 0);
}

TEST(ObjectModel, AssignmentStoresTheNewPointeeBeforeReleasingTheOld) {
  P<CObject> holder;
  // A marker that is no real object: if the destructor never ran, the comparison at the end would
  // fail.
  CObject* seen = reinterpret_cast<CObject*>(1);
  holder = make<CObserved>(&holder, &seen).get();  // held only by holder now
  P<CObject> replacement = make<CObject>();
  // This drops the last reference to the observed object, whose destructor reads the holder and
  // must find the replacement there.
  holder = replacement.get();
  EXPECT_EQ(seen, replacement.get());
}

TEST(ObjectModel, MoveLeavesTheSourceNullWithoutCounting) {
  int destroyed = 0;
  P<CCounted> source = make<CCounted>(&destroyed);
  P<ITestA> target(std::move(source));
  EXPECT_TRUE(source.isNull());
  // The count is still 1 because the move hands over the source's reference, even to a pointer of
  // an interface type.
  EXPECT_EQ(static_cast<CCounted*>(target.get())->getRefCount(), 1);
}

TEST(ObjectModel, FrailPointersCountOnlyWhenStrong) {
  P<CObject> object = make<CObject>();
  {
    PFrail<CObject> weak(object.get(), false);
    PFrail<CObject> weakCopy(weak);
    EXPECT_EQ(object->getRefCount(), 1);
    PFrail<CObject> strong(object.get(), true);
    PFrail<CObject> strongCopy(strong);
    // The object's own pointer, the strong one and its copy make 3; the two weak ones add nothing,
    // and must subtract nothing when they go.
    EXPECT_EQ(object->getRefCount(), 3);
  }
  EXPECT_EQ(object->getRefCount(), 1);
}

TEST(ObjectModel, ToStringDescribesTheDynamicType) {
  P<CObject> object = make<CObject>();
  EXPECT_TRUE(object->toString() == String("class vemo::CObject object"));
}

TEST(Casts, DirectDelegateAndCandidateAnswers) {
  P<CWithB> withB = make<CWithB>();
  CastCandidate candidate = {withB.get(), nullptr};
  P<CQueryable> queried = make<CQueryable>();

  EXPECT_EQ(cast<ITestA>(queried.get()), static_cast<ITestA*>(queried.get()));
  EXPECT_EQ(cast<ITestB>(queried.get()), nullptr);

  queried->candidates = &candidate;
  // The queried object does not implement this interface itself, so the result is the other
  // object, reached through the candidate.
  EXPECT_EQ(cast<ITestB>(queried.get()), static_cast<ITestB*>(withB.get()));
  queried->candidates = nullptr;

  queried->delegate = withB.get();
  EXPECT_EQ(cast<ITestB>(queried.get()), static_cast<ITestB*>(withB.get()));
  // Passing false keeps the cast from following the delegate, so only the object's own interfaces
  // could match.
  EXPECT_EQ(cast<ITestB>(queried.get(), false), nullptr);
  queried->delegate = nullptr;

  queried->answer = false;
  // A negative answer overrules the class: the object does implement the interface, yet even the
  // cast to IBase fails.
  EXPECT_EQ(cast<ITestA>(queried.get()), nullptr);
  EXPECT_EQ(cast<IBase>(queried.get()), nullptr);
  EXPECT_THROW(castOrThrow<IBase>(queried.get()), CCastError);
}

TEST(Casts, CastOrThrowToIBaseFollowsTheDelegate) {
  P<CWithB> withB = make<CWithB>();
  P<CQueryable> queried = make<CQueryable>();
  EXPECT_EQ(castOrThrow<IBase>(queried.get()), static_cast<IBase*>(queried.get()));
  queried->delegate = withB.get();
  // With a delegate set, even a cast to the base that the object itself has leads to the delegate,
  // so the result may be a different object from the one passed in.
  EXPECT_EQ(castOrThrow<IBase>(queried.get()), static_cast<IBase*>(withB.get()));
  EXPECT_EQ(withB->getRefCount(), 1) << "casts add no reference";
}

TEST(Casts, NullAndMismatch) {
  EXPECT_EQ(cast<ITestA>(static_cast<IBase*>(nullptr)), nullptr);
  // Null is passed through without an error; the throwing cast objects only to a real object of
  // the wrong type.
  EXPECT_EQ(castOrThrow<IBase>(static_cast<IBase*>(nullptr)), nullptr);
  P<CWithB> withB = make<CWithB>();
  EXPECT_EQ(cast<ITestA>(withB.get()), nullptr);
  try {
    castOrThrow<ITestA>(withB.get());
    FAIL() << "expected a cast error";
  } catch (const CCastError& error) {
    EXPECT_TRUE(error.getName() == String("Cast error"));
    // The message names the object's actual class, although the cast started from a pointer that
    // could have been any interface.
    EXPECT_NE(std::string(error.what()).find("CWithB"), std::string::npos);
  }
}

/*
 * Tests the array classes by spelling their contents as strings, one letter per item and a dot for
 * null. A letter pool hands out one object per character, so the item named in an edit is the very
 * object that the array holds, which matters because lookups go by identity. Most tests build an
 * array from a string, change it, and spell it again. A hand-written enumeration feeds the bulk
 * operations and can withhold its count, and the sorting tests pin both the order and the exact
 * placement of equal items.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vemo/CArray.h"
#include "vemo/CCastError.h"
#include "vemo/CConstArray.h"
#include "vemo/CEndOfEnumError.h"
#include "vemo/CObject.h"
#include "vemo/IComparable.h"
#include "vemo/P.h"
#include "vemo/String.h"

using namespace vemo;

namespace {

// An item named by one letter, ordered by its letter.
class CLetter : public CObject, public IComparable {
 public:
  explicit CLetter(char letter) : m_letter(letter) {}
  char letter() const { return m_letter; }
  // The other item must be a CLetter: null or another type has no letter to compare. Null items
  // therefore have to be placed by the sort itself without calling this.
  int compareTo(IBase* other) override {
    return m_letter - dynamic_cast<CLetter*>(other)->m_letter;
  }

 private:
  char m_letter;
};

// An item without an order.
class CPlain : public CObject {};

// A fixed pool of letter items, so that tables can spell arrays as strings ('.' is a
// null item).
class Letters {
 public:
  // Makes a letter on first use and returns the same object afterwards, so two uses of l['b'] are
  // identical and not merely equal. The returned pointer is borrowed: the map holds the reference
  // that keeps the item alive.
  IBase* operator[](char c) {
    if (c == '.') return nullptr;
    P<CLetter>& item = m_items[c];
    if (!item) item = make<CLetter>(c);
    return item.get();
  }
  // Repeated characters put the same object in several slots, so "abab" holds two items twice
  // each.
  P<IArray> array(const std::string& text) {
    P<IArray> result = make<CArray>();
    for (char c : text) result->add((*this)[c]);
    return result;
  }
  static std::string spell(IArray* array) {
    std::string text;
    for (int i = 0; i < array->getCount(); ++i) text += letterOf(array->get(i));
    return text;
  }
  // The same spelling for the const interface, which does not share a type with IArray here;
  // callers holding a CConstArray cast to pick this overload.
  static std::string spell(IConstArray* array) {
    std::string text;
    for (int i = 0; i < array->getCount(); ++i) text += letterOf(array->get(i));
    return text;
  }
  // Takes null or a CLetter only, since the result of the cast is used unchecked. A null item
  // reads as '.', which matches what operator[] accepts.
  static char letterOf(const IBase* item) {
    return item ? dynamic_cast<const CLetter*>(item)->letter() : '.';
  }

 private:
  std::map<char, P<CLetter>> m_items;
};

// An IEnum over letters that may hide its count.
class CLetterEnum : public CObject, public IEnum {
 public:
  // The pool is borrowed through a plain pointer and must outlive the enumeration; the text is
  // copied.
  CLetterEnum(Letters* letters, const std::string& text, bool countKnown)
      : m_letters(letters), m_text(text), m_countKnown(countKnown), m_index(0) {}
  bool hasNext() override { return m_index < m_text.size(); }
  // The count is the total, not what is left: after one of "pq" is read it is still 2. An unknown
  // count is -1, so a consumer must be ready to go by hasNext() alone.
  int getCount() override { return m_countKnown ? static_cast<int>(m_text.size()) : -1; }
  // Goes through the other overload, so both advance the same index and fail alike at the end.
  void next(PC<IBase>& element) override {
    P<IBase> e;
    next(e);
    element = e;
  }
  void next(P<IBase>& element) override {
    // Checked before the index moves, so a failed call leaves the enumeration at its end and
    // reset() still works.
    if (!hasNext()) throw CEndOfEnumError(this, nullptr);
    element = (*m_letters)[m_text[m_index++]];
  }
  void reset() override { m_index = 0; }

 private:
  Letters* m_letters;
  std::string m_text;
  bool m_countKnown;
  size_t m_index;
};

class ArrayTest : public testing::Test {
 protected:
  // The enumeration draws from the fixture's own pool, so its letters are identical to those in
  // arrays made by the same test.
  P<CLetterEnum> letterEnum(const std::string& text, bool countKnown = true) {
    return make<CLetterEnum>(&letters, text, countKnown);
  }
  // The test framework builds a new fixture for each test, so no letter or reference count carries
  // over from one to the next.
  Letters letters;
};

// One row of the edit table: the contents before, the edit and the expected contents after. An
// edit may also check a return value itself, as the rows for remove() do.
struct EditCase {
  const char* what;
  const char* before;
  std::function<void(IArray*, Letters&)> edit;
  const char* after;
};

// In move(to, from) the target is counted before the item is taken out: move(3, 0) on "abcd" puts
// a in front of d and gives "bcad", and only move(4, 0) reaches the end. put() moves the first
// occurrence of a present item by the same rule and inserts an absent one. An array given to
// itself counts as it was before the edit, so insertArray(1, a) turns "abc" into "aabcbc".
TEST_F(ArrayTest, EditTable) {
  const EditCase cases[] = {
      {"insert -1 appends", "ab", [](IArray* a, Letters& l) { a->insert(-1, l['x']); }, "abx"},
      {"insert 0 puts first", "ab", [](IArray* a, Letters& l) { a->insert(0, l['x']); }, "xab"},
      {"insert in the middle", "ab", [](IArray* a, Letters& l) { a->insert(1, l['x']); }, "axb"},
      {"insert null", "ab", [](IArray* a, Letters&) { a->insert(1, nullptr); }, "a.b"},
      {"insertBefore present", "abc",
       [](IArray* a, Letters& l) { a->insertBefore(l['b'], l['x']); }, "axbc"},
      {"insertBefore absent appends", "abc",
       [](IArray* a, Letters& l) { a->insertBefore(l['z'], l['x']); }, "abcx"},
      {"move 0 3", "abcd", [](IArray* a, Letters&) { a->move(0, 3); }, "dabc"},
      {"move 3 0", "abcd", [](IArray* a, Letters&) { a->move(3, 0); }, "bcad"},
      {"move 4 0 to the end", "abcd", [](IArray* a, Letters&) { a->move(4, 0); }, "bcda"},
      {"move i i", "abcd", [](IArray* a, Letters&) { a->move(2, 2); }, "abcd"},
      {"move 1 2", "abcd", [](IArray* a, Letters&) { a->move(1, 2); }, "acbd"},
      {"put -1 of a present item", "xab", [](IArray* a, Letters& l) { a->put(-1, l['x']); }, "abx"},
      {"put 0 of an absent item", "ab", [](IArray* a, Letters& l) { a->put(0, l['y']); }, "yab"},
      {"put -1 of an absent item", "ab", [](IArray* a, Letters& l) { a->put(-1, l['y']); }, "aby"},
      {"put of the first occurrence", "abab", [](IArray* a, Letters& l) { a->put(4, l['a']); },
       "baba"},
      {"remove the first of two", "abab",
       [](IArray* a, Letters& l) { EXPECT_TRUE(a->remove(l['b'])); }, "aab"},
      {"remove absent", "ab", [](IArray* a, Letters& l) { EXPECT_FALSE(a->remove(l['z'])); }, "ab"},
      {"remove null", "a.b", [](IArray* a, Letters&) { EXPECT_TRUE(a->remove(nullptr)); }, "ab"},
      {"removeAt", "abc", [](IArray* a, Letters&) { a->removeAt(1); }, "ac"},
      {"removeAt last", "abc", [](IArray* a, Letters&) { a->removeAt(2); }, "ab"},
      {"set", "abc", [](IArray* a, Letters& l) { a->set(1, l['x']); }, "axc"},
      {"setCount grows with nulls", "ab", [](IArray* a, Letters&) { a->setCount(5); }, "ab..."},
      {"setCount shrinks", "abcde", [](IArray* a, Letters&) { a->setCount(2); }, "ab"},
      {"clear", "abc", [](IArray* a, Letters&) { a->clear(); }, ""},
      {"clearAll", "abc", [](IArray* a, Letters&) { a->clearAll(); }, ""},
      {"addArray", "ab", [](IArray* a, Letters& l) { a->addArray(l.array("xy")); }, "abxy"},
      {"addArray of itself doubles", "abc", [](IArray* a, Letters&) { a->addArray(a); }, "abcabc"},
      {"insertArray", "ab", [](IArray* a, Letters& l) { a->insertArray(1, l.array("xy")); },
       "axyb"},
      {"insertArray of itself", "abc", [](IArray* a, Letters&) { a->insertArray(1, a); }, "aabcbc"},
      {"insertArrayBefore", "abc",
       [](IArray* a, Letters& l) { a->insertArrayBefore(l['c'], l.array("xy")); }, "abxyc"},
      {"insertArrayBefore absent", "abc",
       [](IArray* a, Letters& l) { a->insertArrayBefore(l['z'], l.array("xy")); }, "abcxy"},
      {"removeArray", "abcab", [](IArray* a, Letters& l) { a->removeArray(l.array("ba")); }, "cab"},
      {"removeArray of itself", "abc", [](IArray* a, Letters&) { a->removeArray(a); }, ""},
  };
  for (const EditCase& row : cases) {
    SCOPED_TRACE(row.what);
    // Each row gets a new array but shares the pool, so an edit that looks up l['b'] finds the
    // object already in the array.
    P<IArray> array = letters.array(row.before);
    row.edit(array, letters);
    EXPECT_EQ(row.after, Letters::spell(array));
  }
}

// An insertion takes what the enumeration has left, whatever count it reports. With "pq" and one
// element read, the known count is still 2 but only q may arrive, so "abc" becomes "aqbc" without
// a null or a gap.
TEST_F(ArrayTest, BulkInsertionFromEnumerations) {
  const struct {
    const char* what;
    bool countKnown;
    int skip;  // elements read before the insertion
    int index;
    const char* expected;
  } rows[] = {
      {"known count", true, 0, 1, "apqbc"},
      {"unknown count", false, 0, 1, "apqbc"},
      {"known count at the end", true, 0, -1, "abcpq"},
      {"unknown count at the front", false, 0, 0, "pqabc"},
      {"partly read, known count", true, 1, 1, "aqbc"},
      {"partly read, unknown count", false, 1, 1, "aqbc"},
      {"read to the end", true, 2, 1, "abc"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    P<IArray> array = letters.array("abc");
    P<CLetterEnum> e = letterEnum("pq", row.countKnown);
    P<IBase> skipped;
    // Reading ahead leaves the reported count unchanged, which is the mismatch the partly read
    // rows are after.
    for (int i = 0; i < row.skip; ++i) e->next(skipped);
    array->insertAll(row.index, e);
    EXPECT_EQ(row.expected, Letters::spell(array));
  }
}

TEST_F(ArrayTest, AddAllRemoveAllAndInsertAllBefore) {
  P<IArray> array = letters.array("ab");
  array->addAll(letterEnum("cd", false));
  EXPECT_EQ("abcd", Letters::spell(array));
  array->insertAllBefore(letters['c'], letterEnum("xy"));
  EXPECT_EQ("abxycd", Letters::spell(array));
  // The pool makes z on the spot, but the array does not hold it, so the insertion falls back to
  // the end.
  array->insertAllBefore(letters['z'], letterEnum("q"));
  EXPECT_EQ("abxycdq", Letters::spell(array));
  // Removal follows the items and not their positions: x, q and a go from "abxycdq" in whatever
  // order they are listed, and "bycd" stays.
  array->removeAll(letterEnum("xqa"));
  EXPECT_EQ("bycd", Letters::spell(array));
  // An array's own enumeration adds its items again.
  array->addAll(array->getEnum());
  EXPECT_EQ("bycdbycd", Letters::spell(array));
}

TEST_F(ArrayTest, QueriesCompareIdentity) {
  P<IArray> array = letters.array("abcab");
  EXPECT_EQ(1, array->indexOf(letters['b']));
  // The search includes its start index and returns an index into the whole array: in "abcab" the
  // first b from index 2 on stands at 4.
  EXPECT_EQ(4, array->indexOfFrom(2, letters['b']));
  // A start equal to the count is allowed and simply finds nothing.
  EXPECT_EQ(-1, array->indexOfFrom(5, letters['b']));
  EXPECT_TRUE(array->contains(letters['c']));
  // This letter compares as equal to the pool's a but is another object, so lookups and removal
  // must miss it and leave all five items in place.
  P<CLetter> equalButDistinct = make<CLetter>('a');
  EXPECT_FALSE(array->contains(equalButDistinct));
  EXPECT_EQ(-1, array->indexOf(equalButDistinct));
  EXPECT_FALSE(array->remove(equalButDistinct));
  EXPECT_EQ(5, array->getCount());
  EXPECT_EQ(5, array->getSize());
  EXPECT_EQ(array->get(2), array->getAt(2));
  EXPECT_FALSE(array->isEmpty());
}

// Capacity is taken at the first add and then grows by a fixed step of 10 rather than by doubling:
// the 11th item brings 20 slots and the 21st brings 30.
TEST_F(ArrayTest, GrowthByStep) {
  P<CArray> array = make<CArray>();
  EXPECT_EQ(0, array->getCapacity());
  const struct {
    // The total number of adds so far, not the adds of this step; the loop below only tops the
    // array up to it.
    int adds;
    int capacity;
  } steps[] = {{1, 10}, {10, 10}, {11, 20}, {21, 30}};
  int added = 0;
  for (const auto& step : steps) {
    while (added < step.adds) {
      array->add(letters['a']);
      ++added;
    }
    EXPECT_EQ(step.capacity, array->getCapacity()) << step.adds << " adds";
  }
  P<CArray> small = make<CArray>(3);
  small->add(letters['a']);
  EXPECT_EQ(3, small->getCapacity());
  // A negative size is accepted and behaves like the default: the first add brings 10 slots.
  P<CArray> defaulted = make<CArray>(-4);
  defaulted->add(letters['a']);
  EXPECT_EQ(10, defaulted->getCapacity());
}

TEST_F(ArrayTest, ClearKeepsAndCompactFreesTheSlots) {
  P<CArray> array = make<CArray>();
  for (char c : std::string("abcdefghij")) array->add(letters[c]);
  // Taking the first item eight times leaves i and j, still in order, in an array that had ten
  // slots.
  for (int i = 0; i < 8; ++i) array->removeAt(0);
  array->compact();
  EXPECT_EQ(2, array->getCapacity());
  EXPECT_EQ("ij", Letters::spell(array.get()));
  // Clearing drops the items but not the two slots; only the compact() that follows brings the
  // capacity to 0.
  array->clear();
  EXPECT_EQ(2, array->getCapacity());
  EXPECT_TRUE(array->isEmpty());
  EXPECT_EQ(0, array->getCount());
  array->compact();
  EXPECT_EQ(0, array->getCapacity());
}

TEST_F(ArrayTest, ReferencesFollowTheItems) {
  P<CLetter> x = make<CLetter>('x');
  {
    P<IArray> array = letters.array("ab");
    array->add(x);
    array->add(x);
    // One reference is the local pointer's and one belongs to each of the two slots.
    EXPECT_EQ(3, x->getRefCount());
    array->remove(x);
    EXPECT_EQ(2, x->getRefCount());
    // From "abx", move(0, 2) gives "xab" and put(-1, x) returns x to the end. Moving an item must
    // neither add nor drop a reference, and the null slots from setCount(10) hold none, so the
    // count stays 2.
    array->move(0, 2);
    array->put(-1, x);
    array->setCount(10);
    EXPECT_EQ(2, x->getRefCount());
    array->setCount(2);  // x stood last: cut off
    EXPECT_EQ(1, x->getRefCount());
    // With "ab" left, the insertion gives "xab" and set() replaces a, giving "xxb": two slots and
    // the local pointer make 3.
    array->insert(0, x);
    array->set(1, x);
    EXPECT_EQ(3, x->getRefCount());
    array->compact();
    EXPECT_EQ(3, x->getRefCount());
  }
  // Destroying the array gave back both slots' references, and only the local one remains.
  EXPECT_EQ(1, x->getRefCount());
}

// All four enumerations follow one contract: a constant total count, an exception past the end and
// a restart by reset().
TEST_F(ArrayTest, ForwardAndReverseEnumerations) {
  P<IArray> array = letters.array("abc");
  const struct {
    const char* what;
    P<IConstEnum> e;
    const char* expected;
  } rows[] = {
      {"forward", array->getEnum(), "abc"},
      {"forward const", array->getConstEnum(), "abc"},
      {"reverse", array->getReverseEnum(), "cba"},
      {"reverse const", array->getReverseConstEnum(), "cba"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string seen;
    PC<IBase> element;
    while (row.e->hasNext()) {
      // The count stays 3 while elements are read and also at the end, so it cannot be used to
      // tell how many remain.
      EXPECT_EQ(3, row.e->getCount());
      row.e->next(element);
      seen += Letters::letterOf(element);
    }
    EXPECT_EQ(row.expected, seen);
    EXPECT_EQ(3, row.e->getCount());
    EXPECT_THROW(row.e->next(element), CEndOfEnumError);
    row.e->reset();
    ASSERT_TRUE(row.e->hasNext());
    row.e->next(element);
    // reset() returns to the start of the enumeration's own direction, which is c for the reverse
    // ones.
    EXPECT_EQ(row.expected[0], Letters::letterOf(element));
  }
}

// Enumerations look at the array itself and not at a copy taken when they were made, so later
// edits show through.
TEST_F(ArrayTest, EnumerationsReadTheStorageLive) {
  P<IArray> array = letters.array("ab");
  P<IEnum> forward = array->getEnum();
  P<IEnum> reverse = array->getReverseEnum();
  // Added after both enumerations were made; the forward one still reaches it.
  array->add(letters['c']);
  std::string seen;
  P<IBase> element;
  while (forward->hasNext()) {
    forward->next(element);
    seen += Letters::letterOf(element);
  }
  EXPECT_EQ("abc", seen);
  array->clear();
  // The reverse enumeration was made when two items existed, yet it must notice that its position
  // now lies outside the emptied array.
  EXPECT_FALSE(reverse->hasNext());
  EXPECT_THROW(reverse->next(element), CEndOfEnumError);
  array->add(letters['x']);
  array->add(letters['y']);
  reverse->reset();  // from the new last item
  reverse->next(element);
  EXPECT_EQ('y', Letters::letterOf(element));
}

TEST_F(ArrayTest, EnumerationOutlivesItsArray) {
  // The only pointer to the array is a temporary that ends with this statement, so the enumeration
  // has to keep the array alive by itself. The letters would survive anyway, being held by the
  // pool.
  P<IEnum> e = letters.array("ab")->getEnum();
  P<IBase> element;
  e->next(element);
  EXPECT_EQ('a', Letters::letterOf(element));
  e->next(element);
  EXPECT_EQ('b', Letters::letterOf(element));
  EXPECT_FALSE(e->hasNext());
}

TEST_F(ArrayTest, EmptyArrayEnumeration) {
  P<IArray> array = make<CArray>();
  P<IConstEnum> e = array->getConstEnum();
  EXPECT_FALSE(e->hasNext());
  // An empty array reports 0 and not -1, which would mean an unknown count.
  EXPECT_EQ(0, e->getCount());
  PC<IBase> element;
  EXPECT_THROW(e->next(element), CEndOfEnumError);
  EXPECT_FALSE(array->getReverseEnum()->hasNext());
}

// Checks that the sorted array holds the same items as before and is ordered.
void expectSortedPermutation(const std::string& before, const std::string& after, bool ascending) {
  // Sorting both copies lets them be compared as collections, so a lost or doubled item shows even
  // when the order looks right.
  std::string sortedBefore = before, sortedAfter = after;
  std::sort(sortedBefore.begin(), sortedBefore.end());
  std::sort(sortedAfter.begin(), sortedAfter.end());
  EXPECT_EQ(sortedBefore, sortedAfter) << "not a permutation: " << after;
  for (size_t i = 1; i < after.size(); ++i) {
    char a = after[i - 1], b = after[i];
    if (ascending) {
      // Nulls belong first when ascending and last when descending: ".ab" and "ba." pass, while
      // "a.b" fails both ways. Equal neighbours are accepted in either direction.
      EXPECT_TRUE(a == '.' || (b != '.' && a <= b)) << "out of order: " << after;
    } else {
      EXPECT_TRUE(b == '.' || (a != '.' && a >= b)) << "out of order: " << after;
    }
  }
}

TEST_F(ArrayTest, SortDefaultIsAnOrderedPermutation) {
  // The inputs cover the empty array, one and two items, odd and even lengths, sorted and reversed
  // runs, repeated letters and several nulls.
  const char* inputs[] = {"",
                          "a",
                          "ba",
                          "ab",
                          "b.a",
                          "cba",
                          "abc",
                          "dcba",
                          "aaaa",
                          "..a.",
                          "qwertyuiopasdfghjklzxcvbnm",
                          "zz.yy.xx..aa",
                          "mississippi",
                          "abcdefgh",
                          "hgfedcba",
                          "a.b.c.d.e.f"};
  for (const char* input : inputs) {
    for (bool ascending : {true, false}) {
      SCOPED_TRACE(testing::Message() << input << (ascending ? " ascending" : " descending"));
      P<IArray> array = letters.array(input);
      array->sortDefault(ascending);
      expectSortedPermutation(input, Letters::spell(array), ascending);
    }
  }
}

TEST_F(ArrayTest, SortDefaultOfStringsPutsNullsFirstOrLast) {
  P<IArray> array = make<CArray>();
  // The strings are kept in local variables so that the checks below can compare the very objects
  // and not just their text.
  String a(L"a"), b(L"b");
  array->add(b);
  array->add(nullptr);
  array->add(a);
  array->sortDefault(true);
  EXPECT_EQ(nullptr, array->get(0));
  EXPECT_EQ(static_cast<IBase*>(a.get()), array->get(1));
  EXPECT_EQ(static_cast<IBase*>(b.get()), array->get(2));
  // Sorts the already ascending array the other way, so all three places are checked again with
  // the null moving from first to last.
  array->sortDefault(false);
  EXPECT_EQ(static_cast<IBase*>(b.get()), array->get(0));
  EXPECT_EQ(static_cast<IBase*>(a.get()), array->get(1));
  EXPECT_EQ(nullptr, array->get(2));
}

TEST_F(ArrayTest, SortDefaultRefusesItemsWithoutOrder) {
  P<IArray> array = letters.array("ba");
  P<CPlain> plain = make<CPlain>();
  array->add(plain);
  // CPlain has no IComparable, so the sort fails part of the way. The array must still hold all
  // three items afterwards, though their order is left open.
  EXPECT_THROW(array->sortDefault(true), CCastError);
  EXPECT_EQ(3, array->getCount());
  EXPECT_TRUE(array->contains(plain));
  EXPECT_TRUE(array->contains(letters['a']));
  EXPECT_TRUE(array->contains(letters['b']));
}

// The letters are subtracted in reverse, so larger ones come first. The last argument must point
// to an int, which counts the calls and shows that the caller's pointer is passed through.
int byLetterDescending(const P<IBase>& a, const P<IBase>& b, void* calls) {
  ++*static_cast<int*>(calls);
  return Letters::letterOf(b) - Letters::letterOf(a);
}

// Contradicts itself by placing either item after the other, so a sort using it must still end and
// keep every item.
int constantly(const P<IBase>&, const P<IBase>&, void*) { return 1; }

TEST_F(ArrayTest, SortWithACompareFunction) {
  P<IArray> array = letters.array("bdac");
  int calls = 0;
  array->sort(&byLetterDescending, &calls);
  EXPECT_EQ("dcba", Letters::spell(array));
  EXPECT_GT(calls, 0);
  // Already in descending order, so the two items must stay as they are.
  P<IArray> two = letters.array("ba");
  two->sort(&byLetterDescending, &calls);
  EXPECT_EQ("ba", Letters::spell(two));
  P<IArray> same = letters.array("abcde");
  same->sort(&constantly, nullptr);
  std::string spelled = Letters::spell(same);
  // Sorted again here because this test asks only that no item is lost; the resulting order is
  // pinned in the heap sort table.
  std::sort(spelled.begin(), spelled.end());
  EXPECT_EQ("abcde", spelled);
  P<IArray> one = letters.array("a");
  one->sort(&constantly, nullptr);
  EXPECT_EQ("a", Letters::spell(one));
}

// Gives 0 for 'a' and 'A', which are different objects, so the output reveals where the sort puts
// equal items.
int byLetterIgnoringCase(const P<IBase>& a, const P<IBase>& b, void*) {
  return std::tolower(Letters::letterOf(a)) - std::tolower(Letters::letterOf(b));
}

// With the next two, these constant answers leave the result to the algorithm's own exchanges. A
// positive answer means that the first argument belongs after the second.
int alwaysAfter(const P<IBase>&, const P<IBase>&, void*) { return 1; }
int neverAfter(const P<IBase>&, const P<IBase>&, void*) { return -1; }
int alwaysEqual(const P<IBase>&, const P<IBase>&, void*) { return 0; }

// The heap sort is not stable: the order that equal items end in is the sort's own, and
// pins the algorithm (its heap is built from the middle node down to node 2 only).
TEST_F(ArrayTest, HeapSortOrderOfEqualItems) {
  // A tie acts like "after" and not like "before": two items that compare equal come out as "ba",
  // while a negative answer keeps "ab". The same shows in the longer rows, where both a tie and a
  // positive answer carry the first item to the end, as in "bcdefga" and "bcdea".
  const struct {
    const char* what;
    IArray::CompareFunction compare;
    const char* before;
    const char* after;
  } rows[] = {
      {"case ignored, six items", &byLetterIgnoringCase, "bAaBab", "aaAbBb"},
      {"case ignored, pairs", &byLetterIgnoringCase, "aAbBcC", "AabBCc"},
      {"case ignored, reversed pairs", &byLetterIgnoringCase, "CcBbAa", "AaBbcC"},
      {"case ignored, twelve items", &byLetterIgnoringCase, "QqWwEeRrTtYy", "EeqQRrtTWwyY"},
      {"always after, five items", &alwaysAfter, "abcde", "bcdea"},
      {"always after, three items", &alwaysAfter, "abc", "bca"},
      {"never after, five items", &neverAfter, "abcde", "ceabd"},
      {"never after, seven items", &neverAfter, "abcdefg", "fecgabd"},
      {"never after, two items", &neverAfter, "ab", "ab"},
      {"always equal, seven items", &alwaysEqual, "abcdefg", "bcdefga"},
      {"always equal, two items", &alwaysEqual, "ab", "ba"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    P<IArray> array = letters.array(row.before);
    // These compare functions ignore the extra argument, so null will do.
    array->sort(row.compare, nullptr);
    EXPECT_EQ(row.after, Letters::spell(array));
  }
}

// The const counterpart of byLetterIgnoringCase(), which also counts its calls and so needs a
// pointer to an int.
int constByLetterIgnoringCase(const PC<IBase>& a, const PC<IBase>& b, void* calls) {
  ++*static_cast<int*>(calls);
  return std::tolower(Letters::letterOf(a)) - std::tolower(Letters::letterOf(b));
}

TEST_F(ArrayTest, ConstArraySortsWithTheSameHeapSort) {
  P<CConstArray> array = make<CConstArray>();
  for (char c : std::string("QqWwEeRrTtYy")) array->add(letters[c]);
  int calls = 0;
  array->sort(&constByLetterIgnoringCase, &calls);
  // This is the result of the twelve-item row above for the same input, so a change to the sort
  // that alters one expectation must alter the other.
  EXPECT_EQ("EeqQRrtTWwyY", Letters::spell(static_cast<IConstArray*>(array)));
  EXPECT_GT(calls, 0);
}

// Repeats a selection of the edits through the const interface with the same index rules: move(0,
// 2) brings c to the front, and put(-1, a) sends the present a to the end. The rows for
// insertArray and insertConstArray show that both kinds of array can be a source.
TEST_F(ArrayTest, ConstArrayTable) {
  const struct {
    const char* what;
    std::function<void(IConstArray*, Letters&)> edit;
    const char* after;
  } cases[] = {
      {"insert", [](IConstArray* a, Letters& l) { a->insert(1, l['x']); }, "axbc"},
      {"move", [](IConstArray* a, Letters&) { a->move(0, 2); }, "cab"},
      {"put", [](IConstArray* a, Letters& l) { a->put(-1, l['a']); }, "bca"},
      {"remove", [](IConstArray* a, Letters& l) { a->remove(l['b']); }, "ac"},
      {"insertArray", [](IConstArray* a, Letters& l) { a->insertArray(0, l.array("xy")); },
       "xyabc"},
      {"insertConstArray of itself", [](IConstArray* a, Letters&) { a->insertConstArray(3, a); },
       "abcabc"},
      {"insertConstArrayBefore",
       [](IConstArray* a, Letters& l) {
         // The source array lives only as long as the edit, so the target must hold its own
         // reference to what it takes over.
         P<CConstArray> other = make<CConstArray>();
         other->add(l['q']);
         a->insertConstArrayBefore(l['b'], other);
       },
       "aqbc"},
      {"sortDefault descending", [](IConstArray* a, Letters&) { a->sortDefault(false); }, "cba"},
      {"setCount", [](IConstArray* a, Letters&) { a->setCount(4); }, "abc."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    P<CConstArray> array = make<CConstArray>();
    for (char c : std::string("abc")) array->add(letters[c]);
    row.edit(array, letters);
    EXPECT_EQ(row.after, Letters::spell(static_cast<IConstArray*>(array)));
  }
}

TEST_F(ArrayTest, ConstArrayAddAllOfAPartlyReadEnumeration) {
  P<CConstArray> array = make<CConstArray>();
  P<CLetterEnum> e = letterEnum("pqr");
  PC<IBase> skipped;
  e->next(skipped);
  // One element is already read, so only q and r are left to add.
  array->addAll(e);
  EXPECT_EQ("qr", Letters::spell(static_cast<IConstArray*>(array)));
  // z is not in the array and is passed over without an error.
  array->removeAll(letterEnum("rz"));
  EXPECT_EQ("q", Letters::spell(static_cast<IConstArray*>(array)));
  // The array's own enumeration reads live: removing the first item moves the next one
  // under the enumeration's index, so it is skipped.
  array->add(letters['s']);
  array->add(letters['t']);
  // From "qst", index 0 removes q and leaves "st"; index 1 then removes t, and s is never visited.
  array->removeAll(array->getConstEnum());
  EXPECT_EQ("s", Letters::spell(static_cast<IConstArray*>(array)));
}

TEST_F(ArrayTest, DefaultConstArrayPointerHoldsANewArray) {
  // Declaring the pointer without an argument creates an array, unlike an ordinary pointer that
  // would start out null.
  P<IConstArray> list;
  ASSERT_NE(nullptr, list.get());
  EXPECT_TRUE(list->isEmpty());
  list->add(letters['a']);
  EXPECT_EQ(1, list->getCount());
  // A second pointer gets an array of its own, so what is added to one list cannot appear in
  // another.
  P<IConstArray> other;
  EXPECT_NE(list.get(), other.get());
  // Passing nullptr explicitly is how to get a pointer that holds no array.
  P<IConstArray> none(nullptr);
  EXPECT_EQ(nullptr, none.get());
}

}  // namespace

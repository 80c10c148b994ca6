/*
 * Checks how enumerations hand out their elements: an empty one, chains of several subs, and
 * string splitters. Arrays of boxed integers supply the subs, and small helpers walk an
 * enumeration or a splitter to its end and return what came out as a plain vector for comparison.
 * Two end conventions meet here: next past the end throws CEndOfEnumError on an enumeration, while
 * a splitter returns the null string. A chain takes subs only until its first use, so the cases
 * add everything before they ask for a count or walk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vemo/CArray.h"
#include "vemo/CConstMultiEnum.h"
#include "vemo/CEmptyEnum.h"
#include "vemo/CEndOfEnumError.h"
#include "vemo/CInt.h"
#include "vemo/CInvalidObjectStateError.h"
#include "vemo/CMultiEnum.h"
#include "vemo/CStringLineTokenizerEnum.h"
#include "vemo/CStringTokenizerEnum.h"
#include "vemo/NextAs.h"
#include "vemo/P.h"
#include "vemo/String.h"

using namespace vemo;

namespace {

std::string narrow(const String& s) {
  // The std::string is built in the same expression that makes the Latin-1 data, so the characters
  // are copied before anything temporary is released. The copy runs up to the first zero byte.
  return std::string(static_cast<const char*>(String::toLatin1Z(s).getData()));
}

std::string descriptionOf(const CException& error) { return narrow(error.getDescription()); }

bool endsWith(const std::string& text, const std::string& tail) {
  // The length test has to come first: for a text shorter than the tail the subtraction would wrap
  // around and compare would throw.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// An array of boxed integers.
P<IArray> numbers(std::vector<int> values) {
  P<IArray> array = make<CArray>();
  for (int v : values) array->add(make<CInt>(v));
  return array;
}

// The integers an enumeration still delivers.
std::vector<int> drain(IEnum* e) {
  std::vector<int> values;
  P<IBase> element;
  while (e->hasNext()) {
    e->next(element);
    // The cast is not checked, so every element must be a CInt; another type would give a null
    // pointer here.
    values.push_back(dynamic_cast<CInt*>(element.get())->get());
  }
  return values;
}

// An enumeration that does not know its count.
class CUncountedEnum : public CEmptyEnum {
 public:
  // -1 means that the count is unknown. hasNext and next are still those of the empty enumeration,
  // so this sub contributes no element to a chain.
  int getCount() override { return -1; }
};

TEST(EnumTest, EmptyEnumeration) {
  P<CEmptyEnum> e = make<CEmptyEnum>();
  EXPECT_FALSE(e->hasNext());
  EXPECT_EQ(0, e->getCount());
  e->reset();
  P<IBase> element;
  PC<IBase> constElement;
  try {
    e->next(element);
    ADD_FAILURE() << "no error";
  } catch (const CEndOfEnumError& error) {
    const std::string text = descriptionOf(error);
    // Only the tail is compared, so the test does not depend on what the description puts in front
    // of the message.
    EXPECT_TRUE(endsWith(text, "end of enumeration already reached.")) << text;
  }
  EXPECT_THROW(e->next(constElement), CEndOfEnumError);
}

TEST(EnumTest, MultiEnumerationChainsItsSubs) {
  P<IArray> first = numbers({1, 2}), empty = numbers({}), last = numbers({3});
  P<CMultiEnum> multi = make<CMultiEnum>();
  multi->add(first->getEnum());
  multi->add(empty->getEnum());
  multi->add(last->getEnum());
  EXPECT_EQ(3, multi->getCount());
  // The empty sub in the middle must not end the walk: after 2 the chain has to look past it to
  // find 3.
  EXPECT_EQ(std::vector<int>({1, 2, 3}), drain(multi));
  P<IBase> element;
  EXPECT_THROW(multi->next(element), CEndOfEnumError);
  // The subs are not reset with it: a second walk finds nothing.
  multi->reset();
  EXPECT_FALSE(multi->hasNext());
}

TEST(EnumTest, MultiEnumerationThroughItsConstNext) {
  P<IArray> a = numbers({5}), b = numbers({6});
  P<CMultiEnum> multi = make<CMultiEnum>();
  multi->add(a->getEnum());
  multi->add(b->getEnum());
  PC<IBase> element;
  multi->next(element);
  EXPECT_EQ(5, dynamic_cast<const CInt*>(element.get())->get());
  multi->next(element);
  EXPECT_EQ(6, dynamic_cast<const CInt*>(element.get())->get());
  EXPECT_THROW(multi->next(element), CEndOfEnumError);
}

TEST(EnumTest, MultiEnumerationWithAnUncountedSub) {
  P<CMultiEnum> multi = make<CMultiEnum>();
  // The array is a temporary, so its enumeration has to keep the elements reachable until the walk
  // below.
  multi->add(numbers({1})->getEnum());
  multi->add(make<CUncountedEnum>());
  multi->add(numbers({2, 3})->getEnum());
  // One unknown count makes the whole count unknown: the result is -1, not 1 + 2 = 3 and not the
  // sum 1 - 1 + 2 = 2. The walk itself is not affected.
  EXPECT_EQ(-1, multi->getCount());
  EXPECT_EQ(std::vector<int>({1, 2, 3}), drain(multi));
}

TEST(EnumTest, AddingAfterUseIsRefused) {
  const struct {
    const char* what;
    bool constForm;
    const char* interfaceName;
  } rows[] = {{"CMultiEnum", false, "IEnum"}, {"CConstMultiEnum", true, "IConstEnum"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    P<IArray> sub = numbers({1});
    P<CMultiEnum> multi = make<CMultiEnum>();
    P<CConstMultiEnum> constMulti = make<CConstMultiEnum>();
    try {
      if (row.constForm) {
        constMulti->getCount();  // getCount alone locks it
        constMulti->add(sub->getConstEnum());
      } else {
        multi->getCount();
        multi->add(sub->getEnum());
      }
      ADD_FAILURE() << "no error";
    } catch (const CInvalidObjectStateError& error) {
      // Both classes give the same message apart from the interface name, which each row supplies.
      const std::string expected = std::string(
                                       "No more sub enums can be added to a multi enum "
                                       "after one of its ") +
                                   row.interfaceName + " methods has been called.";
      EXPECT_EQ(expected, narrow(error.getText()));
    }
    EXPECT_EQ(0, row.constForm ? constMulti->getCount() : multi->getCount());
  }
}

// Runs one enumeration operation, swallowing the end-of-enumeration error of next.
template <class E>
void use(E* e, int operation) {
  // Both kinds of chain can fill a PC, so one template serves them.
  PC<IBase> element;
  switch (operation) {
    case 0:
      e->hasNext();
      break;
    case 1:
      e->getCount();
      break;
    case 2:
      // The chains passed in have no subs, so next throws. The error is swallowed because the
      // caller wants to see that even a failed next closes the chain for add.
      try {
        e->next(element);
      } catch (const CEndOfEnumError&) {
      }
      break;
    default:
      e->reset();
      break;
  }
}

TEST(EnumTest, EveryEnumerationOperationLocksTheSubs) {
  const char* operations[] = {"hasNext", "getCount", "next", "reset"};
  for (int operation = 0; operation < 4; ++operation) {
    SCOPED_TRACE(operations[operation]);
    P<IArray> sub = numbers({1});
    // Each operation gets new chains, so a refusal can only come from that one operation and not
    // from an earlier pass.
    P<CMultiEnum> multi = make<CMultiEnum>();
    use(multi.get(), operation);
    EXPECT_THROW(multi->add(sub->getEnum()), CInvalidObjectStateError);
    P<CConstMultiEnum> constMulti = make<CConstMultiEnum>();
    use(constMulti.get(), operation);
    EXPECT_THROW(constMulti->add(sub->getConstEnum()), CInvalidObjectStateError);
    // The refused sub was not taken in.
    EXPECT_EQ(0, multi->getCount());
    EXPECT_FALSE(multi->hasNext());
    EXPECT_FALSE(constMulti->hasNext());
  }
}

TEST(EnumTest, MultiEnumerationAfterASubWasPartlyRead) {
  P<IArray> a = numbers({1, 2, 3}), b = numbers({4});
  P<IEnum> first = a->getEnum();
  P<IBase> element;
  // This moves the sub itself past 1, and the chain later continues from where the sub stands.
  first->next(element);
  P<CMultiEnum> multi = make<CMultiEnum>();
  multi->add(first);
  multi->add(b->getEnum());
  // This is not the number of elements left: 3 + 1 = 4, although only three are still to come.
  EXPECT_EQ(4, multi->getCount());  // the subs' whole counts
  EXPECT_EQ(std::vector<int>({2, 3, 4}), drain(multi));
  // A sub reset by its owner is read again on the next walk.
  first->reset();
  multi->reset();
  // Resetting the chain sends it back to its first sub but rewinds no sub. Only the first was
  // rewound by hand, so 1, 2, 3 come again, while b is still at its end and 4 is missing.
  EXPECT_EQ(std::vector<int>({1, 2, 3}), drain(multi));
}

TEST(EnumTest, ConstMultiEnumeration) {
  P<IArray> a = numbers({7}), b = numbers({8, 9});
  P<CConstMultiEnum> multi = make<CConstMultiEnum>();
  multi->add(a->getConstEnum());
  multi->add(b->getReverseConstEnum());
  std::vector<int> seen;
  PC<IBase> element;
  while (multi->hasNext()) {
    multi->next(element);
    seen.push_back(dynamic_cast<const CInt*>(element.get())->get());
  }
  EXPECT_EQ(std::vector<int>({7, 9, 8}), seen);
  // The total stays 1 + 2 = 3 after the walk has used up all elements.
  EXPECT_EQ(3, multi->getCount());
}

TEST(EnumTest, NextAsGivesStringsOrNull) {
  P<IArray> array = make<CArray>();
  String name(L"name");
  array->add(name);
  array->add(make<CInt>(1));
  P<IConstEnum> constEnum = array->getConstEnum();
  P<IString> first = nextAs<IString>(constEnum);
  ASSERT_NE(nullptr, first.get());
  EXPECT_TRUE(String(first).equals(L"name"));
  // The CInt is no IString, so the result is null, but the element is consumed all the same: the
  // next call is already past the end.
  EXPECT_EQ(nullptr, nextAs<IString>(constEnum).get());
  EXPECT_THROW(nextAs<IString>(constEnum), CEndOfEnumError);
  P<IEnum> mutableEnum = array->getEnum();
  // The pointers are equal because the array hands out the very string object that was added, not
  // a copy.
  EXPECT_EQ(static_cast<IString*>(name.get()), nextAs<IString>(mutableEnum).get());
}

// The pieces a splitter yields, "<null>" for the null string, then one call past the end.
template <class T>
std::vector<std::string> pieces(T& splitter) {
  std::vector<std::string> result;
  while (splitter.hasNext()) {
    const String piece = splitter.next();
    result.push_back(piece.isNull() ? "<null>" : narrow(piece));
  }
  // An empty piece is null as well, so a null result alone does not show the end; only hasNext
  // tells the two apart.
  EXPECT_TRUE(splitter.next().isNull());
  return result;
}

typedef std::vector<std::string> Pieces;

// An empty piece before a separator counts, but nothing is delivered after the last separator:
// ",," gives two null pieces, not three, and "a," gives one piece.
TEST(EnumTest, TokenizerTable) {
  const struct {
    const wchar_t* text;
    Pieces expected;
  } rows[] = {
      {L"a,,b", {"a", "<null>", "b"}},
      {L",a", {"<null>", "a"}},
      {L"a,", {"a"}},
      {L"", {}},
      {L"abc", {"abc"}},
      {L",,", {"<null>", "<null>"}},
      {L"a b,c d", {"a b", "c d"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(narrow(String(row.text)));
    CStringTokenizerEnum tokenizer(String(row.text), L',');
    EXPECT_EQ(row.expected, pieces(tokenizer));
  }
}

TEST(EnumTest, TokenizerStopsAtTheFirstNul) {
  const wchar_t text[] = {L'a', L',', L'b', 0, L'c', 0};
  // The length 5 takes in the NUL and the c behind it, yet the walk ends at the NUL and c is never
  // delivered.
  CStringTokenizerEnum tokenizer(String::fromWChar(text, 5), L',');
  EXPECT_EQ(Pieces({"a", "b"}), pieces(tokenizer));
}

TEST(EnumTest, SplittersOverTextsOfOtherClasses) {
  // Each text runs through both splitters. Line breaks stay inside the tokens and commas inside
  // the lines. The expected bytes are Latin-1, because narrow converts to it: C3 A9 in the UTF-8
  // row comes back as the single E9.
  const struct {
    const char* what;
    String text;
    Pieces tokens;  // split at ','
    Pieces lines;
  } rows[] = {
      {"null text", String(null), {}, {}},
      {"UTF-8", String::fromUTF8("a\xC3\xA9,\r\nb"), {"a\xE9", "\r\nb"}, {"a\xE9,", "b"}},
      {"Latin-1", String::fromLatin1("x\xFF\n,y"), {"x\xFF\n", "y"}, {"x\xFF", ",y"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CStringTokenizerEnum tokens(row.text, L',');
    EXPECT_EQ(row.tokens, pieces(tokens));
    CStringLineTokenizerEnum lines(row.text);
    EXPECT_EQ(row.lines, pieces(lines));
  }
}

// A line ends at \n, and \r is dropped even in the middle of a line, so "in\rside\n" gives
// "inside". An empty line counts and is null, but a lone "\r" gives no line at all.
TEST(EnumTest, LineTokenizerTable) {
  const struct {
    const wchar_t* text;
    Pieces expected;
  } rows[] = {
      {L"one\r\ntwo\r\n\r\nfour\r\n", {"one", "two", "<null>", "four"}},
      {L"a\nb", {"a", "b"}},
      {L"in\rside\n", {"inside"}},
      {L"\n\n", {"<null>", "<null>"}},
      {L"", {}},
      {L"\r", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(narrow(String(row.text)));
    P<CStringLineTokenizerEnum> lines = make<CStringLineTokenizerEnum>(String(row.text));
    EXPECT_EQ(row.expected, pieces(*lines));
  }
}

}  // namespace

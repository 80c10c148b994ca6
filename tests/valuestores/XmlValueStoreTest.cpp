/*
 * Checks the XML value store end to end, from the factory that picks it by URI down to the bytes
 * of the file it leaves on disk. Most tests follow one path: open a store over a file in the
 * test's folder, change it, then compare the file text or open a second store over the same file
 * and load from that. The second store matters, because a load from the first could be answered
 * from memory without the file being right. Child stores have no file of their own; their changes
 * land in the file of their root. A change is written at once, so commit is called here just to
 * show that it writes nothing without a change and that it catches up after a failed write.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "../support/DoubleCases.h"
#include "../support/TempFolder.h"
#include "ValueStoresTestSupport.h"
#include "XmlStoreFixture.h"
#include "vemo/CFileError.h"
#include "vemo/CInt.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CInvalidObjectStateError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CParseError.h"
#include "vemo/CURI.h"
#include "vemo/CXmlValueStore.h"
#include "vemo/CXmlValueStoreFactory.h"
#include "vemo/IValueStoreManager.h"
#include "vemo/WideText.h"

using namespace vemo;
using namespace valuestorestest;
using testsupport::TempFolder;

namespace {

// Gives the tests their suite name and adds nothing to the fixture. The class under test is
// CXmlValueStore, with a leading C, which the inherited open() makes through the factory.
class XmlValueStore : public XmlStoreFixture {};

// Takes its argument by value, so sorting leaves the caller's list in its own order.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Opening in mode 3 must not touch the disk: neither the listing nor a commit without a pending
// change makes the file. The first storeInt writes it without a commit, and the expected text
// fixes the byte order mark, the space before "/>" and the final newline.
TEST_F(XmlValueStore, MissingFileIsCreatedByTheFirstChange) {
  P<IValueStore> store = open();
  EXPECT_FALSE(folder.exists("settings.xml"));
  EXPECT_TRUE(namesOf(store->getValueNames()).empty());
  store->commit();
  EXPECT_FALSE(folder.exists("settings.xml"));
  store->storeInt(String("a"), 1);
  EXPECT_EQ(folder.read("settings.xml"), kBom + "<valuestore a=\"1\" />\n");
}

// The count is stored through the child, yet it is the root's file that changes. Values become
// attributes and child stores become elements indented by one tab. The space in "last files" is
// written as its decimal code between double underscores, 32 giving "last__32__files".
TEST_F(XmlValueStore, FileLayoutOfValuesAndChildStores) {
  P<IValueStore> store = open();
  store->storeInt(String("volume"), 7);
  store->openStore(String("last files"), 3)->storeInt(String("count"), 2);
  EXPECT_EQ(folder.read("settings.xml"), kBom +
                                             "<valuestore volume=\"7\">\n"
                                             "\t<last__32__files count=\"2\" />\n"
                                             "</valuestore>\n");
  // No temporary file is left beside it.
  EXPECT_EQ(filesIn(folder), 1);
}

TEST_F(XmlValueStore, EveryTypeRoundTripsThroughTheFile) {
  // Line break, tab, carriage return and runs of spaces are here because XML readers may normalise
  // them in attribute values; they come back unchanged only if they are escaped on writing. The
  // last character before " end " lies above U+FFFF and so takes two UTF-16 units.
  const std::string awkward =
      "  <a & \"b\"   'c'>\n\ttab \r \xC3\xA9\xE6\x97\xA5 \xF0\x9F\x98\x80 end ";
  // Holds a zero, which would cut a zero-terminated text, bytes above 0x7F, which would show sign
  // mistakes, and 0x3D, the "=" that Base64 uses for padding.
  const uint8_t bytes[] = {0, 1, 2, 0x80, 0xFE, 0xFF, 0x3D};
  {
    // The inner scope releases this store and its children before the file is opened again, so the
    // loads below depend on what was written.
    P<IValueStore> store = open();
    store->storeString(String("text"), utf8(awkward));
    store->storeString(String("empty"), String(""));
    // The smallest int is written as a subtraction because the literal 2147483648 does not fit an
    // int; the same holds for the 64-bit value on the next line.
    store->storeInt(String("int"), -2147483647 - 1);
    store->storeInt64(String("int64"), INT64_C(-9223372036854775807) - 1);
    store->storeBool(String("yes"), true);
    store->storeBool(String("no"), false);
    store->storeDouble(String("double"), 3.14159265);
    store->storeBinary(String("binary"), bytes, sizeof(bytes));
    store->storeBinaryBlock(String("block"), make<CMemoryBlock>(4, "abcd"));
    P<IValueStore> child = store->openStore(String("child"), 3);
    child->openStore(String("grandchild"), 3)->storeInt(String("deep"), 42);
    child->storeString(String("inner"), String("x"));
  }
  P<IValueStore> store = open();
  bool found = false;
  EXPECT_EQ(text(store->loadString(String("text"), String(), &found)), awkward);
  EXPECT_TRUE(found);
  // The default "d" tells an empty value from a missing one: the stored empty text must win over
  // it, with found set to true.
  EXPECT_EQ(text(store->loadString(String("empty"), String("d"), &found)), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(store->loadInt(String("int"), 0), -2147483647 - 1);
  EXPECT_EQ(store->loadInt64(String("int64"), 0), INT64_C(-9223372036854775807) - 1);
  EXPECT_TRUE(store->loadBool(String("yes"), false));
  EXPECT_FALSE(store->loadBool(String("no"), true));
  EXPECT_EQ(text(store->loadString(String("double"), String())), "3.14159265");
  EXPECT_EQ(store->loadDouble(String("double"), 0), 3.14159265);
  P<IMemoryBlock> binary = store->loadBinary(String("binary"), nullptr);
  ASSERT_FALSE(binary.isNull());
  EXPECT_EQ(std::vector<uint8_t>(binary->getData(), binary->getData() + binary->getSize()),
            std::vector<uint8_t>(bytes, bytes + sizeof(bytes)));
  // Binary data is kept as Base64 text, so it can also be loaded as a string: the four bytes
  // "abcd" become eight characters, the last two of them padding.
  EXPECT_EQ(text(store->loadString(String("block"), String())), "YWJjZA==");
  P<IValueStore> child = store->openStore(String("child"), 1);
  ASSERT_FALSE(child.isNull());
  EXPECT_EQ(text(child->loadString(String("inner"), String())), "x");
  P<IValueStore> grandchild = child->openStore(String("grandchild"), 1);
  ASSERT_FALSE(grandchild.isNull());
  EXPECT_EQ(grandchild->loadInt(String("deep"), 0), 42);
  // Mode 1 opens a child that exists and returns null for one that does not, whereas mode 3
  // creates it. The hasStore check shows that the failed opening added no element.
  EXPECT_TRUE(store->openStore(String("absent"), 1).isNull());
  EXPECT_FALSE(store->hasStore(String("absent")));
}

// "true" and an integer other than 0 read as true, as the registry reads its booleans, so
// a boolean copied from there as "1" stays true; every other text reads as false.
TEST_F(XmlValueStore, LoadBoolTakesTrueAndIntegersOtherThanZero) {
  struct Case {
    const char* text;
    bool expected;
  };
  // 1099511627776 is 2 to the power of 40, whose low 32 bits are all zero, so a conversion cut to
  // 32 bits would read it as false. "TRUE" shows that case counts, and "2.5" that a number with a
  // fraction is no integer.
  const Case kCases[] = {{"true", true},   {"1", true},  {"-3", true},    {"1099511627776", true},
                         {"false", false}, {"0", false}, {"TRUE", false}, {"2.5", false},
                         {"yes", false},   {"", false}};
  P<IValueStore> store = open();
  for (const Case& c : kCases) {
    store->storeString(String("b"), String(c.text));
    bool found = false;
    // The default is the opposite of the expected result, so a load that fell back to it would
    // fail the check even if found were not looked at.
    EXPECT_EQ(store->loadBool(String("b"), !c.expected, &found), c.expected) << c.text;
    EXPECT_TRUE(found) << c.text;
  }
}

TEST_F(XmlValueStore, LoadRulesOfTheTextForms) {
  P<IValueStore> store = open();
  store->storeString(String("empty"), String(""));
  store->storeString(String("upper"), String("TRUE"));
  store->storeString(String("word"), String("seven"));
  bool found = false;
  // An empty text counts as a value: it reads as 0 and not as the default 5, and found is true.
  // Binary loads differ, as the end of this test shows.
  EXPECT_EQ(store->loadInt(String("empty"), 5, &found), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(store->loadInt64(String("empty"), 5), 0);
  EXPECT_FALSE(store->loadBool(String("upper"), true));
  // The default comes back as it was given.
  EXPECT_EQ(store->loadDouble(String("missing"), 0.123456789, &found), 0.123456789);
  EXPECT_FALSE(found);
  EXPECT_EQ(store->loadInt(String("missing"), -9), -9);
  EXPECT_TRUE(store->loadBool(String("missing"), true));
  // A text that is no number raises an error instead of giving the default, so damaged data is not
  // mistaken for a missing value.
  EXPECT_THROW(store->loadInt(String("word"), 0), CParseError);
  EXPECT_THROW(store->loadDouble(String("word"), 0), CParseError);
  P<IMemoryBlock> fallback = make<CMemoryBlock>(1);
  EXPECT_EQ(store->loadBinary(String("missing"), fallback).get(), fallback.get());
  // For binary data an empty value gives the fallback just as a missing one does. Comparing the
  // pointers proves that the very object passed in comes back, not a copy of it.
  EXPECT_EQ(store->loadBinary(String("empty"), fallback).get(), fallback.get());
}

// Each pair is checked in both directions. A character that XML names do not allow becomes its
// decimal code between double underscores, "/" giving "__47__", and a name that could not start as
// it stands gets "__L__" in front. The first underscore of a pair is escaped and the second stays,
// so "__L__" becomes "__95__", "_", "L", "__95__", "_". Without that, a key that looks like an
// escape would decode to another key.
TEST_F(XmlValueStore, NamesAreEncodedAsTheFileShowsThem) {
  struct Case {
    const char* name;
    const char* encoded;
  } cases[] = {
      {"2nd try", "__L__2nd__32__try"},
      {"-x", "__L__-x"},
      {"plain", "plain"},
      {"a/b", "a__47__b"},
      {".hidden", "__L__.hidden"},
      {"", "__L__"},
      {"a__32__b", "a__95___32__95___b"},
      {"__L__", "__95___L__95___"},
      {"x:y", "x__58__y"},
      {"snake_case", "snake_case"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xC3\x97", "__215__"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(CXmlValueStore::encodeName(utf8(c.name))), c.encoded) << c.name;
    EXPECT_EQ(text(CXmlValueStore::decodeName(utf8(c.encoded))), c.name) << c.name;
  }
  // Names written with spaces and the leading mark by older files read as before.
  EXPECT_EQ(text(CXmlValueStore::decodeName(String("__L__9__32__lives"))), "9 lives");
}

// Every kind of character in keys and store names survives a write and a new read.
TEST_F(XmlValueStore, KeysWithEveryKindOfCharacterReadBack) {
  // Many of these look like the encoding's own marks, whole or cut short, and must not be decoded
  // as such. "__1114112__" is a number one past the last Unicode code point, 1114111. Two literals
  // are split because the letter after the hex escape is itself a hex digit and would be taken
  // into it.
  const std::vector<std::string> names = {
      "a/b",
      "with space",
      "2nd try",
      "-x",
      "0",
      ".dot",
      "",
      "__L__",
      "__32__",
      "a__32__b",
      "_",
      "__",
      "___",
      "x_",
      "__95__",
      "_L_",
      "colon:in",
      ":start",
      "tab\there",
      "line\nbreak",
      "<&>\"'",
      "back\\slash",
      "\xC3\xA9t\xC3\xA9",
      "\xE6\x97\xA5\xE6\x9C\xAC",
      "\xF0\x9F\x98\x80 smile",
      "\xC3\x97 times",
      "__1114112__",
      "__12",
      "emb\xC2\xB7"
      "dot",
      "\xCC\x81"
      "combining first",
  };
  {
    P<IValueStore> store = open();
    // The same name serves as a value and as a child store, which must not clash. The index stored
    // in both places shows later whether two names were mixed up.
    for (size_t i = 0; i < names.size(); ++i) {
      store->storeInt(utf8(names[i]), static_cast<int>(i));
      store->openStore(utf8(names[i]), 3)->storeInt(String("index"), static_cast<int>(i));
    }
  }
  P<IValueStore> store = open();
  // Sorting both sides leaves the order of the listing out of this check;
  // AwkwardKeysAgreeInListingAndLoads compares it in order.
  EXPECT_EQ(sorted(namesOf(store->getValueNames())), sorted(names));
  EXPECT_EQ(sorted(namesOf(store->getStoreNames())), sorted(names));
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(store->loadInt(utf8(names[i]), -1), static_cast<int>(i)) << names[i];
    P<IValueStore> child = store->openStore(utf8(names[i]), 1);
    ASSERT_FALSE(child.isNull()) << names[i];
    EXPECT_EQ(child->loadInt(String("index"), -1), static_cast<int>(i)) << names[i];
  }
}

TEST_F(XmlValueStore, BrokenFilesGiveTheParseErrorWithTheirLine) {
  struct Case {
    const char* what;
    std::string content;
    const char* line;
  } cases[] = {
      {"empty file", "", "?"},
      {"white space only", " \n\t\n", "?"},
      {"not XML", "just some words", "?"},
      // Text the reader cannot take, which no store may write over as if it were empty.
      {"UTF-16 little-endian without a mark",
       std::string("<\0v\0a\0l\0u\0e\0s\0t\0o\0r\0e\0 \0/\0>\0", 28), "?"},
      {"UTF-16 big-endian without a mark",
       std::string("\0<\0v\0a\0l\0u\0e\0s\0t\0o\0r\0e\0 \0/\0>", 28), "?"},
      {"UTF-16 little-endian with a mark",
       std::string("\xff\xfe<\0v\0a\0l\0u\0e\0s\0t\0o\0r\0e\0 \0/\0>\0", 30), "?"},
      {"declaration and comment without an element", "<?xml version=\"1.0\"?>\n<!-- x -->\n", "?"},
      {"truncated", kBom + "<valuestore a=\"1\">\n\t<child b=\"2\" />\n\t<other", "3"},
      {"unclosed root", "<valuestore>\n<a/>\n", "3"},
      {"mismatched end tag", "<valuestore>\n\n<a></b>\n</valuestore>\n", "3"},
      {"unterminated attribute value", "<valuestore>\n\n\n<a b=\"1/>\n</valuestore>", "4"},
  };
  for (const Case& c : cases) {
    folder.write("settings.xml", c.content);
    std::string error = openError("settings.xml");
    EXPECT_EQ(error, std::string("XML Parse Error in file 'settings.xml', line ") + c.line + ".")
        << c.what;
    // Even in mode 3, which may create and write files, a failed opening must leave the content
    // byte for byte as it was, so that a damaged file can still be rescued.
    EXPECT_EQ(folder.read("settings.xml"), c.content) << c.what;
  }
}

// Going through the manager must neither swallow the parse error nor turn it into a null store.
// The message carries the file name without its folder.
TEST_F(XmlValueStore, ManagerPassesTheParseErrorOn) {
  folder.write("broken.xml", "<valuestore");
  try {
    getValueStoreManager()->createValueStore(folder.uri("broken.xml"), 3);
    ADD_FAILURE() << "broken file accepted";
  } catch (const CParseError& e) {
    EXPECT_EQ(text(e.getDescription()), "XML Parse Error in file 'broken.xml', line 1.");
  }
  // The extension is matched without regard to case, and the file need not exist. The factory
  // answers null, not an error, for a URI it does not handle: "a.xmlx" merely begins like the
  // extension, and the registry URI ends in ".xml" but has the wrong scheme.
  P<IValueStore> store = getValueStoreManager()->createValueStore(folder.uri("Other.XML"), 3);
  EXPECT_NE(dynamic_cast<CXmlValueStore*>(store.get()), nullptr);
  EXPECT_TRUE(make<CXmlValueStoreFactory>()->createValueStore(folder.uri("a.xmlx"), 3).isNull());
  EXPECT_TRUE(make<CXmlValueStoreFactory>()
                  ->createValueStore(make<CURI>(String("registry:HKEY_USERS/a.xml")), 3)
                  .isNull());
}

// The root element may have any name, and it keeps that name when the file is rewritten. The
// layout does not survive: a change puts the whole file into the store's own form, with the byte
// order mark, tabs and spaces, and the declaration and comment before the root are lost.
TEST_F(XmlValueStore, ForeignRootHugeAttributeAndDroppedPrologue) {
  folder.write("foreign.xml", "<settings a=\"1\"><inner b=\"2\"/></settings>");
  P<IValueStore> foreign = open("foreign.xml");
  EXPECT_EQ(foreign->loadInt(String("a"), 0), 1);
  foreign->storeInt(String("c"), 3);
  EXPECT_EQ(folder.read("foreign.xml"),
            kBom + "<settings a=\"1\" c=\"3\">\n\t<inner b=\"2\" />\n</settings>\n");

  // 1 << 20 is 1048576 characters in a single attribute, enough to show that no fixed buffer
  // limits the length of a value.
  std::string huge(1 << 20, 'x');
  folder.write("huge.xml", "<valuestore big=\"" + huge + "\" />");
  EXPECT_EQ(open("huge.xml")->loadString(String("big"), String()).getLength(), 1 << 20);

  folder.write("prologue.xml", "<?xml version=\"1.0\"?>\n<!-- note -->\n<valuestore a=\"1\"/>\n");
  P<IValueStore> prologue = open("prologue.xml");
  prologue->storeInt(String("b"), 2);
  EXPECT_EQ(folder.read("prologue.xml"), kBom + "<valuestore a=\"1\" b=\"2\" />\n");
}

TEST_F(XmlValueStore, RemovalsAndWhenTheyWrite) {
  P<IValueStore> store = open();
  store->storeInt(String("a"), 1);
  store->storeInt(String("b"), 2);
  P<IValueStore> child = store->openStore(String("child"), 3);
  child->storeInt(String("c"), 3);
  store->removeValue(String("a"));
  EXPECT_EQ(namesOf(store->getValueNames()), std::vector<std::string>{"b"});

  // With the file deleted behind the store's back, its return shows whether a call wrote. Removing
  // a missing store writes nothing, while removing a missing value does write.
  std::filesystem::remove(folder.path("settings.xml"));
  store->removeStore(String("missing"));
  EXPECT_FALSE(folder.exists("settings.xml"));
  store->removeValue(String("missing"));
  EXPECT_TRUE(folder.exists("settings.xml"));

  store->removeStore(String("child"));
  EXPECT_FALSE(store->hasStore(String("child")));
  // Once its last child is gone the root is written in the short form again, with no empty line or
  // end tag.
  EXPECT_EQ(folder.read("settings.xml"), kBom + "<valuestore b=\"2\" />\n");
  // The removed store's object refuses further use rather than touching freed nodes.
  EXPECT_THROW(child->loadInt(String("c"), 0), CInvalidObjectStateError);
  EXPECT_THROW(child->storeInt(String("c"), 0), CInvalidObjectStateError);
}

// A refresh replaces the nodes, so a child object made earlier has to find its element in the new
// content. Here it first reads 5 from the new file, then stores through the same object, and a
// freshly opened store sees that value in the file.
TEST_F(XmlValueStore, ChildStoresFollowTheirRootThroughRefresh) {
  P<IValueStore> store = open();
  P<IValueStore> child = store->openStore(String("child"), 3);
  child->storeInt(String("n"), 1);
  // Another writer changes the file; refresh reads it, and the child sees the new content.
  folder.write("settings.xml", "<valuestore><child n=\"5\"/></valuestore>");
  store->refresh();
  EXPECT_EQ(child->loadInt(String("n"), 0), 5);
  child->storeInt(String("m"), 6);
  EXPECT_EQ(open()->openStore(String("child"), 1)->loadInt(String("m"), 0), 6);

  // A refresh that fails to parse raises and keeps what the store held.
  folder.write("settings.xml", "<valuestore>");
  EXPECT_THROW(store->refresh(), CParseError);
  // The failed refresh must not have dropped the old nodes before the new text was parsed: n is
  // still 5, though the file now holds nothing but an unclosed root.
  EXPECT_EQ(child->loadInt(String("n"), 0), 5);
}

// The file is replaced whole or not at all: while another program holds it open without
// sharing, the write fails, the old content stays and the change is written later.
TEST_F(XmlValueStore, FailedCommitKeepsTheOldFile) {
  P<IValueStore> store = open();
  store->storeInt(String("a"), 1);
  const std::string before = folder.read("settings.xml");
  // A share mode of 0 refuses other openings of the file while this handle lives, so it cannot be
  // replaced.
  HANDLE holder = CreateFileW(folder.path("settings.xml").wstring().c_str(), GENERIC_READ, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  bool failed = false;
  try {
    store->storeInt(String("a"), 2);
  } catch (const CException&) {
    failed = true;
  }
  // The handle is closed before the checks, since folder.read could not open the file while it is
  // held.
  CloseHandle(holder);
  EXPECT_TRUE(failed);
  EXPECT_EQ(folder.read("settings.xml"), before);
  EXPECT_EQ(filesIn(folder), 1);
  // Memory and file differ at this point: the store holds 2, the file still 1. The change stays
  // pending, so the later commit writes it without another store call.
  EXPECT_EQ(store->loadInt(String("a"), 0), 2);
  store->commit();
  EXPECT_EQ(folder.read("settings.xml"), kBom + "<valuestore a=\"2\" />\n");
}

TEST_F(XmlValueStore, StreamOperationsAreNotProvided) {
  P<IValueStore> store = open();
  EXPECT_THROW(store->load(nullptr), CMethodNotImplementedError);
  EXPECT_THROW(store->store(nullptr), CMethodNotImplementedError);
  EXPECT_EQ(store->getMode(), 3);
}

// A stream without a URI names no file; a closed stream gets nothing written.
TEST_F(XmlValueStore, StreamsWithoutNameAndClosedStreams) {
  P<IMemoryBlock> block = make<CMemoryBlock>(0);
  const char broken[] = "<valuestore>\n<a b=\"1/>\n</valuestore>";
  // The size is reduced by one to leave out the literal's terminating zero, which is not part of
  // the XML text.
  block->append(broken, static_cast<int>(sizeof(broken) - 1));
  try {
    CXmlValueStore::parse(make<CMemoryIOStream>(block.get()));
    ADD_FAILURE() << "broken text accepted";
  } catch (const CParseError& e) {
    EXPECT_EQ(text(e.getDescription()), "XML Parse Error in file '?', line 2.");
  }

  P<CXmlValueStore> store = make<CXmlValueStore>(folder.uri("s.xml"), 3);
  store->storeInt(String("a"), 1);
  P<IMemoryBlock> target = make<CMemoryBlock>(0);
  P<CMemoryIOStream> out = make<CMemoryIOStream>(target.get());
  // With false the text starts without the byte order mark that the files on disk carry. It is 21
  // bytes long, the number checked again after the stream is closed, when a second writeTo must
  // neither add to it nor raise an error.
  store->writeTo(out, false);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(target->getData()), target->getSize()),
            "<valuestore a=\"1\" />\n");
  out->close();
  store->writeTo(out, true);
  EXPECT_EQ(target->getSize(), 21);
}

// Each double is written in its shortest exact form and reads back as the same double.
TEST_F(XmlValueStore, DoublesReadBackAsStored) {
  for (const testsupport::DoubleCase& c : testsupport::kStoredDoubles) {
    // The temporary store is released at the end of the statement, so the next one has to read the
    // value from the file.
    open()->storeDouble(String("d"), c.value);
    P<IValueStore> store = open();
    EXPECT_EQ(text(store->loadString(String("d"), String())), c.text) << c.what;
    // Comparing the bits is stricter than comparing with ==, which takes 0.0 and -0.0 as equal.
    // The default 9.5 would show up if the value were not found.
    EXPECT_EQ(testsupport::bitsOf(store->loadDouble(String("d"), 9.5)),
              testsupport::bitsOf(c.value))
        << c.what;
  }
  // Texts of older files, integers and the six-digit forms, keep their values.
  folder.write("old.xml", kBom + "<valuestore i=\"2\" g=\"1e+20\" s=\"3.14159\" />\n");
  P<IValueStore> old = open("old.xml");
  EXPECT_EQ(old->loadDouble(String("i"), 0), 2.0);
  EXPECT_EQ(old->loadDouble(String("g"), 0), 1e20);
  EXPECT_EQ(old->loadDouble(String("s"), 0), 3.14159);
}

// NaN and the infinities have no text that reads back: they are refused and nothing is
// written.
TEST_F(XmlValueStore, NonFiniteDoublesAreRefused) {
  P<IValueStore> store = open();
  // HUGE_VAL is infinity here. The value is refused before the store changes, which is why neither
  // the key nor the file exists after the loop.
  for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_THROW(store->storeDouble(String("d"), value), CInvalidArgError);
  }
  EXPECT_FALSE(store->hasValue(String("d")));
  EXPECT_FALSE(folder.exists("settings.xml"));
}

// A file written under the older name encoding, which left "__" as it stood: the
// listing, the loads and the stores all know its names by the keys they stand for, and
// a store replaces the value instead of adding a second attribute beside it.
TEST_F(XmlValueStore, NamesOfTheOlderEncodingKeepTheirValues) {
  // The current encoding would write "last__used" as "last__95___used", so looking up the encoded
  // name alone would miss these attributes. "__used" has no number and closing underscores, so it
  // decodes to itself and the key still matches.
  folder.write("old.xml", kBom +
                              "<valuestore last__used=\"7\" __L__2nd__32__try=\"2\">\n"
                              "\t<last__files count=\"3\" />\n"
                              "</valuestore>\n");
  P<IValueStore> store = open("old.xml");
  EXPECT_EQ(namesOf(store->getValueNames()), (std::vector<std::string>{"last__used", "2nd try"}));
  EXPECT_EQ(namesOf(store->getStoreNames()), (std::vector<std::string>{"last__files"}));
  bool found = false;
  EXPECT_EQ(store->loadInt(String("last__used"), 0, &found), 7);
  EXPECT_TRUE(found);
  EXPECT_TRUE(store->hasValue(String("last__used")));
  EXPECT_EQ(store->loadInt(String("2nd try"), 0), 2);
  ASSERT_TRUE(store->hasStore(String("last__files")));
  EXPECT_EQ(store->openStore(String("last__files"), 1)->loadInt(String("count"), 0), 3);

  store->storeInt(String("last__used"), 8);
  P<IValueStore> reread = open("old.xml");
  // An unchanged list with "last__used" in first place shows that the old attribute was replaced
  // where it stood; a second attribute would have left two candidates for one key.
  EXPECT_EQ(namesOf(reread->getValueNames()), (std::vector<std::string>{"last__used", "2nd try"}));
  EXPECT_EQ(reread->loadInt(String("last__used"), 0), 8);
  EXPECT_EQ(reread->openStore(String("last__files"), 1)->loadInt(String("count"), 0), 3);
}

// A file where a store under the current encoding added a second attribute beside one
// under the older encoding: the later one holds the value, and the name is listed once.
TEST_F(XmlValueStore, ASecondAttributeForTheSameKeyGoes) {
  // Both attribute names decode to "last__used": the first has nothing to decode, and in the
  // second "__95__" turns into one underscore with another after it. The load must give 8, not 7.
  folder.write("both.xml", kBom + "<valuestore last__used=\"7\" last__95___used=\"8\" />\n");
  P<IValueStore> store = open("both.xml");
  EXPECT_EQ(namesOf(store->getValueNames()), (std::vector<std::string>{"last__used"}));
  EXPECT_EQ(store->loadInt(String("last__used"), 0), 8);
}

// Keys of every shape the encoding treats specially come back through the file as
// they were given, in the listing and in the loads alike.
TEST_F(XmlValueStore, AwkwardKeysAgreeInListingAndLoads) {
  const char* const kKeys[] = {"a__b", "__", "___", "a__95__b", "__L__x", "a__32__b", "x__5__y",
                               "2nd try", "-x", "_", "a_b", "a/b", "last__", "__first", "a b c",
                               "caf\xC3\xA9",
                               // U+FEFF, which the reader skips before a name
                               "\xEF\xBB\xBF", "\xEF\xBB\xBFx", "x\xEF\xBB\xBF"};
  {
    P<IValueStore> store = open();
    int i = 0;
    for (const char* key : kKeys) {
      // Numbering starts at 1, so the default 0 used in the loads below cannot pass for a stored
      // value.
      store->storeInt(utf8(key), ++i);
      store->openStore(utf8(key), 3)->storeInt(String("n"), i);
    }
  }
  P<IValueStore> store = open();
  std::vector<std::string> expected(std::begin(kKeys), std::end(kKeys));
  // The lists are compared without sorting, so the listing must also keep the order in which the
  // keys were stored.
  EXPECT_EQ(namesOf(store->getValueNames()), expected);
  EXPECT_EQ(namesOf(store->getStoreNames()), expected);
  int i = 0;
  for (const char* key : kKeys) {
    ++i;
    EXPECT_EQ(store->loadInt(utf8(key), 0), i) << key;
    P<IValueStore> child = store->openStore(utf8(key), 1);
    ASSERT_FALSE(child.isNull()) << key;
    EXPECT_EQ(child->loadInt(String("n"), 0), i) << key;
  }
}

// Texts that UTF-8 has no form for, or that a zero-terminated text cuts, read back whole.
TEST_F(XmlValueStore, TextsWithLoneSurrogatesAndZerosReadBackWhole) {
  // A lone surrogate is half of a UTF-16 pair. "\xDBFF\xDFFF" is a complete pair, U+10FFFF, and
  // must not be treated like the others, while in "\xD800\xD800" neither unit has a partner. Texts
  // with a zero inside are built with their length, as the constructor would otherwise stop at it.
  const std::wstring kTexts[] = {
      std::wstring(L"a\xD800"
                   L"b"),
      std::wstring(L"x\0y", 3),
      std::wstring(L"\0", 1),
      std::wstring(L"\xDC00"),
      std::wstring(L"\xDBFF\xDFFF"),
      std::wstring(L"\xD800\xD800"),
      std::wstring(L"end\xD800"),
      std::wstring(L"<&\"\0'\xDFFF>", 7),
  };
  {
    P<IValueStore> store = open();
    int i = 0;
    for (const std::wstring& t : kTexts) {
      // The length is passed along because a zero-terminated conversion would cut "x\0y" after the
      // "x".
      store->storeString(CInt::toString(i++),
                         String::fromWChar(t.data(), static_cast<int>(t.size())));
    }
  }
  P<IValueStore> store = open();
  int i = 0;
  for (const std::wstring& t : kTexts) {
    const String key = CInt::toString(i++);
    EXPECT_EQ(toWideText(store->loadString(key, String())), t) << i;
  }
}

// Keys with lone surrogates or U+0000 take escapes in the file and come back whole: in
// the listings and in the loads, also after the file is read again.
TEST_F(XmlValueStore, KeysWithLoneSurrogatesAndZerosReadBackWhole) {
  const std::wstring kKeys[] = {
      std::wstring(L"\xD800"),
      std::wstring(L"a\xDC00"
                   L"b"),
      std::wstring(L"\xDFFF\xD800"),
      std::wstring(L"x\0y", 3),
      std::wstring(L"\0", 1),
  };
  // Collects names as UTF-16 units, since a lone surrogate has no UTF-8 form to compare. It uses
  // up the enumeration it is given and sorts the result to match the sorted expected list.
  auto wideNames = [](IConstEnum* names) {
    std::vector<std::wstring> result;
    while (names->hasNext()) result.push_back(toWideText(String(nextAs<IString>(names))));
    std::sort(result.begin(), result.end());
    return result;
  };
  std::vector<std::wstring> expected(std::begin(kKeys), std::end(kKeys));
  std::sort(expected.begin(), expected.end());
  // The first pass stores each key and reads it back from the same store. The second opens a new
  // store over that file and writes nothing, so its loads and listings rest on what was parsed.
  for (bool reopened : {false, true}) {
    P<IValueStore> store = open();
    int i = 0;
    for (const std::wstring& key : kKeys) {
      const String name = String::fromWChar(key.data(), static_cast<int>(key.size()));
      if (!reopened) {
        store->storeInt(name, i);
        store->openStore(name, 3)->storeInt(String("n"), i);
      }
      EXPECT_EQ(store->loadInt(name, -1), i) << reopened << " " << i;
      P<IValueStore> child = store->openStore(name, 1);
      ASSERT_FALSE(child.isNull()) << reopened << " " << i;
      EXPECT_EQ(child->loadInt(String("n"), -1), i) << reopened << " " << i;
      ++i;
    }
    EXPECT_EQ(wideNames(store->getValueNames()), expected) << reopened;
    EXPECT_EQ(wideNames(store->getStoreNames()), expected) << reopened;
  }
}

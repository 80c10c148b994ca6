#include <gtest/gtest.h>
#include <tinyxml.h>

#include <random>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "ValueStoresTestSupport.h"
#include "XmlStoreFixture.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CParseError.h"
#include "vemo/CXmlValueStore.h"
#include "vemo/CXmlValueStoreFactory.h"
#include "vemo/IValueStoreManager.h"
#include "vemo/XmlNesting.h"

using namespace vemo;
using namespace valuestorestest;
using testsupport::TempFolder;

namespace {

std::string repeated(const std::string& piece, int count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// n elements, each inside the one before.
std::string nested(int n) { return repeated("<a>", n) + repeated("</a>", n); }

// The text followed by the zeros the store puts after a file's bytes: the reader may
// step past the first zero after a cut-off UTF-8 character.
std::string padded(const std::string& text) { return text + std::string(4, '\0'); }

// The deepest element level of what the XML reader made of the text, however far it
// got before an error.
int readerDepth(const std::string& text) {
  TiXmlBase::SetCondenseWhiteSpace(true);
  TiXmlDocument document;
  const std::string buffer = padded(text);
  document.Parse(buffer.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  int deepest = 0;
  std::vector<std::pair<const TiXmlNode*, int>> pending{{&document, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > deepest) deepest = depth;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
      if (child->ToElement()) pending.push_back({child, depth + 1});
    }
  }
  return deepest;
}

// The depth the check finds: the smallest limit it lets the text pass.
int checkedDepth(const std::string& text) {
  const std::string buffer = padded(text);
  int limit = 0;
  while (xmlNestsDeeperThan(buffer.c_str(), limit)) ++limit;
  return limit;
}

class XmlNesting : public XmlStoreFixture {};

}  // namespace

// A file nested far deeper than any settings file is refused with the store's parse
// error before the reader descends into it (which would overflow the stack).
TEST_F(XmlNesting, DeepFileIsRefusedWithAParseError) {
  folder.write("deep.xml", kBom + nested(30000));
  EXPECT_EQ(openError("deep.xml"),
            "XML Parse Error in file 'deep.xml': elements nested more than 512 levels deep.");
  // The value-store manager passes the error on.
  EXPECT_THROW(getValueStoreManager()->createValueStore(folder.uri("deep.xml"), 1), CParseError);
}

TEST_F(XmlNesting, LimitIsTheJsonParsersLimit) {
  EXPECT_EQ(CXmlValueStore::kMaxDepth, 512);
  folder.write("512.xml", kBom + nested(512));
  folder.write("513.xml", kBom + nested(513));
  EXPECT_EQ(openError("512.xml"), "<no error>");
  EXPECT_NE(openError("513.xml"), "<no error>");
}

struct HiddenDepthCase {
  const char* what;
  std::string text;
};

const int kHidden = 15000;

// Texts that hide their depth from a count of start and end tags: each nests 30000
// levels as the reader reads it, and each is refused before the reader sees it.
const HiddenDepthCase kHiddenDepth[] = {
    {"end tags in a comment", "<r>" + repeated("<a>", kHidden) + "<!--" +
                                  repeated("</a>", kHidden) + "-->" + repeated("<a>", kHidden)},
    {"end tags in a section", "<r>" + repeated("<a>", kHidden) + "<![CDATA[" +
                                  repeated("</a>", kHidden) + "]]>" + repeated("<a>", kHidden)},
    {"end tags in attribute values", repeated("<a v='</a></a>'>", 2 * kHidden)},
    {"end tags in a declaration", "<r>" + repeated("<a>", kHidden) + "<?xml version='" +
                                      repeated("</a>", kHidden) + "'?>" + repeated("<a>", kHidden)},
    {"end tags taken into a UTF-8 character", kBom + repeated("<a>\xE0</a>", 2 * kHidden)},
    {"end tags taken into a UTF-8 character after a declaration",
     "<?xml version='1.0'?>" + repeated("<a>\xE0</a>", 2 * kHidden)},
    {"empty tags between open ones", repeated("<b/><a x=\"1\" >", 2 * kHidden)},
    // The reader takes "&#x" or "&#" up to the next ";" as one character when only
    // digits stand between the ";" and the last "x" or "#" before it.
    {"end tags in a hexadecimal character reference", repeated("<a>&#x</a>x;", 2 * kHidden)},
    {"a comment start in a decimal character reference",
     "<r>&#<!--#;" + repeated("<a>", 2 * kHidden) + "-->"},
    {"the closing quote in a character reference",
     repeated("<a v='&#x'></a></a>x;'>", 2 * kHidden)},
};

TEST_F(XmlNesting, HiddenDepthIsFound) {
  for (const HiddenDepthCase& c : kHiddenDepth) {
    folder.write("hidden.xml", c.text);
    EXPECT_EQ(openError("hidden.xml"),
              "XML Parse Error in file 'hidden.xml': elements nested more than 512 levels deep.")
        << c.what;
  }
}

// Texts as settings files hold them read as before: comments, sections, declarations,
// many siblings and markup characters in values.
TEST_F(XmlNesting, OrdinaryFilesStillOpen) {
  std::string wide = kBom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- <a><a><a> -->" +
                     "<valuestore t=\"&lt;a&gt;&lt;a&gt;\" u='<a>'>";
  for (int i = 0; i < 3000; ++i) wide += "<c" + std::to_string(i) + " v=\"1\" />";
  wide += "<![CDATA[<a><a>]]></valuestore>";
  folder.write("wide.xml", wide);
  P<IValueStore> store = open("wide.xml");
  EXPECT_EQ(text(store->loadString(String("t"), String())), "<a><a>");
  EXPECT_TRUE(store->hasStore(String("c2999")));
}

// The check against the reader itself, on random texts of the pieces that move the
// reader's levels: it never finds less depth than the reader reaches, and on texts the
// reader reads without error it finds the same.
TEST(XmlNestingCheck, AgreesWithTheReader) {
  static const char* const kPieces[] = {
      "<a>",
      "<a>",
      "<a>",
      "</a>",
      "</a>",
      "<b/>",
      "<c x='1'>",
      "<c x=\"\">",
      "</c>",
      "<!--",
      "-->",
      "<![CDATA[",
      "]]>",
      "<?xml version='1.0'?>",
      "<?xml encoding='ISO-8859-1'?>",
      "<!DOCTYPE x>",
      "<?xml encoding='utf8'?>",
      "<?xml Encoding=\"UTF-8\" ?>",
      "\"",
      "'",
      "\xE0",
      "\xC3",
      "\xF0",
      "\xEF\xBB\xBF",
      " ",
      "\n",
      "text",
      "&#x41;",
      "&amp;",
      "&#x",
      "&#",
      "x;",
      "#;",
      ">",
      "/",
      "=",
      "<",
      "</",
      "<?",
      "<!",
      "_",
      "a",
      "<_>",
      "</_>",
      "< a>",
      "</a >",
      "x=1",
  };
  const int kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);
  std::mt19937 random(20261227);
  int exact = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = (round % 2) ? kBom : "";
    const int length = 1 + random() % 60;
    for (int i = 0; i < length; ++i) text += kPieces[random() % kPieceCount];
    const int reader = readerDepth(text);
    const int checked = checkedDepth(text);
    ASSERT_GE(checked, reader) << "text: " << text;
    TiXmlDocument document;
    const std::string buffer = padded(text);
    document.Parse(buffer.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (!document.Error()) {
      EXPECT_EQ(checked, reader) << "text: " << text;
      ++exact;
    }
  }
  EXPECT_GT(exact, 100);
}

// A child store deeper than a file can hold is refused before anything changes, so the
// file the store writes always opens again.
TEST_F(XmlNesting, ChildStoresStopAtTheLimit) {
  P<IValueStore> store = open();
  P<IValueStore> level = store;
  int depth = 1;
  for (;; ++depth) {
    P<IValueStore> child;
    try {
      child = level->openStore(String("n"), 3);
    } catch (const CInvalidArgError&) {
      break;
    }
    ASSERT_FALSE(child.isNull());
    level = child;
    ASSERT_LE(depth, 600);
  }
  EXPECT_EQ(depth, 512);
  EXPECT_FALSE(level->hasStore(String("n")));
  level->storeInt(String("deepest"), 7);
  P<IValueStore> reopened = open();
  for (int i = 1; i < 512; ++i) reopened = reopened->openStore(String("n"), 1);
  EXPECT_EQ(reopened->loadInt(String("deepest"), 0), 7);
}

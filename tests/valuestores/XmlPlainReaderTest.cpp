// The linear reader of plain element trees reads a text as the XML library's parser
// reads it, or leaves it to that parser.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "vemo/XmlPlainReader.h"

namespace {

// The document's elements with their attributes, names and values as they are held.
void dump(const TiXmlNode* node, std::string& out) {
  for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    const TiXmlElement* element = child->ToElement();
    if (!element) {
      out += "[other node]";
      continue;
    }
    out += "<" + element->ValueStr();
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
      out += " [" + a->NameTStr() + "]=[" + a->ValueStr() + "]";
    }
    out += ">";
    dump(element, out);
    out += "</>";
  }
}

std::string withZeros(const std::string& text) { return text + std::string(4, '\0'); }

const std::string kBom = "\xEF\xBB\xBF";

}  // namespace

TEST(XmlPlainReader, ReadsWhatTheLibraryReadsOrLeavesItToIt) {
  const struct {
    const char* what;
    std::string text;
    bool plain;
  } cases[] = {
      {"a store's file", kBom + "<valuestore a=\"1\" b=\"x\">\n\t<c d=\"2\" />\n</valuestore>\n",
       true},
      {"no byte-order mark", "<valuestore a=\"1\"><c/></valuestore>", true},
      {"entities, UTF-8",
       kBom + "<v a=\"x &amp; y &lt;&gt; &quot;q&quot; &apos;\" b='say \"hi\"' "
              "c=\"&#x41;&#66;&#x20AC;&#x0;\" />",
       true},
      {"entities, no mark", "<v c=\"&#x41;&#66;&#xE9;\" d=\"&#x20AC;\" />", true},
      {"unknown entity and a lone ampersand", kBom + "<v a=\"&foo; & done\" />", true},
      {"broken character reference", "<v a=\"&#xZZ;\" />", false},
      {"UTF-8 names and values", kBom + "<v caf\xC3\xA9=\"\xE2\x82\xAC\" \xE2\x82\xAC=\"1\" />",
       true},
      {"white space in tags", "<v  a = \"1\"\n\tb='2'  ></v >", true},
      {"line breaks and tabs in a value", "<v a=\"line\nnext\ttab\r\n\" />", true},
      {"names with - . :", "<a-b.c:d e-f=\"1\" _g=\"2\"><_h/></a-b.c:d>", true},
      {"siblings of one name, nesting", "<a><b x=\"1\"/><b x=\"2\"/><c><d y=\"3\"><e/></d></c></a>",
       true},
      {"byte-order marks between elements", kBom + "<a>" + kBom + "<b/>" + kBom + "</a>" + kBom,
       true},
      {"white space after the root", "<v/>  \n\t", true},
      {"declaration", "<?xml version=\"1.0\"?><v/>", false},
      {"comment inside", "<v><!-- c --><w/></v>", false},
      {"comment after the root", "<v/><!-- c -->", false},
      {"text", "<v>text</v>", false},
      {"CDATA", "<v><![CDATA[x]]></v>", false},
      {"doctype", "<!DOCTYPE v><v/>", false},
      {"two roots", "<v/><w/>", false},
      {"duplicate attribute", "<v a=\"1\" a=\"2\"/>", false},
      {"value without quotes", "<v a=1 />", false},
      {"missing equals sign", "<v a \"1\"/>", false},
      {"end tag of another name", "<v></w>", false},
      {"end tag with a longer name", "<v></vw>", false},
      {"missing end quote", "<v a=\"1/>", false},
      {"quote ends the text", "<v a=\"1\"", false},
      {"unclosed element", "<v><w/>", false},
      {"slash without >", "<v / >", false},
      {"empty", "", false},
      {"only white space", " \n ", false},
      {"name starting with a digit", "<1v/>", false},
  };
  TiXmlBase::SetCondenseWhiteSpace(true);
  for (const auto& c : cases) {
    const std::string text = withZeros(c.text);
    TiXmlDocument library;
    library.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    std::string expected;
    dump(&library, expected);

    TiXmlDocument plain;
    const bool read = vemo::readPlainXml(text.c_str(), &plain);
    std::string got;
    dump(&plain, got);
    EXPECT_EQ(read, c.plain) << c.what;
    if (read) {
      EXPECT_FALSE(library.Error()) << c.what;
      EXPECT_EQ(got, expected) << c.what;
    } else {
      EXPECT_EQ(got, "") << c.what;
    }
  }
}

// Many attributes and children, as a large file holds them, read in their order.
TEST(XmlPlainReader, ReadsLargeElementsInOrder) {
  std::string text = "<valuestore";
  for (int i = 0; i < 3000; ++i)
    text += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  text += ">";
  for (int i = 0; i < 3000; ++i)
    text += "<s" + std::to_string(i % 7) + " n=\"" + std::to_string(i) + "\"/>";
  text += "</valuestore>";
  text = withZeros(text);
  TiXmlDocument library;
  library.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  TiXmlDocument plain;
  ASSERT_TRUE(vemo::readPlainXml(text.c_str(), &plain));
  std::string expected, got;
  dump(&library, expected);
  dump(&plain, got);
  EXPECT_EQ(got, expected);
  // The document still finds and changes its attributes as the library's own would.
  TiXmlElement* root = plain.FirstChildElement();
  ASSERT_NE(root->Attribute(std::string("k2999")), nullptr);
  EXPECT_EQ(*root->Attribute(std::string("k2999")), "2999");
  root->RemoveAttribute("k0");
  root->SetAttribute("k0", "again");
  EXPECT_EQ(root->LastAttribute()->NameTStr(), "k0");
  EXPECT_EQ(root->FirstAttribute()->NameTStr(), "k1");
}

// The linear reader of plain element trees reads a text as the XML library's parser
// reads it, or leaves it to that parser.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <random>
#include <string>
#include <vector>

#include "vemo/XmlPlainReader.h"

namespace {

// The document's elements with their attributes, names and values as they are held.
void dump(const TiXmlNode* node, std::string& out) {
  // Walks the tree depth first and appends to out, so comparing two documents comes down to
  // comparing two strings. Children are written between an element's ">" and its "</>", which
  // keeps nesting apart from order: b inside a gives "<a><b></></>", b after a gives
  // "<a></><b></>".
  for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    const TiXmlElement* element = child->ToElement();
    if (!element) {
      // A node of another kind leaves only this mark, without its content. That is enough for a
      // difference, because the plain reader is expected to give elements alone.
      out += "[other node]";
      continue;
    }
    out += "<" + element->ValueStr();
    // Starts as null because the first attribute must have no predecessor. The forward walk alone
    // would not notice a list whose back links are wrong, so each Previous() is compared with the
    // attribute just visited.
    const TiXmlAttribute* previous = nullptr;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
      out += " [" + a->NameTStr() + "]=[" + a->ValueStr() + "]";
      if (a->Previous() != previous) out += "[broken back link]";
      previous = a;
    }
    // Holds for an element without attributes too: previous is still null then, and
    // LastAttribute() must be null as well.
    if (element->LastAttribute() != previous) out += "[wrong last attribute]";
    out += ">";
    dump(element, out);
    out += "</>";
  }
}

// The length is given explicitly, so the four zeros become part of the string and of the buffer
// that c_str() returns. A text may end in the middle of a UTF-8 character, and a parser that steps
// over the whole character then still lands on a zero inside the buffer.
std::string withZeros(const std::string& text) { return text + std::string(4, '\0'); }

// A std::string rather than a literal, so that kBom + "..." concatenates in the case table.
const std::string kBom = "\xEF\xBB\xBF";

// Reads the text with the library's parser and with the reader: whether the reader took
// it. Where it did, both give the same elements and attributes; where it did not, its
// document stays empty. A difference fails the test, told by what, and clears agreed.
bool readAsTheLibrary(const std::string& text, const std::string& what, bool& agreed) {
  // The library parses every text, even one the reader will decline. Its result serves as the
  // expected value only when the reader takes the text, so a partial tree after a parse error does
  // no harm.
  TiXmlDocument library;
  library.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  std::string expected;
  dump(&library, expected);

  TiXmlDocument plain;
  const bool read = vemo::readPlainXml(text.c_str(), &plain);
  std::string got;
  dump(&plain, got);
  if (read) {
    // Taking a text that the library reports as an error counts as a difference, even if both
    // trees happen to look alike.
    EXPECT_FALSE(library.Error()) << what;
    EXPECT_EQ(got, expected) << what;
    // The EXPECT macros record a failure but do not leave the function, so the outcome is also
    // handed back in agreed for a caller that wants to stop.
    agreed = !library.Error() && got == expected;
  } else {
    EXPECT_EQ(got, "") << what;
    // A declined text must leave no nodes behind, not even those read before the point where the
    // reader gave up; otherwise a later parse into the same document would add to them.
    EXPECT_EQ(plain.FirstChild(), nullptr) << what;
    agreed = plain.FirstChild() == nullptr;
  }
  return read;
}

}  // namespace

TEST(XmlPlainReader, ReadsWhatTheLibraryReadsOrLeavesItToIt) {
  const struct {
    const char* what;
    std::string text;
    // The result expected from readPlainXml. False covers both texts the library reads without
    // trouble, such as one with a comment, and texts it reports as errors, such as an unclosed
    // element.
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
  // A static setting of the library shared by all its documents in the process, so it is set here
  // instead of relying on what ran before.
  TiXmlBase::SetCondenseWhiteSpace(true);
  for (const auto& c : cases) {
    // Needed for the call only. A difference has already failed the test inside the helper, and
    // the remaining cases still run.
    bool agreed = true;
    EXPECT_EQ(readAsTheLibrary(withZeros(c.text), c.what, agreed), c.plain) << c.what;
  }
}

// Many attributes and children, as a large file holds them, read in their order.
TEST(XmlPlainReader, ReadsLargeElementsInOrder) {
  std::string text = "<valuestore";
  for (int i = 0; i < 3000; ++i)
    text += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  text += ">";
  // Only seven names, s0 to s6, are used over and over, while n keeps counting: child 7 is s0 with
  // n="7". Siblings of one name that changed places would therefore show in the dump.
  for (int i = 0; i < 3000; ++i)
    text += "<s" + std::to_string(i % 7) + " n=\"" + std::to_string(i) + "\"/>";
  text += "</valuestore>";
  // Must come after the last append, since a parser stops at the first zero and would miss
  // anything added behind it.
  text = withZeros(text);
  TiXmlDocument library;
  library.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  TiXmlDocument plain;
  // An assertion that ends the test, because the root element is dereferenced below.
  ASSERT_TRUE(vemo::readPlainXml(text.c_str(), &plain));
  std::string expected, got;
  dump(&library, expected);
  dump(&plain, got);
  EXPECT_EQ(got, expected);
  // The document still finds and changes its attributes as the library's own would.
  TiXmlElement* root = plain.FirstChildElement();
  // k2999 was the last attribute read, so finding it by name needs the list to be linked through
  // to its end.
  ASSERT_NE(root->Attribute(std::string("k2999")), nullptr);
  EXPECT_EQ(*root->Attribute(std::string("k2999")), "2999");
  // Removing the first attribute and setting it again moves it to the end, so k1 becomes the first
  // and k0 the last. This exercises the links at both ends of the list; without the removal,
  // SetAttribute would only change the value in place.
  root->RemoveAttribute("k0");
  root->SetAttribute("k0", "again");
  EXPECT_EQ(root->LastAttribute()->NameTStr(), "k0");
  EXPECT_EQ(root->FirstAttribute()->NameTStr(), "k1");
}

namespace {

// Documents made at random from the pieces a hand-written or damaged file may hold: names
// of every kind of character, values with entities, character references, UTF-8 and
// quotes, white space of every kind, and now and then a piece out of place.
class RandomXml {
 public:
  // The seed fixes the sequence of draws, so a failing run can be repeated. Each draw moves the
  // one shared generator on, so adding or removing a draw anywhere changes all documents that
  // follow.
  explicit RandomXml(unsigned seed) : m_random(seed) {}

  std::string document() {
    std::string text = oneIn(3) ? kBom : "";
    text += space();
    if (oneIn(15)) text += "<?xml version=\"1.0\"?>";
    text += element(0);
    text += space();
    if (oneIn(15)) text += oneIn(2) ? "<x/>" : "junk";
    // Cuts the text at any length from 0 up to its full size, possibly inside a tag or a UTF-8
    // character. The + 1 makes the full length possible and keeps the argument of below above zero
    // for an empty text.
    if (oneIn(20)) text.resize(below(static_cast<int>(text.size()) + 1));
    return text;
  }

 private:
  // Gives 0 to n - 1. n must be positive, as the remainder by zero is undefined.
  int below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
  bool oneIn(int n) { return below(n) == 0; }
  // N is deduced from the array, so pieces can be added to a table without keeping a count. A
  // piece listed twice is drawn twice as often.
  template <size_t N>
  const char* pick(const char* const (&pieces)[N]) {
    return pieces[below(N)];
  }

  // Three of the thirteen entries are empty, so white space is often absent. The last two are
  // three-byte UTF-8 sequences that the library skips like white space when it reads UTF-8.
  std::string space() {
    static const char* const kSpaces[] = {
        "",     "",   "",   " ",     "  ",           "\n",          "\t",
        "\r\n", "\v", "\f", " \n\t", "\xEF\xBB\xBF", "\xEF\xBF\xBE"};
    return pick(kSpaces);
  }

  std::string name() {
    static const char* const kStarts[] = {"a", "b", "_", "Z", "x", "\xC3\xA9", "\xE2\x82\xAC"};
    static const char* const kOddStarts[] = {"1", "-", ".", ":", "\xF0\x9F\x98\x80", "xml", "\x80"};
    static const char* const kRest[] = {
        "a", "1", "-", ".", ":", "_", "\xC3\xA9", "b", "\xE2\x82\xAC", "9"};
    std::string text = oneIn(10) ? pick(kOddStarts) : pick(kStarts);
    for (int i = below(4); i > 0; --i) text += pick(kRest);
    return text;
  }

  std::string value(char quote) {
    static const char* const kPieces[] = {"x",
                                          "1",
                                          " ",
                                          "&amp;",
                                          "&lt;",
                                          "&gt;",
                                          "&quot;",
                                          "&apos;",
                                          "&#65;",
                                          "&#x41;",
                                          "&#x20AC;",
                                          "&#0;",
                                          "&#;",
                                          "&#x;",
                                          "&bogus;",
                                          "&",
                                          "&#xZZ;",
                                          "&#1114111;",
                                          "&#x1F600;",
                                          "<",
                                          ">",
                                          "\n",
                                          "\t",
                                          "\r",
                                          "\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          "'",
                                          "\"",
                                          "&#9;",
                                          "&#xD800;",
                                          "\xC3",
                                          "\xFF",
                                          "&amp",
                                          "&#65",
                                          "=",
                                          "/"};
    std::string text;
    for (int i = below(5); i > 0; --i) {
      const std::string piece = pick(kPieces);
      // A bare quote of the enclosing kind would end the value early and spoil the tag, so three
      // out of four are dropped. The other kind of quote is always kept, as it is ordinary text
      // there.
      if (piece.size() == 1 && piece[0] == quote && !oneIn(4)) continue;
      text += piece;
    }
    return text;
  }

  std::string attributes() {
    std::vector<std::string> names;
    std::string text;
    for (int i = below(5); i > 0; --i) {
      // One name in eight repeats an earlier one to make a duplicate attribute. The test for empty
      // comes first because below must not get 0, and this->name() is spelled out because the
      // variable being declared hides the method.
      const std::string name =
          !names.empty() && oneIn(8) ? names[below(static_cast<int>(names.size()))] : this->name();
      names.push_back(name);
      const char quote = oneIn(3) ? '\'' : '"';
      // Both parts can be empty in the one case in six that draws the first at random, so an
      // attribute may follow the previous value without any gap.
      text += (oneIn(6) ? space() : std::string(" ")) + space() + name + space();
      text += (oneIn(30) ? "" : "=") + space();
      if (oneIn(40)) {
        text += "unquoted";
      } else {
        text += quote + value(quote) + (oneIn(40) ? "" : std::string(1, quote));
      }
    }
    return text;
  }

  std::string element(int depth) {
    const std::string name = this->name();
    std::string text = "<" + (oneIn(20) ? space() : "") + name + attributes() + space();
    // A third of the elements end here without children. One in twenty of those gets a damaged
    // ending, either "/ >" or a slash with no ">".
    if (oneIn(3)) return text + (oneIn(20) ? (oneIn(2) ? "/ >" : "/") : "/>");
    text += ">";
    // Stops the recursion: with the root at depth 0, elements at depth 4 get no children, so a
    // tree has at most five levels. Above that an element gets 0 to 3 children.
    for (int i = depth < 4 ? below(4) : 0; i > 0; --i) {
      static const char* const kOthers[] = {"text", "<!-- c -->", "<![CDATA[x]]>", "<?pi?>"};
      text += space();
      text += oneIn(8) ? pick(kOthers) : element(depth + 1);
    }
    // The end tag normally repeats the start tag's name. Now and then it gets a newly drawn name
    // or an extra "x", so that comparing only the beginning of the name would be caught.
    std::string end = oneIn(30) ? this->name() : name;
    if (oneIn(30)) end += "x";
    return text + space() + "</" + (oneIn(20) ? space() : "") + end + space() +
           (oneIn(30) ? "" : ">");
  }

  std::mt19937 m_random;
};

}  // namespace

// Whatever a file holds, the reader gives the library parser's elements and attributes,
// in its order and with whole attribute lists, or leaves the text to that parser.
TEST(XmlPlainReader, RandomDocumentsReadAsTheLibraryReadsThem) {
  TiXmlBase::SetCondenseWhiteSpace(true);
  RandomXml random(2718);
  int readPlainly = 0;
  bool agreed = true;
  // Ends at the first difference, so one fault does not print thousands of documents.
  for (int i = 0; i < 20000 && agreed; ++i) {
    const std::string text = withZeros(random.document());
    // The document is passed as its own description, so a failure message shows the text that
    // caused it.
    if (readAsTheLibrary(text, text, agreed)) ++readPlainly;
  }
  // Enough of them are plain trees for the comparison to mean something.
  EXPECT_GT(readPlainly, 1000);
}

/*
 * Builds trees of variants by hand, prints them with CJsonPrinter and compares the text or bytes
 * with what is written out here. The printer has three ways out: print gives a string, printUTF8
 * gives bytes, and printTo writes to a stream. Many tests hold one against another, with printUTF8
 * of a fresh printer as the usual yardstick. Lone surrogates run through the whole set, because
 * the bytes show them as escapes while the string keeps them as units and changes its encoding.
 * Later tests reuse one printer after other prints and failed streams, to show that nothing
 * carries over.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ValuesTestSupport.h"
#include "vemo/CError.h"
#include "vemo/CJsonPrinter.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CVariantArray.h"
#include "vemo/CVariantBoolean.h"
#include "vemo/CVariantDouble.h"
#include "vemo/CVariantInt64.h"
#include "vemo/CVariantMap.h"
#include "vemo/CVariantNull.h"
#include "vemo/CVariantString.h"
#include "vemo/DoubleText.h"
#include "vemo/ICharEncoding.h"

using namespace vemo;
using valuestest::fromWide;
using valuestest::wide;

namespace {

// The keys go in as d, a, b but are expected as a, b, d, so any test using this tree also checks
// the order of the keys. The empty array shows how an empty container looks when nested.
P<CVariantMap> sampleTree() {
  P<CVariantMap> inner = make<CVariantMap>();
  inner->setBool(String("c"), true);
  P<CVariantMap> outer = make<CVariantMap>();
  outer->set(String("d"), make<CVariantArray>());
  outer->setInt64(String("a"), 1);
  outer->set(String("b"), inner);
  return outer;
}

TEST(JsonPrinterTest, CompactAndPrettyLayouts) {
  EXPECT_EQ(L"{\"a\":1,\"b\":{\"c\":true},\"d\":[]}", wide(printJson(sampleTree(), false)));
  // The pretty form puts one tab per level and a blank after the colon. An empty container still
  // gets its two line breaks, with the closing bracket at the indentation of its own level.
  EXPECT_EQ(L"{\n\t\"a\": 1,\n\t\"b\": {\n\t\t\"c\": true\n\t},\n\t\"d\": [\n\n\t]\n}",
            wide(printJson(sampleTree(), true)));
}

TEST(JsonPrinterTest, EmptyContainers) {
  EXPECT_EQ(L"{}", wide(printJson(make<CVariantMap>(), false)));
  EXPECT_EQ(L"[]", wide(printJson(make<CVariantArray>(), false)));
  EXPECT_EQ(L"{\n\n}", wide(printJson(make<CVariantMap>(), true)));
  EXPECT_EQ(L"[\n\n]", wide(printJson(make<CVariantArray>(), true)));
}

TEST(JsonPrinterTest, ArrayLayoutAndScalars) {
  P<CVariantArray> array = make<CVariantArray>();
  array->add(make<CVariantNull>());
  array->add(make<CVariantBoolean>(false));
  // The ends of the int64 range: the smallest has no positive counterpart in int64, so printing it
  // by negating first would overflow.
  array->add(make<CVariantInt64>(INT64_MIN));
  array->add(make<CVariantInt64>(INT64_MAX));
  // A whole double must print as 2.0 and not 2, because the parser makes an integer of a number
  // without point or exponent and the kind would change on reading back.
  array->add(make<CVariantDouble>(2.0));
  array->add(make<CVariantDouble>(0.1));
  array->add(make<CVariantDouble>(1e20));
  array->add(make<CVariantDouble>(3.14159265));
  array->add(make<CVariantDouble>(-1.5e-7));
  // Doubles in their shortest exact form, always with a point or an exponent.
  EXPECT_EQ(
      L"[null,false,-9223372036854775808,9223372036854775807,2.0,0.1,1e+20,3.14159265,-1.5e-07]",
      wide(printJson(array, false)));
  P<CVariantArray> pair = make<CVariantArray>();
  pair->add(make<CVariantInt64>(1));
  pair->add(make<CVariantString>(String("x")));
  EXPECT_EQ(L"[\n\t1,\n\t\"x\"\n]", wide(printJson(pair, true)));
}

// Doubles that repeat, among many others that share the printer's places for recent
// texts, each print as their own shortest text.
TEST(JsonPrinterTest, RepeatedDoublesPrintTheirOwnText) {
  // 0.0 and -0.0 compare equal but print differently, so a table of recent texts that looked
  // values up with == would mix them up.
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 1e300, -2.5e-300, 5e-324};
  // Quarters have short texts, while most sevenths need many digits. One round is 8 + 200 + 200 =
  // 408 values, so a value comes back in the next round only after hundreds of others have been
  // printed.
  for (int i = 0; i < 200; ++i) values.push_back(i * 0.25);
  for (int i = 0; i < 200; ++i) values.push_back(i / 7.0);
  P<CVariantArray> array = make<CVariantArray>();
  std::string expected = "[";
  for (int round = 0; round < 3; ++round) {
    for (const double value : values) {
      array->add(make<CVariantDouble>(value));
      char text[kRoundTripDoubleChars];
      // Until the first value is added the text is only the bracket, so that value gets no comma.
      if (expected.size() > 1) expected += ',';
      expected.append(text, formatRoundTripDouble(value, text));
    }
  }
  // The expected text comes from formatRoundTripDouble directly, so this checks that the printer
  // gives each value its own text, not that the format itself is right.
  EXPECT_EQ(expected + "]", make<CJsonPrinter>(false)->printUTF8(array));
}

struct EscapeCase {
  const char* what;
  std::wstring text;
  // Includes the surrounding quotes, but not the array's brackets, which the test adds.
  std::wstring printed;
};

const EscapeCase kEscapes[] = {
    {"plain", L"abc", L"\"abc\""},
    {"quote", L"a\"b", L"\"a\\\"b\""},
    {"backslash and n stay two characters", L"\\n", L"\"\\\\n\""},
    {"short escapes", L"\b\f\n\r\t", L"\"\\b\\f\\n\\r\\t\""},
    {"slash stays", L"a/b", L"\"a/b\""},
    {"other control characters stay", std::wstring(L"\x01\x1f"), std::wstring(L"\"\x01\x1f\"")},
    {"non-ASCII stays", L"\u00e9\u20ac\U0001F600", L"\"\u00e9\u20ac\U0001F600\""},
    {"zero unit as u escape", std::wstring(L"a\0b", 3), L"\"a\\u0000b\""},
};

TEST(JsonPrinterTest, StringEscapes) {
  for (const EscapeCase& c : kEscapes) {
    P<CVariantArray> array = make<CVariantArray>();
    array->add(make<CVariantString>(fromWide(c.text)));
    EXPECT_EQ(L"[" + c.printed + L"]", wide(printJson(array, false))) << c.what;
  }
}

TEST(JsonPrinterTest, LoneSurrogatesArePrintedAsTheyAre) {
  // One literal is split because a hex escape takes in all hex digits that follow: \xDC00b would
  // be read as a single number and not as a surrogate and a letter.
  for (const wchar_t* text : {L"a\xD800",
                              L"\xDC00"
                              L"b",
                              L"\xDC00\xD800"}) {
    P<CVariantArray> array = make<CVariantArray>();
    array->add(make<CVariantString>(fromWide(text)));
    EXPECT_EQ(L"[\"" + std::wstring(text) + L"\"]", wide(printJson(array, false)));
  }
}

// The bytes of a file: UTF-8 throughout, a lone surrogate as its u escape.
struct BytesCase {
  const char* what;
  std::wstring text;
  // The quotes belong to it. The backslashes before ud800 are real characters of the output: a
  // surrogate without its partner has no valid UTF-8 form, so the escape carries it.
  std::string printed;
};

// The sequence lengths are tried at their edges: U+07FF is the last character of two bytes, U+0800
// the first of three and U+10FFFF the last of four. A low surrogate before a high one is no pair,
// so both are escaped. In the last case the pair is used up first and the high surrogate after it
// stands alone.
const BytesCase kBytes[] = {
    {"escapes", std::wstring(L"q\"\\\b\f\n\r\t\0/", 10), "\"q\\\"\\\\\\b\\f\\n\\r\\t\\u0000/\""},
    {"other control characters stay", L"\x01\x1f", "\"\x01\x1f\""},
    {"two, three and four bytes", L"\u00e9\u07ff\u0800\u20ac\uffff\U0001F600\U0010FFFF",
     "\"\xc3\xa9\xdf\xbf\xe0\xa0\x80\xe2\x82\xac\xef\xbf\xbf\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\""},
    {"lone high surrogate", L"a\xD800", "\"a\\ud800\""},
    {"lone low surrogate",
     L"\xDFFF"
     L"b",
     "\"\\udfffb\""},
    {"low before high", L"\xDC00\xD800", "\"\\udc00\\ud800\""},
    {"high surrogate at the end after a pair", L"\U0001F600\xDBFF", "\"\xf0\x9f\x98\x80\\udbff\""},
};

TEST(JsonPrinterTest, PrintsFileBytes) {
  for (const BytesCase& c : kBytes) {
    P<CVariantArray> array = make<CVariantArray>();
    array->add(make<CVariantString>(fromWide(c.text)));
    EXPECT_EQ("[" + c.printed + "]", make<CJsonPrinter>(false)->printUTF8(array)) << c.what;
  }
  EXPECT_EQ("{\n\t\"a\": 1,\n\t\"b\": {\n\t\t\"c\": true\n\t},\n\t\"d\": [\n\n\t]\n}",
            make<CJsonPrinter>(true)->printUTF8(sampleTree()));
  // No tree gives no bytes at all, not the word null; that word is for a CVariantNull.
  EXPECT_EQ("", make<CJsonPrinter>(true)->printUTF8(nullptr));
}

// Texts far longer than any buffer the printer writes through, with escapes and
// sequences of every length at every offset.
TEST(JsonPrinterTest, LongTextsPrintWhole) {
  std::wstring text;
  std::string bytes;
  std::wstring units;
  // Each round adds five units, which print as 11 bytes: 2 for the escaped quote, then 2, 4 and 3
  // for the characters.
  for (int i = 0; i < 3000; ++i) {
    text += L"\"\u00e9\U0001F600\u20ac";
    bytes += "\\\"\xc3\xa9\xf0\x9f\x98\x80\xe2\x82\xac";
    units += L"\\\"\u00e9\U0001F600\u20ac";
    // The extra letter moves everything after it by one place, so that over the rounds the
    // sequences fall differently against the end of any buffer.
    if (i % 7 == 0) {
      text += L'x';
      bytes += 'x';
      units += L'x';
    }
  }
  // Appended to the source alone, since it prints differently on the two sides: the expected texts
  // below end in an escape for the bytes and in the unit itself for the string.
  text += L'\xD800';
  P<CVariantMap> map = make<CVariantMap>();
  map->setString(fromWide(text), fromWide(text));
  // The closing quote is left out because the escaped surrogate still has to go between the text
  // and the quote.
  const std::string key = "\"" + bytes;
  EXPECT_EQ("{" + key + "\\ud800\":" + key + "\\ud800\"}",
            make<CJsonPrinter>(false)->printUTF8(map));
  const std::wstring wideKey = L"\"" + units + L"\xD800\"";
  EXPECT_EQ(L"{" + wideKey + L":" + wideKey + L"}", wide(printJson(map, false)));
}

// A stream gets the bytes in pieces as they are printed, together the same bytes.
TEST(JsonPrinterTest, PrintToAStreamWritesTheSameBytes) {
  P<CVariantArray> records = make<CVariantArray>();
  for (int i = 0; i < 20000; ++i) {
    P<CVariantMap> record = make<CVariantMap>();
    record->setInt64(String("id"), i);
    record->setString(String("name"), fromWide(L"caf\u00e9 \"" + std::to_wstring(i) + L"\""));
    records->add(record);
  }
  for (const bool pretty : {false, true}) {
    const std::string bytes = make<CJsonPrinter>(pretty)->printUTF8(records);
    // Makes sure the comparison is about a large output. The shortest compact record, the one with
    // id 0, takes 29 bytes, so 20000 of them come to more than 580000.
    ASSERT_GT(bytes.size(), 400000u);
    P<CMemoryIOStream> stream = make<CMemoryIOStream>();
    make<CJsonPrinter>(pretty)->printTo(records, stream);
    // The block is compared over its full size, so missing bytes and extra bytes both count as a
    // difference.
    P<IMemoryBlock> block = stream->getBlock();
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(block->getData()),
                                 static_cast<size_t>(block->getSize())));
  }
}

// The text that print gives is UTF-8 exactly when it can be, with the same characters
// as the bytes.
TEST(JsonPrinterTest, PrintGivesUTF8UnlessALoneSurrogateStands) {
  P<CVariantArray> array = make<CVariantArray>();
  array->add(make<CVariantString>(fromWide(L"\u00e9\u20ac\U0001F600")));
  P<CVariantMap> map = make<CVariantMap>();
  map->setInt64(fromWide(L"\u00e9"), 1);
  array->add(map);
  P<CJsonPrinter> printer = make<CJsonPrinter>(false);
  // A printer used again counts its characters afresh.
  for (int use = 0; use < 2; ++use) {
    const String text = printer->print(array);
    EXPECT_TRUE(text->isEncoding(kUTF8EncodingId));
    EXPECT_EQ(make<CJsonPrinter>(false)->printUTF8(array),
              std::string(static_cast<const char*>(text.getData()), text.getByteLength()));
    EXPECT_EQ(15, text.getLength());  // 11 ASCII, 4 of several bytes
    EXPECT_TRUE(text->isZeroTerminated());
    // The byte length leaves out the terminator, so reading at that index is allowed and must find
    // the zero.
    EXPECT_EQ(0, static_cast<const char*>(text.getData())[text.getByteLength()]);
  }
  // A single lone surrogate anywhere turns the whole text into UTF-16, as UTF-8 could not hold
  // that unit.
  array->add(make<CVariantString>(fromWide(L"\xD800")));
  EXPECT_TRUE(printJson(array, false)->isEncoding(kUTF16EncodingId));
}

TEST(JsonPrinterTest, KeysAreEscapedLikeValues) {
  P<CVariantMap> map = make<CVariantMap>();
  map->setInt64(String("a\"b"), 1);
  EXPECT_EQ(L"{\"a\\\"b\":1}", wide(printJson(map, false)));
  // escapeString gives only the inside of a string: no quotes are put around it, so the caller has
  // to add them.
  EXPECT_EQ(L"a\\\"b\\\\", wide(CJsonPrinter::escapeString(String("a\"b\\"))));
}

TEST(JsonPrinterTest, NoValueAndUnknownKindsPrintNothing) {
  EXPECT_EQ(L"", wide(printJson(nullptr, true)));
  P<CJsonPrinter> printer = make<CJsonPrinter>(false);
  EXPECT_EQ(L"{}", wide(printer->print(make<CVariantMap>())));
  EXPECT_EQ(L"[]", wide(printer->print(make<CVariantArray>())));  // reusable
}

}  // namespace

namespace {

// Trees with texts of every kind, as keys and as values, and the other kinds beside them.
std::vector<P<IVariant>> countedTrees() {
  // None of these has a lone surrogate. The helper that checks the printed trees insists on UTF-8,
  // and such a text would turn the print into UTF-16.
  const std::wstring kTexts[] = {L"",
                                 L"abc",
                                 L"\u00e9\u07ff",
                                 L"\u0800\u20ac\uffff",
                                 L"\U0001F600\U0010FFFF",
                                 L"a\u00e9\u20ac\U0001F600z",
                                 std::wstring(L"q\"\\\b\f\n\r\t\0/\x01\x1f", 12),
                                 std::wstring(L"\0\u00e9\0", 3)};
  std::vector<P<IVariant>> trees;
  // Prints as the empty text, which takes the helper through its checks with no characters at all.
  trees.push_back(nullptr);
  trees.push_back(make<CVariantMap>());
  trees.push_back(make<CVariantArray>());
  // Values that are not containers are printed on their own here, although the parser accepts only
  // an object or an array as a document.
  trees.push_back(make<CVariantString>(String("")));
  trees.push_back(make<CVariantDouble>(-0.0));
  trees.push_back(make<CVariantInt64>(INT64_MIN));
  P<CVariantMap> all = make<CVariantMap>();
  for (const std::wstring& text : kTexts) {
    trees.push_back(make<CVariantString>(fromWide(text)));
    P<CVariantMap> map = make<CVariantMap>();
    map->setString(fromWide(text), fromWide(text));
    trees.push_back(map);
    P<CVariantArray> entry = make<CVariantArray>();
    entry->add(make<CVariantString>(fromWide(text)));
    entry->add(make<CVariantDouble>(0.1));
    entry->add(make<CVariantInt64>(-12));
    entry->add(make<CVariantBoolean>(true));
    entry->add(make<CVariantNull>());
    entry->add(make<CVariantMap>());
    // The k in front keeps the keys apart from one another and nonempty, even for the empty text.
    all->set(fromWide(L"k" + text), entry);
  }
  trees.push_back(all);
  return trees;
}

// The string print gives reads as the string made from its bytes does.
void expectReadsAsItsBytes(const String& text, const std::string& bytes) {
  // The yardstick is a string built from the same bytes by the string class, so the length and
  // hash that the printer's string reports are compared with independent ones.
  const String same = String::fromUTF8Bytes(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(text->isEncoding(kUTF8EncodingId));
  // An ASSERT because the next lines read that many bytes from the text and one more. It leaves
  // only this helper; the calling test goes on.
  ASSERT_EQ(static_cast<int>(bytes.size()), text.getByteLength());
  EXPECT_EQ(bytes, std::string(static_cast<const char*>(text.getData()), bytes.size()));
  EXPECT_EQ(same.getLength(), text.getLength());
  EXPECT_EQ(bytes.empty(), text->isEmpty());
  EXPECT_TRUE(text->isZeroTerminated());
  EXPECT_EQ(0, static_cast<const char*>(text.getData())[bytes.size()]);
  EXPECT_TRUE(text->equals(same.get(), 0, -1));
  EXPECT_EQ(0, text->compare(same.get(), 0, -1));
  // Equal strings must have equal hashes, or a printed text would not be found as a key under an
  // equal string.
  EXPECT_EQ(same->hashCode(), text->hashCode());
  EXPECT_EQ(wide(same), wide(text));
  EXPECT_EQ(wide(same), wide(String::toWCharZ(text)));
  // Goes through the characters by index, which needs the right place for each one after sequences
  // of several bytes. It stops at the first difference, since the rest would mostly fail with it.
  for (int i = 0; i < same.getLength(); ++i) ASSERT_EQ(same.charAt(i), text.charAt(i)) << i;
  const int half = same.getLength() / 2;
  EXPECT_EQ(wide(same.substring(half, -1)), wide(text.substring(half, -1)));
  // Appending a character beyond ASCII checks that the text can be built on, not just read.
  EXPECT_EQ(wide(same) + L"\u00e9", wide(text.append(String::fromWChar(L"\u00e9"))));
  EXPECT_EQ(wide(same), wide(String::toUTF8Z(text)));
}

// A stream that takes the first bytes and then fails, as a full disk would.
class CFailingStream : public CObject, public virtual IOutStream {
 public:
  explicit CFailingStream(int allowed) : m_left(allowed) {}
  int64_t getPosition() override { return 0; }
  int64_t getSize() override { return 0; }
  bool isClosed() override { return false; }
  void close() override {}
  P<IURI> getURI() override { return nullptr; }
  void write(const void*, int length) override {
    // A write is taken whole or not at all. With 70000 allowed, two writes of 30000 leave 10000,
    // and a third throws without changing what is left.
    if (length > m_left) throw CError(String("disk full"), String(null));
    m_left -= length;
  }
  int writeSome(const void* data, int length) override {
    // Goes through write so that both ways of writing share one limit; whatever passes is reported
    // as fully written.
    write(data, length);
    return length;
  }
  void flush() override {}

 private:
  int m_left;
};

// The records of a tree far larger than a piece a stream gets.
P<CVariantArray> largeTree() {
  // Compact, the 5000 records come to 98891 bytes, and the pretty form is longer. That keeps the
  // tree above the 70000 that the failing streams allow; making it smaller could stop the expected
  // errors from happening.
  P<CVariantArray> records = make<CVariantArray>();
  for (int i = 0; i < 5000; ++i) {
    P<CVariantMap> record = make<CVariantMap>();
    record->setString(fromWide(L"n\u00e9"), fromWide(L"\U0001F600 " + std::to_wstring(i)));
    records->add(record);
  }
  return records;
}

// One printer used again, after each of its ways of printing and after a stream failed
// part way, gives each text with the characters of its own bytes.
TEST(JsonPrinterTest, PrintCountsTheCharactersOfItsBytesWhateverCameBefore) {
  const std::vector<P<IVariant>> trees = countedTrees();
  for (const bool pretty : {false, true}) {
    // One printer serves all trees of a layout, so whatever a print leaves behind meets the next
    // tree.
    P<CJsonPrinter> printer = make<CJsonPrinter>(pretty);
    for (size_t i = 0; i < trees.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "tree " << i << (pretty ? " pretty" : " compact"));
      // Taken from a fresh printer, so the expected bytes cannot suffer from the history being
      // tested.
      const std::string bytes = make<CJsonPrinter>(pretty)->printUTF8(trees[i]);
      // The trees take turns: before its print a tree sees a printing to bytes, one to a stream,
      // one broken off by an error, or, for every fourth, only what the previous round left.
      switch (i % 4) {
        case 1:
          printer->printUTF8(largeTree());
          break;
        case 2:
          printer->printTo(largeTree(), make<CMemoryIOStream>());
          break;
        case 3:
          EXPECT_THROW(printer->printTo(largeTree(), make<CFailingStream>(70000)), CError);
          break;
      }
      const String text = printer->print(trees[i]);
      // The text stays as it was once the printer has printed again.
      printer->print(largeTree());
      // Checked only now, after the large tree was printed. If the text shared the printer's
      // buffer, its characters would have been overwritten.
      expectReadsAsItsBytes(text, bytes);
      expectReadsAsItsBytes(printJson(trees[i], pretty), bytes);
    }
  }
}

// With a lone surrogate the text is the UTF-16 units, whatever came before.
TEST(JsonPrinterTest, LoneSurrogatesGiveTheirUnitsWhateverCameBefore) {
  P<CVariantMap> map = make<CVariantMap>();
  map->setString(fromWide(L"\xDC00\u00e9"), fromWide(L"\U0001F600\xD800"));
  const std::wstring expected = L"{\"\xDC00\u00e9\":\"\U0001F600\xD800\"}";
  P<CJsonPrinter> printer = make<CJsonPrinter>(false);
  // The failure comes first, so the first round starts from a print that was broken off.
  EXPECT_THROW(printer->printTo(largeTree(), make<CFailingStream>(70000)), CError);
  for (int use = 0; use < 3; ++use) {
    const String text = printer->print(map);
    ASSERT_TRUE(text->isEncoding(kUTF16EncodingId));
    EXPECT_EQ(expected, wide(text));
    // The length is now that of the UTF-16 string, so a count kept for the UTF-8 form must not be
    // used here.
    EXPECT_EQ(fromWide(expected).getLength(), text.getLength());
    EXPECT_TRUE(text->isZeroTerminated());
    // The bytes of the same tree must still be UTF-8 with escapes: the choice of units belongs to
    // print alone and not to the printer from then on.
    EXPECT_EQ("{\"\\udc00\xc3\xa9\":\"\xf0\x9f\x98\x80\\ud800\"}", printer->printUTF8(map));
    // A text without lone surrogates has to come back as UTF-8 straight after one that needed
    // UTF-16.
    const String after = printer->print(make<CVariantString>(fromWide(L"\u00e9")));
    expectReadsAsItsBytes(after, "\"\xc3\xa9\"");
  }
}

}  // namespace

// A printed text keeps at most twice its bytes, however much room its printing made:
// a long text makes room for the escapes it might need, six bytes a unit.
TEST(JsonPrinterTest, APrintedTextKeepsAtMostTwiceItsBytes) {
  P<CVariantArray> longText = make<CVariantArray>();
  const std::string letters(100000, 'a');
  // The printed text is 100004 bytes long, brackets and quotes included, so at most 200010 may be
  // kept, while room at six bytes a unit would be 600000.
  longText->add(make<CVariantString>(String::fromUTF8Bytes(letters.data(), 100000)));
  P<CVariantArray> manyEntries = make<CVariantArray>();
  // Here the length comes from many short pieces instead of one long text, so the room grows in
  // another way.
  for (int i = 0; i < 20000; ++i) manyEntries->add(make<CVariantInt64>(i));
  P<CVariantArray> small = make<CVariantArray>();
  small->add(make<CVariantInt64>(1));
  for (const P<CVariantArray>& tree : {longText, manyEntries, small}) {
    const String text = printJson(tree, false);
    // _msize needs the start of a block from the C runtime heap, so this relies on the text's data
    // lying at the very front of its own block.
    const size_t kept = _msize(const_cast<void*>(text.getData()));
    // The one added is for the terminator. For the small tree [1] that gives 2 * (3 + 1) = 8 bytes
    // at most.
    EXPECT_LE(kept, 2 * static_cast<size_t>(text.getByteLength() + 1)) << text.getByteLength();
  }
}

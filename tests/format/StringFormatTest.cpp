/*
 * Checks printf-style formatting by CStringFormat against tables of formats, arguments and
 * expected texts. A formatter is built on a format, takes its arguments by typed pushes in field
 * order and then gives the result, which raises CInvalidObjectStateError while a field still waits
 * for a value. A malformed format or an unsuitable push raises CInvalidArgError instead, and the
 * tests compare the method name and message it carries. Arguments are held as small tagged records
 * so that a table row can mix types, and results are turned into std::wstring for comparison.
 * Later tests compare the result with one built by appending piece by piece, in encoding as well
 * as in characters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vemo/CInvalidArgError.h"
#include "vemo/CInvalidObjectStateError.h"
#include "vemo/CStringFormat.h"
#include "vemo/String.h"

using namespace vemo;

namespace {

// One pushed argument.
struct Arg {
  // Selects which push method is called and which of the value members below is read; the helper
  // functions leave the others at zero or null.
  enum Kind { kSigned, kUnsigned, kChar, kDouble, kText, kNullText } kind;
  // Serves three kinds: a signed value, the bit pattern of an unsigned one, and a character's code
  // point.
  int64_t integer;
  double real;
  // Borrowed pointer, not a copy. The tables pass string literals, which outlive the records.
  const wchar_t* text;
};

// One-letter helpers keep the table rows short. This one marks the value as signed, so push()
// passes true to doInt.
Arg i(int64_t v) { return Arg{Arg::kSigned, v, 0, nullptr}; }
// The cast keeps all 64 bits: 18446744073709551615 is stored as -1, and the kind kUnsigned makes
// push() tell doInt to read it as unsigned again.
Arg u(uint64_t v) { return Arg{Arg::kUnsigned, static_cast<int64_t>(v), 0, nullptr}; }
// Takes a whole code point and not a wchar_t, so 0x1F600 fits in one argument even where a wide
// string needs two units for it.
Arg c(uint32_t v) { return Arg{Arg::kChar, v, 0, nullptr}; }
Arg d(double v) { return Arg{Arg::kDouble, 0, v, nullptr}; }
Arg s(const wchar_t* v) { return Arg{Arg::kText, 0, 0, v}; }
// Has a kind of its own so that push() builds the string from the library's null, not from a null
// wchar_t pointer.
Arg nullText() { return Arg{Arg::kNullText, 0, 0, nullptr}; }

// Turns a record into the matching typed call. An error raised by the formatter passes straight
// through, which the error tests rely on. A new kind needs a case here, since an unhandled one
// would push nothing.
void push(CStringFormat& format, const Arg& arg) {
  switch (arg.kind) {
    case Arg::kSigned:
      // The second argument says whether the 64 bits are signed. It matters for the sign as well
      // as the digits: %+d gives +5 for a signed 5 but plain 5 for an unsigned one.
      format.doInt(arg.integer, true);
      break;
    case Arg::kUnsigned:
      format.doInt(arg.integer, false);
      break;
    case Arg::kChar:
      format.doChar(static_cast<uint32_t>(arg.integer));
      break;
    case Arg::kDouble:
      format.doDouble(arg.real);
      break;
    case Arg::kText:
      format.doString(String(arg.text));
      break;
    case Arg::kNullText:
      format.doString(String(null));
      break;
  }
}

// The text's UTF-16 units (a character beyond the basic plane takes two).
std::wstring wide(const String& s) {
  // Named so that the converted buffer stays alive until the std::wstring has copied it.
  const String units = String::toWChar(s);
  // The length is given explicitly, from bytes to units, so the copy does not stop at a zero unit
  // and lone surrogates come through unchanged.
  return std::wstring(static_cast<const wchar_t*>(units.getData()),
                      units.getByteLength() / sizeof(wchar_t));
}

// Runs a format from start to end. The arguments must fill all fields and stars, or getResult()
// raises CInvalidObjectStateError.
std::wstring formatted(const wchar_t* format, const std::vector<Arg>& args) {
  // The braces matter: with parentheses, this line would declare a function that takes a String
  // named format.
  CStringFormat formatter{String(format)};
  for (const Arg& arg : args) push(formatter, arg);
  return wide(formatter.getResult());
}

struct FormatCase {
  const char* what;
  // Length modifiers are accepted here without narrowing the value: %hd with 70000 gives 70000 and
  // %hhd with 300 gives 300.
  const wchar_t* format;
  // In push order. A star takes an argument of its own before the value: %*.*d with 6, 3, 5 means
  // width 6, precision 3, value 5, which pads to 005 and then to three blanks and 005.
  std::vector<Arg> args;
  // Null where the exact text is not spelled out; the row then checks just that something was
  // produced.
  const wchar_t* expected;
};

// Several rows differ from C's printf, so do not correct them from memory. An integer's width
// leaves out its sign: %5d of -42 pads two digits with three blanks and gives six characters. A
// hex or octal prefix does count: %#06x of 255 gives 0x00ff. For reals the sign counts too:
// %+08.2f of 3.5 gives +0003.50. The zero flag still works beside a precision, so %08.3d of 42
// gives 00000042. Text cut by its precision gets no padding, and character 0 takes up one place of
// the width but adds nothing.
const FormatCase kFormatCases[] = {
    {"no field is copied whole", L"plain text", {}, L"plain text"},
    {"empty format", L"", {}, L""},
    {"two percent signs give one", L"100%% sure", {}, L"100% sure"},
    {"percent before a field", L"%%%d", {i(7)}, L"%7"},
    {"literal text around fields",
     L"COpusSource: trying to open %s",
     {s(L"file:///a.opus")},
     L"COpusSource: trying to open file:///a.opus"},
    {"library error line", L"'%d' (%s)", {i(-3), s(L"internal error")}, L"'-3' (internal error)"},
    {"five flags accepted", L"%+-#0 d|", {i(5)}, L"+5|"},
    {"h modifier ignored", L"%hd", {i(70000)}, L"70000"},
    {"ll modifier", L"%lld", {i(INT64_C(1) << 40)}, L"1099511627776"},
    {"j modifier", L"%jd", {i(1)}, L"1"},
    {"z modifier", L"%zd", {i(2)}, L"2"},
    {"I64 modifier", L"%I64d", {i(3)}, L"3"},
    {"L modifier on a real", L"%Lf", {d(1.5)}, L"1.500000"},
    {"width pads left", L"%5d", {i(-42)}, L"   -42"},
    {"left align pads right", L"%-5d|", {i(-42)}, L"-42   |"},
    {"zero pad widens digits after the sign", L"%05d", {i(-42)}, L"-00042"},
    {"plus sign", L"%+d", {i(5)}, L"+5"},
    {"blank sign", L"% d", {i(5)}, L" 5"},
    {"plus beats blank", L"%+ d", {i(5)}, L"+5"},
    {"precision 0 of 0 is empty", L"[%.0d]", {i(0)}, L"[]"},
    {"precision pads digits", L"%.3d", {i(7)}, L"007"},
    {"zero pad with precision", L"%08.3d", {i(42)}, L"00000042"},
    {"blank pad with precision", L"%8.3d", {i(42)}, L"     042"},
    {"alternate hex", L"%#x", {i(255)}, L"0xff"},
    {"alternate upper hex", L"%#X", {i(255)}, L"0XFF"},
    {"alternate hex of 0", L"%#x", {i(0)}, L"0x0"},
    {"alternate octal", L"%#o", {i(8)}, L"010"},
    {"alternate octal of 0", L"%#o", {i(0)}, L"00"},
    {"alternate hex zero padded", L"%#06x", {i(255)}, L"0x00ff"},
    {"upper hex zero padded", L"%08X", {i(0xBEEF)}, L"0000BEEF"},
    {"hex of -1 is 64 bits", L"%x", {i(-1)}, L"ffffffffffffffff"},
    {"unsigned push to d", L"%d", {u(UINT64_C(18446744073709551615))}, L"18446744073709551615"},
    {"signed push to u", L"%u", {i(-5)}, L"-5"},
    {"most negative 64-bit", L"%d", {i(INT64_MIN)}, L"-9223372036854775808"},
    {"zero in every base", L"[%d|%u|%x|%o]", {i(0), i(0), i(0), i(0)}, L"[0|0|0|0]"},
    {"zero with a plus sign", L"%+d", {i(0)}, L"+0"},
    {"largest unsigned 64-bit", L"%u", {u(UINT64_MAX)}, L"18446744073709551615"},
    {"either side of 32 bits", L"%d|%d", {i(4294967295), i(4294967296)}, L"4294967295|4294967296"},
    {"largest 64-bit", L"%i", {i(INT64_MAX)}, L"9223372036854775807"},
    {"octal", L"%o", {i(64)}, L"100"},
    {"star width", L"%*d", {i(5), i(42)}, L"   42"},
    {"negative star width is 0", L"%*d", {i(-5), i(42)}, L"42"},
    {"star precision", L"%.*d", {i(4), i(42)}, L"0042"},
    {"star width and precision", L"%*.*d", {i(6), i(3), i(5)}, L"   005"},
    {"star width from a char push", L"%*d", {c(3), i(1)}, L"  1"},
    {"text cut by precision gets no padding", L"%10.3s", {s(L"abcdef")}, L"abc"},
    {"text padded left", L"%5s", {s(L"ab")}, L"   ab"},
    {"text zero padded on the right", L"%-05s", {s(L"ab")}, L"ab000"},
    {"text zero padded on the left", L"%05s", {s(L"ab")}, L"000ab"},
    {"text precision not cutting", L"%-6.5s|", {s(L"ab")}, L"ab    |"},
    {"empty text", L"[%s]", {s(L"")}, L"[]"},
    {"empty text padded", L"[%3s]", {s(L"")}, L"[   ]"},
    {"null text", L"[%s]", {nullText()}, L"[]"},
    {"upper S", L"%S", {s(L"x")}, L"x"},
    {"text keeps its code points", L"%s", {s(L"\u00e9\u20ac")}, L"\u00e9\u20ac"},
    {"char", L"%c", {c(65)}, L"A"},
    {"char 0 adds nothing", L"[%c]", {c(0)}, L"[]"},
    {"char 0 keeps its padding", L"[%3c]", {c(0)}, L"[  ]"},
    {"char 0 keeps its right padding", L"[%-3c]", {c(0)}, L"[  ]"},
    {"char padded right", L"[%-3c]", {c('x')}, L"[x  ]"},
    {"wide char padded", L"[%3c]", {c(0x20AC)}, L"[  \u20ac]"},
    {"upper C", L"%C", {c('z')}, L"z"},
    {"int pushed to a char field", L"%c", {i(66)}, L"B"},
    {"char pushed to an int field", L"%d", {c(65)}, L"65"},
    {"int pushed to a real field", L"%f", {i(3)}, L"3.000000"},
    {"unsigned int pushed to a real field",
     L"%.0f",
     {u(UINT64_C(18446744073709551615))},
     L"18446744073709551616"},
    {"real", L"%f", {d(1.5)}, L"1.500000"},
    {"real precision and width", L"%8.2f|", {d(-3.14159)}, L"   -3.14|"},
    {"real exponent has two digits", L"%e", {d(12345.678)}, L"1.234568e+04"},
    {"real upper exponent", L"%E", {d(0.00015)}, L"1.500000E-04"},
    {"real g", L"%g", {d(0.0001)}, L"0.0001"},
    {"real G large", L"%G", {d(1e20)}, L"1E+20"},
    {"real flags", L"%+08.2f", {d(3.5)}, L"+0003.50"},
    {"percent pair at the end", L"100%%", {}, L"100%"},
    {"two percent pairs", L"%%%%", {}, L"%%"},
    {"width counts digits, not the plus sign", L"[%+5d]", {i(5)}, L"[    +5]"},
    {"zero pad after a blank sign", L"[% 05d]", {i(5)}, L"[ 00005]"},
    {"left align beats zero pad", L"[%-08d]", {i(5)}, L"[5       ]"},
    {"left align with the hex prefix", L"[%-#6x]", {i(255)}, L"[0xff  ]"},
    {"blank padded octal prefix", L"[%#5o]", {i(8)}, L"[  010]"},
    {"hex prefix alone for precision 0 of 0", L"[%#.0x]", {i(0)}, L"[0x]"},
    {"octal prefix alone for precision 0 of 0", L"[%#.0o]", {i(0)}, L"[0]"},
    {"precision 0 of 0 keeps its width", L"[%3.0d]", {i(0)}, L"[   ]"},
    {"plus on a signed push to u", L"%+u", {i(5)}, L"+5"},
    {"no plus on an unsigned push to d", L"%+d", {u(5)}, L"5"},
    {"no sign on hex", L"[%+ x]", {i(5)}, L"[5]"},
    {"hh and ll modifiers", L"%hhd %llx", {i(300), i(255)}, L"300 ff"},
    {"l on a text and a real", L"%ls %lf", {s(L"t"), d(0.5)}, L"t 0.500000"},
    {"lone point is precision 0", L"%.f", {d(2.25)}, L"2"},
    {"star width for a text", L"[%*s]", {i(4), s(L"ab")}, L"[  ab]"},
    {"star precision cuts a text", L"[%.*s]", {i(1), s(L"ab")}, L"[a]"},
    {"precision counts characters, not units",
     L"[%.2s]",
     {s(L"\U0001F600\U0001F601x")},
     L"[\U0001F600\U0001F601]"},
    {"width counts characters, not units", L"[%3s]", {s(L"\U0001F600")}, L"[  \U0001F600]"},
    {"char padded left", L"[%5c]", {c('A')}, L"[    A]"},
    {"char beyond the plane padded right", L"[%-3c]", {c(0x1F600)}, L"[\U0001F600  ]"},
    {"int beyond ASCII pushed to a char field", L"%c", {i(0xE9)}, L"\u00e9"},
    {"real exponent of 0", L"%e", {d(0)}, L"0.000000e+00"},
    {"real g small", L"%g", {d(1e-5)}, L"1e-05"},
    {"real huge width", L"%400f", {d(1)}, nullptr},
    {"real huge value", L"%f", {d(1e308)}, nullptr},
};

// One row depends on rounding: 18446744073709551615 pushed to %.0f has no exact double, so it
// becomes the nearest one, 2 to the power 64, and prints as 18446744073709551616.
TEST(StringFormatTest, FormatsTheTableOfCases) {
  for (const FormatCase& row : kFormatCases) {
    // Adds the row's description to a failure message, as all rows share the same assertion lines.
    SCOPED_TRACE(row.what);
    const std::wstring result = formatted(row.format, row.args);
    if (row.expected) {
      EXPECT_EQ(std::wstring(row.expected), result);
    } else {
      EXPECT_FALSE(result.empty());
    }
  }
}

// The format's own encoding decides how positions are counted; the literal text around
// the fields must come out whole in every one.
TEST(StringFormatTest, FormatsOfEveryEncoding) {
  // Mixes characters of two, four and three bytes around the fields, so a position counted in
  // characters but used as a byte offset would cut the literal text. In %%%-3s the first two signs
  // give one percent sign, and the rest pads ab to three places.
  const char utf8[] = "\xC3\xA9%d\xF0\x9F\x98\x80%%%-3s|\xE2\x82\xAC";
  // Uses other characters than the rows beside it, because Latin-1 has neither the emoji nor the
  // euro sign.
  const char latin1[] = "\xE9%d\xFC%%%-3s|\xFF";
  // One element for each code point, ended by a zero element.
  const unsigned int utf32[] = {0x1F600, '%', 'd', 0xE9, '%',    '%', '%',
                                '-',     '3', 's', '|',  0x20AC, 0};
  const struct {
    const char* what;
    String format;
    const wchar_t* expected;
  } rows[] = {
      {"UTF-8", String::fromUTF8(utf8), L"\u00e97\U0001F600%ab |\u20ac"},
      {"Latin-1", String::fromLatin1(latin1), L"\u00e97\u00fc%ab |\u00ff"},
      {"UTF-32", String::fromUTF32(utf32), L"\U0001F6007\u00e9%ab |\u20ac"},
      {"wide", String(L"\U0001F600%d\u00e9%%%-3s|\u20ac"), L"\U0001F6007\u00e9%ab |\u20ac"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CStringFormat formatter{row.format};
    // The pushes chain, and doInt is called here without its signedness argument.
    formatter.doInt(7).doString(String(L"ab"));
    EXPECT_EQ(std::wstring(row.expected), wide(formatter.getResult()));
  }
}

// Sizes are checked exactly here, including for the two huge reals that the table above tests just
// for being non-empty.
TEST(StringFormatTest, HugeFieldsFitTheirBuffers) {
  EXPECT_EQ(400u, formatted(L"%400f", {d(1)}).size());
  // 1e308 has 309 digits before the point; the point and the six default decimals make the other
  // 7.
  EXPECT_EQ(309u + 7u, formatted(L"%f", {d(1e308)}).size());
  EXPECT_EQ(600u, formatted(L"%600d", {i(1)}).size());
  // A width of 301 leaves 300 blanks before the single character.
  EXPECT_EQ(std::wstring(300, L' ') + L"x", formatted(L"%301s", {s(L"x")}));
}

// A later field must show no remains of an earlier one. The first line goes from five characters
// to one; the second goes from a real of three characters to an integer of four.
TEST(StringFormatTest, FieldsReuseOneGrowingBuffer) {
  EXPECT_EQ(L"    1|2", formatted(L"%5d|%d", {i(1), i(2)}));
  EXPECT_EQ(L"1.0|   2", formatted(L"%.1f|%4d", {d(1), i(2)}));
}

// One failing use. With no arguments the constructor itself must raise the error; otherwise one of
// the pushes must.
struct ErrorCase {
  const char* what;
  const wchar_t* format;
  std::vector<Arg> args;
  // The method named in the error. A push that does not suit the waiting field names the push
  // method; a malformed field names goToNextFormatField, even when a push led there.
  const wchar_t* method;
  const wchar_t* argumentStart;   // followed by the quoted format
  // Compared only if the constructor succeeded and no field is waiting after the error.
  const wchar_t* producedBefore;  // the result text made before the error
};

// Ends with the opening quote; the test adds the format and the closing quote.
const wchar_t kMismatch[] = L"argument does not match the field's format specification for '";
const wchar_t kInvalid[] = L"invalid format string in '";

// Limits worth knowing: five flags pass but a sixth fails, and a repeated one counts, as in %+-#0
// +d. With %d %q, pushing 1 renders the good field and then fails on moving to the bad one, so "1
// " is already produced. With two stars open, the width is reported first. A star width of
// 4294967296, just past 32 bits, is refused by doInt, while an oversized width written in the
// format is refused as an invalid format.
const ErrorCase kErrorCases[] = {
    {"single percent at the end",
     L"100%",
     {},
     L"CStringFormat::goToNextFormatField",
     kInvalid,
     L"100"},
    {"sixth flag",
     L"%+-#0 +d",
     {},
     L"CStringFormat::goToNextFormatField",
     L"too many field flags specified in '",
     L""},
    {"unknown conversion", L"%y", {}, L"CStringFormat::goToNextFormatField", kInvalid, L""},
    {"I not followed by 64", L"%I32d", {}, L"CStringFormat::goToNextFormatField", kInvalid, L""},
    {"bad field after a good one",
     L"%d %q",
     {i(1)},
     L"CStringFormat::goToNextFormatField",
     kInvalid,
     L"1 "},
    {"text pushed to an int field", L"%d", {s(L"x")}, L"CStringFormat::doString", kMismatch, L""},
    {"int pushed to a text field", L"%s", {i(1)}, L"CStringFormat::doInt", kMismatch, L""},
    {"double pushed to an int field", L"%d", {d(1)}, L"CStringFormat::doDouble", kMismatch, L""},
    {"char pushed to a real field", L"%f", {c('a')}, L"CStringFormat::doChar", kMismatch, L""},
    {"char pushed to a text field", L"%s", {c('a')}, L"CStringFormat::doChar", kMismatch, L""},
    {"too many arguments", L"a%db", {i(1), i(2)}, L"CStringFormat::doInt", kMismatch, L"a1b"},
    {"argument without any field",
     L"none",
     {s(L"x")},
     L"CStringFormat::doString",
     kMismatch,
     L"none"},
    {"double for a star width",
     L"%*d",
     {d(1)},
     L"CStringFormat::doDouble",
     L"expected integer value (field width) in '",
     L""},
    {"text for a star precision",
     L"%.*s",
     {s(L"x")},
     L"CStringFormat::doString",
     L"expected integer value (field precision) in '",
     L""},
    {"flags then the end", L"%-", {}, L"CStringFormat::goToNextFormatField", kInvalid, L""},
    {"width then the end", L"ab%5", {}, L"CStringFormat::goToNextFormatField", kInvalid, L"ab"},
    {"I6 not followed by 4", L"%I6d", {}, L"CStringFormat::goToNextFormatField", kInvalid, L""},
    {"I64 then the end", L"%I64", {}, L"CStringFormat::goToNextFormatField", kInvalid, L""},
    {"three l", L"%llld", {}, L"CStringFormat::goToNextFormatField", kInvalid, L""},
    {"three h", L"%hhhd", {}, L"CStringFormat::goToNextFormatField", kInvalid, L""},
    {"two length modifiers", L"%Lhd", {}, L"CStringFormat::goToNextFormatField", kInvalid, L""},
    {"double pushed to a char field", L"%c", {d(1)}, L"CStringFormat::doDouble", kMismatch, L""},
    {"text pushed to a char field", L"%c", {s(L"x")}, L"CStringFormat::doString", kMismatch, L""},
    {"text pushed to a real field", L"%f", {s(L"x")}, L"CStringFormat::doString", kMismatch, L""},
    {"char after the last field",
     L"%c.",
     {c('a'), c('b')},
     L"CStringFormat::doChar",
     kMismatch,
     L"a."},
    {"double after the last field",
     L"%f",
     {d(1), d(2)},
     L"CStringFormat::doDouble",
     kMismatch,
     L"1.000000"},
    {"double for a star precision",
     L"%.*f",
     {d(1)},
     L"CStringFormat::doDouble",
     L"expected integer value (field precision) in '",
     L""},
    {"text for a star width",
     L"%*s",
     {s(L"x")},
     L"CStringFormat::doString",
     L"expected integer value (field width) in '",
     L""},
    {"text while both stars wait",
     L"%*.*s",
     {s(L"x")},
     L"CStringFormat::doString",
     L"expected integer value (field width) in '",
     L""},
    {"width beyond 32 bits",
     L"%99999999999d",
     {},
     L"CStringFormat::goToNextFormatField",
     kInvalid,
     L""},
    {"star width beyond 32 bits",
     L"%*d",
     {i(INT64_C(1) << 32)},
     L"CStringFormat::doInt",
     L"field width out of range in '",
     L""},
};

TEST(StringFormatTest, RaisesInvalidArgErrorsWithTheirTexts) {
  for (const ErrorCase& row : kErrorCases) {
    SCOPED_TRACE(row.what);
    // Declared outside the try block so that the formatter survives the error and can be asked for
    // its result afterwards. It stays null if the constructor throws.
    CStringFormat* formatter = nullptr;
    try {
      formatter = new CStringFormat(String(row.format));
      for (const Arg& arg : row.args) push(*formatter, arg);
      // Reached only when neither the constructor nor a push raised an error.
      ADD_FAILURE() << "no error";
    } catch (const CInvalidArgError& error) {
      EXPECT_EQ(std::wstring(row.method), wide(error.getMethod()));
      // Rebuilds the full message: for %d the mismatch text is followed by %d and a closing quote.
      EXPECT_EQ(std::wstring(row.argumentStart) + row.format + L"'", wide(error.getArgument()));
    }
    if (formatter) {
      // The text produced before the error stays; the formatter can still report it
      // once nothing waits (a rendered push already moved on).
      try {
        // For a%db with the pushes 1 and 2, the second push fails with no field left, and the
        // result is still a1b. Where the refused field still waits, getResult() raises the invalid
        // state instead, which is accepted.
        EXPECT_EQ(std::wstring(row.producedBefore), wide(formatter->getResult()));
      } catch (const CInvalidObjectStateError&) {
      }
      // Ends the formatter made with new through the library's release() and not with delete.
      formatter->release();
    }
  }
}

// A star's argument does not complete its field: after 3 is pushed to %*d the width is known, but
// the value is still missing.
TEST(StringFormatTest, ResultBeforeAllArgumentsIsAnInvalidState) {
  const struct {
    const char* what;
    const wchar_t* format;
    std::vector<Arg> args;
  } rows[] = {
      {"field waiting", L"%d %d", {i(1)}},
      {"only the star width pushed", L"%*d", {i(3)}},
      {"only the star width of two stars", L"%*.*d", {i(3)}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CStringFormat formatter{String(row.format)};
    for (const Arg& arg : row.args) push(formatter, arg);
    try {
      formatter.getResult();
      ADD_FAILURE() << "no error";
    } catch (const CInvalidObjectStateError& error) {
      EXPECT_EQ(std::wstring(L"CStringFormat: not all parameters have been pushed in yet."),
                wide(error.getText()));
    }
  }
}

// Asking too early must leave the formatter usable: the 1 already rendered is kept and the next
// push fills the second field. Asking again once complete must not add or lose text, and
// toString() gives the same text.
TEST(StringFormatTest, MayReceiveTheRestAfterAnEarlyResult) {
  CStringFormat formatter{String(L"%d-%d")};
  formatter.doInt(1);
  EXPECT_THROW(formatter.getResult(), CInvalidObjectStateError);
  formatter.doInt(2);
  EXPECT_EQ(L"1-2", wide(formatter.getResult()));
  EXPECT_EQ(L"1-2", wide(formatter.getResult()));
  EXPECT_EQ(L"1-2", wide(formatter.toString()));
}

TEST(StringFormatTest, ChainedPushes) {
  // The temporary formatter lives until the end of the full expression, so wide() has copied the
  // text before it goes.
  EXPECT_EQ(L"a=1 b=x",
            wide(CStringFormat(String(L"a=%d b=%s")).doInt(1).doString(String(L"x")).getResult()));
}

// Formats the pieces of an ASCII format of %d, %s and %% fields (42 for each %d, the
// texts in turn for each %s) and checks the result against what appending each piece in
// turn to the empty wide string makes.
void expectResultOfPieces(const String& formatText, const std::wstring& format,
                          const std::vector<String>& texts) {
  // formatText goes to the formatter, while format is the same text in a form that can be scanned
  // here. The two must match, or the pushes no longer fit the fields.
  CStringFormat formatter{formatText};
  // The starting string is wide on purpose, as its encoding is where the appending begins.
  String expected(L"");
  // Index of the next text. The caller must supply one for each %s, as there is no bounds check.
  size_t text = 0;
  // A simple scan that knows no flags, widths or precisions: after a percent sign, whatever is
  // neither another percent sign nor d is taken as a text field.
  for (size_t at = 0; at < format.size(); ++at) {
    if (format[at] != L'%') {
      expected = expected.append(String::fromWChar(format.c_str() + at, 1));
    } else if (format[++at] == L'%') {
      expected = expected.append("%");
    } else if (format[at] == L'd') {
      // Pushing during the scan keeps the pushes in field order and in step with the expected
      // string.
      formatter.doInt(42);
      expected = expected.append("42");
    } else {
      formatter.doString(texts[text]);
      // The index moves on only here, after the same text has been both pushed and appended.
      expected = expected.append(texts[text++]);
    }
  }
  const String result = formatter.getResult();
  // Encoding and length are checked apart from equality, so a result with the right characters in
  // another encoding does not pass.
  EXPECT_EQ(expected->getEncodingId(), result->getEncodingId());
  EXPECT_EQ(expected.getLength(), result.getLength());
  EXPECT_TRUE(expected.equals(result)) << wide(expected) << " / " << wide(result);
}

// The result is what appending each piece in turn to the empty wide string makes, in
// code points and in encoding: texts of every storage, characters beyond the basic
// plane, lone surrogates, and code points a wide string cannot hold, which turn the
// rest of the building over to the string classes; from a wide format and from the same
// format in narrow text, whose result takes its encoding from nothing in the format.
TEST(StringFormatTest, ResultIsTheWideStringThatAppendingThePiecesMakes) {
  // The two middle units form one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  const wchar_t pair[] = {'a', 0xD83D, 0xDE00, 'b', 0};
  // Has no terminating zero, so its length of 3 is passed to fromWChar; the same holds for the
  // next array, with 2.
  const wchar_t loneHigh[] = {'a', 0xD800, 'b'};
  const wchar_t loneLow[] = {0xDC00, 'z'};
  const unsigned int astral[] = {0x1F600, 'x', 0};
  // Here 0xD800 is a code point of its own in UTF-32, not half of a pair.
  const unsigned int surrogatePoint[] = {'s', 0xD800, 't', 0};
  const struct {
    const char* what;
    const wchar_t* format;
    std::vector<String> texts;
  } rows[] = {
      {"plain wide text", L"[%s]", {String(L"text")}},
      {"a surrogate pair", L"[%s]", {String(pair)}},
      {"a lone high surrogate", L"[%s]", {String::fromWChar(loneHigh, 3)}},
      {"a lone low surrogate first", L"[%s]", {String::fromWChar(loneLow, 2)}},
      {"UTF-32 beyond the basic plane", L"[%s]", {String(const_cast<unsigned int*>(astral))}},
      {"UTF-32 surrogate code point", L"[%s]", {String(const_cast<unsigned int*>(surrogatePoint))}},
      {"surrogate code point, then more",
       L"%s|%s|%d",
       {String(const_cast<unsigned int*>(surrogatePoint)), String(L"\u00e9!")}},
      {"UTF-8 text", L"<%s>", {String::fromUTF8("\xC3\xA9t\xC3\xA9")}},
      {"code page text", L"<%s>", {String("abc")}},
      {"Latin-1 text", L"<%s>", {String::fromLatin1("\xE9\xFF")}},
      {"UTF-8 text, then wide text", L"%s|%s", {String::fromUTF8("\xC3\xA9"), String(L"w")}},
      {"wide text, then UTF-8 text", L"%s|%s", {String(L"w"), String::fromUTF8("\xC3\xA9")}},
      {"numbers and a wide text", L"%d-%s-%d", {String(L"mid")}},
      {"empty texts only", L"%s%s", {String(L""), String("")}},
      {"no field, no text", L"", {}},
      {"a percent sign only", L"%%", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const String wideFormat(row.format);
    expectResultOfPieces(wideFormat, row.format, row.texts);
    // Added after the first run, so a failure with the wide format shows the row's description
    // alone and one with the narrow format shows both.
    SCOPED_TRACE("narrow format");
    // Only the storage of the format changes; the scanned text and the pushed texts stay the same,
    // so the same result is expected.
    expectResultOfPieces(String::toUTF8Z(wideFormat), row.format, row.texts);
  }
}

// The format is narrow here, yet the result must be wide.
TEST(StringFormatTest, ResultIsAWideString) {
  CStringFormat formatter{String("abc %d")};
  formatter.doInt(5);
  const String result = formatter.getResult();
  EXPECT_TRUE(result.equals(L"abc 5"));
  // Compares with the encoding of an empty wide string, so the test does not depend on a
  // particular encoding number.
  EXPECT_EQ(String(L"").get()->getEncodingId(), result.get()->getEncodingId());
}

}  // namespace

namespace {

// Checks the complete descriptions, where the error classes wrap their own wording around the
// method and argument texts tested above.
TEST(StringFormatTest, ErrorDescriptionsQuoteTheFormat) {
  try {
    CStringFormat formatter{String(L"%d")};
    formatter.doString(String(L"x"));
    ADD_FAILURE() << "no error";
  } catch (const CInvalidArgError& error) {
    // The quotes after "of" are empty in this message; the formatter's own text starts after the
    // colon.
    EXPECT_EQ(std::wstring(L"An invalid argument was passed to method 'CStringFormat::doString' "
                           L"of '': argument does not match the field's format specification "
                           L"for '%d'"),
              wide(error.getDescription()));
  }
  try {
    CStringFormat formatter{String(L"%d")};
    formatter.getResult();
    ADD_FAILURE() << "no error";
  } catch (const CInvalidObjectStateError& error) {
    // The formatter's text ends with a period and the description adds another, hence the two at
    // the end.
    EXPECT_EQ(std::wstring(L"The object is in an invalid state (): CStringFormat: not all "
                           L"parameters have been pushed in yet.."),
              wide(error.getDescription()));
  }
}

}  // namespace

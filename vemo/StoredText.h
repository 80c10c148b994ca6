#pragma once
#include <cstdint>

#include "vemo/String.h"

namespace vemo {

// The values a stored text stands for. An XML store keeps every value as a text, and a
// JSON store reads its text entries the same way, so a text copied from one into the
// other answers every load alike.

// The integer of a decimal text; false when the text is no number or does not fit.
bool intOfText(const String& text, int32_t& value);
bool int64OfText(const String& text, int64_t& value);
// The integer a text holds: a decimal integer, or a number text of a whole value that
// fits 64 bits ("5.0", "1e1", as people write numbers); false for any other text.
bool wholeNumberOfText(const String& text, int64_t& value);
// The integer a double holds when it is whole and fits 64 bits.
bool wholeNumberOfDouble(double number, int64_t& value);
bool fitsInt32(int64_t value);
// The double of a number text, correctly rounded (an older store's text in another form
// too); false for any other text. A Base64 text is no number: a user's text may look like
// the Base64 text of eight bytes, so it is never read as the double they would hold.
bool doubleOfText(const String& text, double& value);
// The double whose eight bytes the text is the Base64 text of; false for any other text.
bool doubleOfBinaryText(const String& text, double& value);
// As doubleOfText, raising the number parser's CParseError for a text that is no number.
double parseDoubleText(const String& text);
// "true", or an integer other than 0, is true; every other text false.
bool boolOfText(const String& text);

// The shortest text that reads back as the same double, with a point or an exponent.
String doubleText(double value);

}  // namespace vemo

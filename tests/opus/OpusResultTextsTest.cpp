// The fixed English texts that the log lines give for the libraries' result codes.
#include <gtest/gtest.h>

#include "host/TextConversion.h"
#include "vemo/String.h"
#include "zeb2/opus/COpusFormat.h"
#include "zeb2/opus/COpusSource.h"

using zeb2::opus::COpusFormat;
using zeb2::opus::COpusSource;

namespace {

// A row ties one result code to the text expected from one function. Rows for the source and for
// the writer share the type, so a single loop can check them all.
struct ResultText {
  // This names the group in the failure message and has no part in the comparison. It is needed
  // there because the same code appears in several groups.
  const char* table;
  // A plain function pointer fits because the text functions are static members: no source or
  // format has to be created, and no host is needed.
  vemo::String (*textOf)(int);
  int code;
  // The whole text is compared, so spaces, punctuation and the leading tab of encoder code -1 all
  // count.
  const char* text;
};

// A code has a meaning only together with the call that returned it. -3 is a hole in the data when
// reading, an internal error from the encoder, and unknown when opening or seeking. -138 has a
// text for seeking only, and -136 for reading only. Each source function has its own fallback
// wording, and rows with unlisted codes and with 0 pin it down, so the functions cannot be merged
// into one lookup without changing log lines. The encoder rows include 1 to show that positive
// values get the fallback too.
const ResultText kResultTexts[] = {
    {"open", &COpusSource::getOpenErrorText, -128,
     "An underlying read, seek, or tell operation failed when it should have succeeded, or we "
     "failed to find data in the stream we had seen before."},
    {"open", &COpusSource::getOpenErrorText, -129,
     "There was a memory allocation failure, or an internal library error."},
    {"open", &COpusSource::getOpenErrorText, -130,
     "The stream used a feature that is not implemented, such as an unsupported channel family."},
    {"open", &COpusSource::getOpenErrorText, -131,
     "seek() was implemented and succeeded on this source, but tell() did not, or the starting "
     "position indicator was not equal to _initial_bytes."},
    {"open", &COpusSource::getOpenErrorText, -132,
     "The stream contained a link that did not have any logical Opus streams in it."},
    {"open", &COpusSource::getOpenErrorText, -133,
     "A required header packet was not properly formatted, contained illegal values, or was "
     "missing altogether."},
    {"open", &COpusSource::getOpenErrorText, -134,
     "An ID header contained an unrecognized version number."},
    {"open", &COpusSource::getOpenErrorText, -137,
     "We failed to find data we had seen before after seeking."},
    {"open", &COpusSource::getOpenErrorText, -139,
     "The first or last timestamp in a link failed basic validity checks."},
    {"open", &COpusSource::getOpenErrorText, -135, "Unknown error"},
    {"open", &COpusSource::getOpenErrorText, -136, "Unknown error"},
    {"open", &COpusSource::getOpenErrorText, -138, "Unknown error"},
    {"open", &COpusSource::getOpenErrorText, -3, "Unknown error"},
    {"open", &COpusSource::getOpenErrorText, 0, "Unknown error"},

    {"read", &COpusSource::getReadErrorText, -3,
     "There was a hole in the data, and some samples may have been skipped. Call this function "
     "again to continue decoding past the hole."},
    {"read", &COpusSource::getReadErrorText, -128,
     "An underlying read operation failed. This may signal a truncation attack from an <https:> "
     "source."},
    {"read", &COpusSource::getReadErrorText, -129, "An internal memory allocation failed."},
    {"read", &COpusSource::getReadErrorText, -130,
     "An unseekable stream encountered a new link that used a feature that is not implemented, "
     "such as an unsupported channel family."},
    {"read", &COpusSource::getReadErrorText, -131, "The stream was only partially open."},
    {"read", &COpusSource::getReadErrorText, -132,
     "An unseekable stream encountered a new link that did not have any logical Opus streams in "
     "it."},
    {"read", &COpusSource::getReadErrorText, -133,
     "An unseekable stream encountered a new link with a required header packet that was not "
     "properly formatted, contained illegal values, or was missing altogether."},
    {"read", &COpusSource::getReadErrorText, -134,
     "An unseekable stream encountered a new link with an ID header that contained an "
     "unrecognized version number."},
    {"read", &COpusSource::getReadErrorText, -136, "Failed to properly decode the next packet."},
    {"read", &COpusSource::getReadErrorText, -137, "We failed to find data we had seen before."},
    {"read", &COpusSource::getReadErrorText, -139,
     "An unseekable stream encountered a new link with a starting timestamp that failed basic "
     "validity checks."},
    {"read", &COpusSource::getReadErrorText, -135, "Unknown error code"},
    {"read", &COpusSource::getReadErrorText, -138, "Unknown error code"},
    {"read", &COpusSource::getReadErrorText, -1, "Unknown error code"},
    {"read", &COpusSource::getReadErrorText, 0, "Unknown error code"},

    {"seek", &COpusSource::getSeekErrorText, -128, "An underlying read or seek operation failed."},
    {"seek", &COpusSource::getSeekErrorText, -131,
     "The stream was only partially open, or the target was outside the valid range for the "
     "stream."},
    {"seek", &COpusSource::getSeekErrorText, -137,
     "We failed to find data we had seen before, or the bitstream structure was sufficiently "
     "malformed that seeking to the target destination was impossible."},
    {"seek", &COpusSource::getSeekErrorText, -138, "This stream is not seekable."},
    {"seek", &COpusSource::getSeekErrorText, -129, "Unknown error while seeking"},
    {"seek", &COpusSource::getSeekErrorText, -3, "Unknown error while seeking"},
    {"seek", &COpusSource::getSeekErrorText, 0, "Unknown error while seeking"},

    {"encoder", &COpusFormat::getErrorText, -1, "\tOne or more invalid/out of range arguments."},
    {"encoder", &COpusFormat::getErrorText, -2, "The mode struct passed is invalid."},
    {"encoder", &COpusFormat::getErrorText, -3, "An internal error was detected."},
    {"encoder", &COpusFormat::getErrorText, -4, "The compressed data passed is corrupted."},
    {"encoder", &COpusFormat::getErrorText, -5, "Invalid/unsupported request number."},
    {"encoder", &COpusFormat::getErrorText, -6,
     "An encoder or decoder structure is invalid or already freed."},
    {"encoder", &COpusFormat::getErrorText, -7, "Memory allocation has failed."},
    {"encoder", &COpusFormat::getErrorText, -8, "Unknown error"},
    {"encoder", &COpusFormat::getErrorText, 0, "Unknown error"},
    {"encoder", &COpusFormat::getErrorText, 1, "Unknown error"},
};

}  // namespace

// The rows go past both ends of the encoder's range: -1 to -7 have texts, while -8, 0 and 1 fall
// back. For the source functions the gaps inside the range are covered, such as -135 between -134
// and -137 when opening, so a lookup by position in a list would be caught if it slipped by one. A
// new text needs its own row here, and a code that gains one must lose its fallback row.
TEST(OpusResultTexts, EveryCodeHasItsTextAndOthersTheFallback) {
  for (const ResultText& row : kResultTexts) {
    // The result is converted to UTF-8 first, because the functions return the library's own
    // string type and the table holds plain characters. A mismatch does not end the loop, so one
    // run reports every wrong row, each with its group and code.
    EXPECT_EQ(zeb2::host::toUtf8(row.textOf(row.code)), row.text) << row.table << " " << row.code;
  }
}

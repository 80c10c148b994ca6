/*
 * Checks how errors about a URI describe it and how they hold it. The descriptions come from
 * constructors that fill in either the URI itself or the file path made from it, and the error
 * keeps a copy of the URI that later changes to the original do not reach. The last test follows
 * the same path from a Windows error code, through throwWin32Error, to a file-not-found error with
 * the URI of the context.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CURI.h"
#include "vemo/CURIError.h"
#include "vemo/CURIFormatError.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/win32/Win32Error.h"

using namespace vemo;

namespace {
std::string narrow(const String& text) {
  return static_cast<const char*>(String::toUTF8Z(text).getData());
}

// The same file in two spellings. Rows that expect the path show that the error converts the URI;
// rows that expect the URI show that it is put in unchanged.
const char kFileURI[] = "file:///C:/music/song.opus";
const char kFilePath[] = "C:\\music\\song.opus";

P<CURI> fileURI() { return make<CURI>(String(kFileURI)); }
}  // namespace

TEST(UriErrors, DescriptionsNameTheURIOrItsPath) {
  struct Case {
    const char* what;
    // Returned by value as the base class, so only texts stored during construction are seen by
    // the checks.
    std::function<CException(const IURI*)> make;
    const char* name;
    std::string description;
  };
  const std::string path = kFilePath;
  const std::string uri = kFileURI;
  const Case cases[] = {
      {"CURIError fills %URI%", [](const IURI* u) { return CURIError(String("bad %URI%!"), u); },
       "Error", "bad " + uri + "!"},
      {"CFileNotFoundError from the URI", [](const IURI* u) { return CFileNotFoundError(u); },
       "FileNotFoundError", "The file '" + path + "' was not found."},
      {"CFileNotFoundError with a detail",
       [](const IURI* u) { return CFileNotFoundError(String("(locked)"), u); }, "FileNotFoundError",
       "The file '" + path + "' was not found. (locked)"},
      {"CFileAccessDeniedError from the URI",
       [](const IURI* u) { return CFileAccessDeniedError(u); }, "FileAccessDeniedError",
       "The access of the file '" + path + "' was denied."},
      {"CFileAccessDeniedError given",
       [](const IURI* u) { return CFileAccessDeniedError(String("No write access %URI%"), u); },
       "FileAccessDeniedError", "No write access " + uri},
      {"CURITypeNotSupportedError", [](const IURI* u) { return CURITypeNotSupportedError(u); },
       "Error", "This type of URI ('" + uri + "') is not supported."},
      {"CURIFormatError", [](const IURI* u) { return CURIFormatError(u); }, "Error",
       "The URI ('" + uri + "') has an invalid format."},
  };
  // Holds the URI for the whole loop, as the factories receive only a raw pointer.
  P<CURI> u = fileURI();
  for (const Case& c : cases) {
    CException error = c.make(u);
    EXPECT_EQ(c.name, narrow(error.getName())) << c.what;
    EXPECT_EQ(c.description, narrow(error.getDescription())) << c.what;
  }
}

TEST(UriErrors, ErrorKeepsItsOwnCopyOfTheURI) {
  P<CURI> uri = fileURI();
  CFileNotFoundError error(uri.get());
  P<IURI> kept = error.getURI();
  ASSERT_NE(nullptr, kept.get());
  // Different addresses show that the constructor copied the URI. The cast brings both sides to
  // the same interface, so the same part of each object is compared.
  EXPECT_NE(static_cast<IURI*>(uri.get()), kept.get());
  // The original is changed after the error was made; an error that merely shared it would now
  // show the query.
  uri->setQuery(String("changed"));
  EXPECT_EQ(String(kFileURI), error.getURI()->toString()) << "later changes do not reach it";
  EXPECT_EQ(nullptr, CURIError(String("x")).getURI().get());
}

TEST(UriErrors, URIIsKeptWithoutADescription) {
  P<CURI> uri = fileURI();
  // The default text has no placeholder for the URI, so the description does not name it and
  // getURI is the way to reach it.
  CURIError error(String(null), uri.get());
  EXPECT_EQ("Unspecified error", narrow(error.getDescription()));
  ASSERT_NE(nullptr, error.getURI().get());
  EXPECT_EQ(String(kFileURI), error.getURI()->toString());
  CURIError copy(error);
  // Copying an error differs from making one from a URI: the copy points to the same kept URI and
  // does not duplicate it.
  EXPECT_EQ(error.getURI().get(), copy.getURI().get()) << "a copy shares the kept URI";
}

TEST(UriErrors, TranslatedSentenceStillReceivesThePath) {
  // This is the key of the sentence with a path; the sentence used without a URI has a key of its
  // own, kGeneralKey.
  getStringLocalizer()->setText(String(CFileNotFoundError::kKey), String("Fehlt: %FILE%"));
  std::string description = narrow(CFileNotFoundError(fileURI().get()).getDescription());
  // Cleared before the check, when the description is already a string of its own, so the
  // translation does not reach other tests whatever the check gives.
  getStringLocalizer()->clear();
  EXPECT_EQ(std::string("Fehlt: ") + kFilePath, description);
}

TEST(UriErrors, FileNotFoundCodesTakeTheURIOfTheContext) {
  P<CURI> context = fileURI();
  try {
    // With an empty description the sentence about the file stands alone.
    throwWin32Error(2, String(""), context.get());
    FAIL() << "nothing thrown";
  } catch (const CFileNotFoundError& error) {
    EXPECT_EQ(std::string("The file '") + kFilePath + "' was not found.",
              narrow(error.getDescription()));
    ASSERT_NE(nullptr, error.getURI().get());
    EXPECT_EQ(String(kFileURI), error.getURI()->toString());
  }
  try {
    // A description that is not empty has %ERRORDESC% filled and follows the sentence: "The file
    // '...' was not found. [message of code 3]".
    throwWin32Error(3, String("[%ERRORDESC%]"), context.get());
    FAIL() << "nothing thrown";
  } catch (const CFileNotFoundError& error) {
    std::string expected = std::string("The file '") + kFilePath + "' was not found. [" +
                           narrow(getSystemErrorMessage(3)) + "]";
    EXPECT_EQ(expected, narrow(error.getDescription()));
  }
}

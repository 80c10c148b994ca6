/*
 * Checks how Windows error codes become exceptions: codes 2 and 3 give a CFileNotFoundError, the
 * other codes tried a plain CError, and %ERRORDESC% in the description is replaced by the system
 * message. Expected texts are built from the messages that Windows gives at run time, so the tests
 * do not depend on its language.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "vemo/CError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/win32/Win32Error.h"

using namespace vemo;

namespace {
std::string narrow(const String& text) {
  return static_cast<const char*>(String::toUTF8Z(text).getData());
}

std::string messageOf(uint32_t code) { return narrow(getSystemErrorMessage(code)); }

// An error code that Windows knows no message for.
const uint32_t kUnknownCode = 0x1FFF0000;
}  // namespace

// FormatMessage ends its messages with a carriage return and line feed, which would break a
// sentence such as "Opening failed (...)." in the middle. A code without a message gives an empty
// text and no error.
TEST(Win32Error, SystemMessagesLoseTheirTrailingLineBreak) {
  std::string message = messageOf(ERROR_ACCESS_DENIED);
  ASSERT_FALSE(message.empty());
  EXPECT_NE('\n', message.back());
  EXPECT_NE('\r', message.back());
  EXPECT_EQ("", messageOf(kUnknownCode));
}

TEST(Win32Error, MessagesWithInsertsAreReturnedWithTheInsertsUnfilled) {
  // Without FORMAT_MESSAGE_IGNORE_INSERTS a message that names arguments fails.
  std::string message = messageOf(ERROR_BAD_EXE_FORMAT);
  // Ends the test early, as an empty message would mean the lookup itself failed and the search
  // below would say nothing.
  ASSERT_FALSE(message.empty());
  EXPECT_NE(std::string::npos, message.find("%1")) << message;
}

TEST(Win32Error, CodesBecomeErrorsWithTheSystemMessage) {
  struct Case {
    const char* what;
    uint32_t code;
    // Null and empty are separate cases: a null pointer is turned into the null string in the
    // loop, not into "".
    const char* description;  // nullptr: the null string
    bool fileNotFound;
    std::string expected;
  };
  // Fetched once here, before the table, because the expected texts of the rows are put together
  // from them.
  const std::string msg2 = messageOf(ERROR_FILE_NOT_FOUND);
  const std::string msg3 = messageOf(ERROR_PATH_NOT_FOUND);
  const std::string msg5 = messageOf(ERROR_ACCESS_DENIED);
  const std::string msg193 = messageOf(ERROR_BAD_EXE_FORMAT);
  const Case cases[] = {
      {"3 with an empty description", 3, "", true, "The file was not found."},
      {"2 with a null description", 2, nullptr, true, "The file was not found."},
      {"2 fills %ERRORDESC% like every code", 2, "Opening failed (%ERRORDESC%).", true,
       "Opening failed (" + msg2 + ")."},
      {"3 fills %ERRORDESC% like every code", 3, "Path: %ERRORDESC%", true, "Path: " + msg3},
      {"5 with a null description: the bare message", 5, nullptr, false, msg5},
      {"5 fills %ERRORDESC%", 5, "Error creating event (%ERRORDESC%).", false,
       "Error creating event (" + msg5 + ")."},
      {"a message with inserts", ERROR_BAD_EXE_FORMAT, "Start: %ERRORDESC%", false,
       "Start: " + msg193},
      {"an unknown code", kUnknownCode, "Failed (%ERRORDESC%)", false, "Failed ()"},
      {"an unknown code without description", kUnknownCode, nullptr, false, ""},
  };
  for (const Case& c : cases) {
    String description = c.description ? String(c.description) : String(null);
    try {
      // No URI is passed, so for codes 2 and 3 a description that is given replaces the general
      // sentence and does not follow it.
      throwWin32Error(c.code, description);
      ADD_FAILURE() << c.what << ": nothing thrown";
    } catch (const CFileNotFoundError& error) {
      // The handler that is entered tells the class of the error, and it has to agree with the
      // row. An error of any class that neither handler takes leaves the loop and fails the test.
      EXPECT_TRUE(c.fileNotFound) << c.what;
      EXPECT_EQ(String("FileNotFoundError"), error.getName()) << c.what;
      EXPECT_EQ(c.expected, narrow(error.getDescription())) << c.what;
    } catch (const CError& error) {
      EXPECT_FALSE(c.fileNotFound) << c.what;
      EXPECT_EQ(String("Error"), error.getName()) << c.what;
      EXPECT_EQ(c.expected, narrow(error.getDescription())) << c.what;
    }
  }
}

/*
 * Checks what(), which has to return a plain char pointer although descriptions may be wide. A
 * narrow literal is returned directly, while other text is converted into a buffer that belongs to
 * the calling thread and is written again by its next conversion. Tests that start a thread copy
 * the text out and then remove the storage of that thread before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "vemo/CError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CThreadLocalStorage.h"
#include "vemo/CThreadLocalStorageManager.h"

using namespace vemo;

TEST(What, NarrowLiteralDescriptionIsReturnedAsItIs) {
  CError error;
  // Both sides are char pointers, so this compares addresses: the literal itself is returned, with
  // no conversion.
  EXPECT_EQ(static_cast<const char*>(CError::kDefaultDescription), error.what());
}

TEST(What, ConvertedTextStaysUntilTheSameThreadConvertsAgain) {
  CError first(String(L"first wide text"));
  CError second(String(L"second"));
  const char* firstText = first.what();
  EXPECT_STREQ("first wide text", firstText);
  const char* secondText = second.what();
  // "second" needs 7 bytes and the buffer already holds the 16 of "first wide text", so it is
  // reused in place and firstText now reads "second".
  EXPECT_EQ(firstText, secondText) << "one buffer per thread";
  EXPECT_STREQ("second", secondText);
  EXPECT_STREQ("first wide text", first.what());
}

TEST(What, EachThreadHasItsOwnBuffer) {
  CError mine(String(L"text of the main thread"));
  const char* myText = mine.what();
  std::string otherText;
  const char* otherBuffer = nullptr;
  std::thread([&] {
    CError theirs(String(L"text of another thread"));
    otherBuffer = theirs.what();
    // Copied before removeThread, after which the buffer may not be read; otherBuffer is only
    // compared by address later.
    otherText = otherBuffer;
    getThreadLocalStorageManager()->removeThread(CThreadLocalStorageManager::kCallingThread);
  }).join();
  EXPECT_EQ("text of another thread", otherText);
  EXPECT_NE(myText, otherBuffer);
  EXPECT_STREQ("text of the main thread", myText);
}

TEST(What, ALongerTextGrowsTheThreadBuffer) {
  std::string shortText, longText;
  std::thread([&] {
    shortText = CError(String(L"ab")).what();  // makes the buffer at 3 bytes
    // 300 units need 301 bytes with the terminating zero, far more than the 3 bytes made before.
    std::wstring wide(300, L'x');
    longText = CError(String(wide.c_str())).what();
    getThreadLocalStorageManager()->removeThread(CThreadLocalStorageManager::kCallingThread);
  }).join();
  EXPECT_EQ("ab", shortText);
  EXPECT_EQ(std::string(300, 'x'), longText);
}

TEST(What, ForeignObjectInTheReservedSlotGivesTheFallbackText) {
  std::string text;
  std::thread([&] {
    // Not a memory block: an object of another kind stands in the reserved slot.
    P<CError> intruder = make<CError>();
    // Has to happen before the first conversion of this thread, so that what() meets the foreign
    // object and answers with the fallback text.
    getThreadLocalStorage()->setObject(intruder);
    text = CError(String(L"needs converting")).what();
    getThreadLocalStorageManager()->removeThread(CThreadLocalStorageManager::kCallingThread);
  }).join();
  EXPECT_EQ(CException::kWhatFallback, text);
}

TEST(What, NullDescriptionGivesEmptyText) {
  CException error{String(null), String(null)};
  EXPECT_STREQ("", error.what());
}

// What the framework errors write to the debugger output, caught the way a debugger
// sees it: as the exception each write raises.
#include <gtest/gtest.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "host/TextConversion.h"
#include "vemo/String.h"
#include "zeb2/common/CZEBEOFError.h"
#include "zeb2/common/CZEBError.h"

using namespace zeb2;
using vemo::String;

namespace {

const DWORD kDebugPrint = 0x40010006;      // DBG_PRINTEXCEPTION_C
const DWORD kDebugPrintWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

// Records every debugger-output write made while it lives, one entry per write.
class CDebugOutputRecorder {
 public:
  CDebugOutputRecorder() {
    current() = this;
    m_handler = AddVectoredExceptionHandler(1, &CDebugOutputRecorder::handle);
  }
  ~CDebugOutputRecorder() {
    RemoveVectoredExceptionHandler(m_handler);
    current() = nullptr;
  }
  CDebugOutputRecorder(const CDebugOutputRecorder&) = delete;
  CDebugOutputRecorder& operator=(const CDebugOutputRecorder&) = delete;

  std::vector<std::string> writes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
  }

 private:
  static CDebugOutputRecorder*& current() {
    static CDebugOutputRecorder* recorder = nullptr;
    return recorder;
  }

  // The write is taken as a debugger takes it, so the system does not write it again
  // in another form.
  static LONG CALLBACK handle(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    CDebugOutputRecorder* recorder = current();
    if (!recorder || record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    std::string text;
    if (record->ExceptionCode == kDebugPrintWide) {
      text = host::toUtf8(
          String::fromWChar(reinterpret_cast<const wchar_t*>(record->ExceptionInformation[1])));
    } else if (record->ExceptionCode == kDebugPrint) {
      text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    } else {
      return EXCEPTION_CONTINUE_SEARCH;
    }
    std::lock_guard<std::mutex> lock(recorder->m_mutex);
    recorder->m_writes.push_back(text);
    return EXCEPTION_CONTINUE_EXECUTION;
  }

  PVOID m_handler = nullptr;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_writes;
};

TEST(FrameworkErrorsOutput, ZEBErrorWritesItsDescriptionThenALineBreak) {
  CDebugOutputRecorder recorder;
  common::CZEBError error(String("x"));
  EXPECT_EQ((std::vector<std::string>{"x", "\n"}), recorder.writes());
  EXPECT_EQ("x", host::toUtf8(error.getDescription()));
}

TEST(FrameworkErrorsOutput, CopiesAndEndOfDataErrorsWriteNothing) {
  common::CZEBError error(String("original"));
  CDebugOutputRecorder recorder;
  common::CZEBError copy(error);
  error.clone();
  common::CZEBEOFError eof(String("end"));
  common::CZEBEOFError eofCopy(eof);
  EXPECT_TRUE(recorder.writes().empty());
  EXPECT_EQ("original", host::toUtf8(copy.getDescription()));
}

}  // namespace

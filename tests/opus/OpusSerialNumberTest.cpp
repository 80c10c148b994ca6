// Ogg serial numbers of written files across processes: every process draws its own,
// from all 32 bits. This program starts itself again as the writing process.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OpusTestSupport.h"
#include "vemo/CURI.h"
#include "vemo/win32/WinHandle.h"

using namespace opustest;
using vemo::make;
using vemo::P;
using vemo::win32::WinHandle;

namespace {

// The URIs a writing process writes to, separated by "|", which no path holds.
const wchar_t kOutputVariable[] = L"ZEB2_TEST_SERIAL_OUTPUT";
const char kOutputVariableNarrow[] = "ZEB2_TEST_SERIAL_OUTPUT";
const int kFilesPerProcess = 2;
const int kProcesses = 6;
const DWORD kProcessLimitMs = 120000;

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (std::string::size_type end; (end = text.find(separator, start)) != std::string::npos;
       start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::wstring thisProgram() {
  wchar_t path[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// Runs this program's writer test in a process of its own and waits for its exit code.
DWORD runWriterProcess(const std::string& outputs) {
  SetEnvironmentVariableW(kOutputVariable, std::wstring(outputs.begin(), outputs.end()).c_str());
  std::wstring command =
      L"\"" + thisProgram() + L"\" --gtest_filter=OpusSerialNumberWriter.WritesTheFilesAsked";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableW(kOutputVariable, nullptr);
  if (!started) return DWORD(-1);
  WinHandle child(process.hProcess);
  WinHandle childThread(process.hThread);
  if (WaitForSingleObject(child.get(), kProcessLimitMs) != WAIT_OBJECT_0) {
    TerminateProcess(child.get(), 1);
    return DWORD(-2);
  }
  DWORD exitCode = DWORD(-3);
  GetExitCodeProcess(child.get(), &exitCode);
  return exitCode;
}

}  // namespace

class OpusSerialNumberWriter : public PluginTest {};

// The writing side: runs only in a process started by the test below.
TEST_F(OpusSerialNumberWriter, WritesTheFilesAsked) {
  const char* outputs = std::getenv(kOutputVariableNarrow);
  if (!outputs) GTEST_SKIP() << "runs only in a writing process";
  for (const std::string& uriText : split(outputs, '|')) {
    P<vemo::IURI> uri = make<vemo::CURI>(uriText.c_str());
    writeFile(uri.get(), toSampleSize(tones({440.0}, 48000, 4800), 2), 48000, 1, 2, 4800);
  }
}

// A generator of 15 bits repeats a serial in a chain of a few hundred files, and one
// that is not seeded anew in each process gives every process the same serials.
TEST(OpusSerialNumberTest, EachProcessDrawsDistinctThirtyTwoBitSerials) {
  std::vector<std::unique_ptr<TempFile>> files;
  for (int p = 0; p < kProcesses; ++p) {
    std::string outputs;
    for (int f = 0; f < kFilesPerProcess; ++f) {
      files.push_back(std::make_unique<TempFile>());
      outputs += (f ? "|" : "") + files.back()->uriText();
    }
    ASSERT_EQ(0u, runWriterProcess(outputs)) << "writing process " << p;
  }
  std::set<uint32_t> serials;
  uint32_t bitsSeen = 0;
  for (const std::unique_ptr<TempFile>& file : files) {
    const std::vector<OggPage> pages = parseOgg(file->read());
    ASSERT_FALSE(pages.empty()) << file->uriText();
    const uint32_t serial = static_cast<uint32_t>(pages[0].serial);
    for (const OggPage& page : pages) EXPECT_EQ(serial, static_cast<uint32_t>(page.serial));
    serials.insert(serial);
    bitsSeen |= serial;
  }
  EXPECT_EQ(files.size(), serials.size()) << "one serial number a file";
  // Twelve draws of 32 bits all below 2^16 happen with a chance of 2^-192.
  EXPECT_NE(0u, bitsSeen >> 16) << "serials use the upper half of their 32 bits";
}

// The plug-in's road never builds windows on the host's threads: opening, refusing a
// missing file and writing through the module leave the calling thread without any.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>

#include "host/CPluginModule.h"
#include "host/CStandInHost.h"
#include "host/SettingsRecords.h"
#include "vemo/CException.h"
#include "vemo/CURI.h"
#include "vemo/Cast.h"
#include "zeb2/common/IAudioFormat.h"
#include "zeb2/common/IAudioSource.h"

using namespace zeb2;
using vemo::P;

namespace {

// The count travels as the address of the caller's int, and returning TRUE keeps the enumeration
// going past the first window.
BOOL CALLBACK countWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Must run on the thread being measured, since it asks for the calling thread's own windows. With
// none, the callback never runs and the result stays 0.
int windowsOfThisThread() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &countWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

P<vemo::IURI> tempFileURI(const wchar_t* name, std::wstring& path) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  path = std::wstring(folder) + name;
  std::wstring forward = path;
  std::replace(forward.begin(), forward.end(), L'\\', L'/');
  return vemo::make<vemo::CURI>(vemo::String(L"file:///") +
                                vemo::String::fromWChar(forward.c_str()));
}

TEST(HostThreadWindows, ThePluginRoadBuildsNoWindowOnTheHostThread) {
  // Starts at a value no count can give, so a thread that never reaches the count fails the test.
  int windows = -1;
  bool refused = false;
  // A fresh thread owns no windows of its own, so any window counted later came from the calls
  // made here.
  std::thread hostThread([&] {
    P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
    host::CPluginModule module;
    P<common::IZEBPlugin> plugin = module.createPlugin(standIn.get());
    std::wstring missingPath;
    P<vemo::IURI> missing = tempFileURI(L"zeb2-host-thread-missing.opus", missingPath);
    common::AudioSourceSettings sourceSettings = host::makeSourceSettings(44100, 2, 2);
    P<common::ISource> source;
    plugin->createSource(source, missing.get(), common::kKindSource, 0, &sourceSettings);
    common::IAudioSource* reader = vemo::cast<common::IAudioSource>(source);
    if (reader) {
      try {
        reader->open();
      } catch (const vemo::CException&) {
        refused = true;
      }
    }

    std::wstring writtenPath;
    P<vemo::IURI> written = tempFileURI(L"zeb2-host-thread-written.opus", writtenPath);
    common::AudioFormatSettings formatSettings = host::makeFormatSettings(48000, 2, 2);
    P<common::IFormat> format;
    plugin->createFormat(format, written.get(), common::kKindFormat, 0, &formatSettings);
    common::IAudioFormat* writer = vemo::cast<common::IAudioFormat>(format);
    if (writer) {
      writer->open();
      writer->close();
    }
    // Counted while the source, format and plug-in still live, so a window they would destroy with
    // themselves is still seen.
    windows = windowsOfThisThread();
    source = nullptr;
    format = nullptr;
    plugin = nullptr;
    DeleteFileW(writtenPath.c_str());
  });
  // The join comes before the captured results are read, so the two threads never touch them at
  // once.
  hostThread.join();
  EXPECT_TRUE(refused) << "the missing file is refused with an error";
  EXPECT_EQ(0, windows);
}

}  // namespace

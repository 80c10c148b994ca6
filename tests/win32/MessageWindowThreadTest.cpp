#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "../support/MessageWindows.h"
#include "Win32TestSupport.h"
#include "vemo/IFileSystemVolumeListener.h"
#include "vemo/win32/CFileSystem.h"
#include "vemo/win32/CMessageWindow.h"

using namespace vemo;
using vemo::win32::CFileSystem;
using vemo::win32::CMessageWindow;

namespace {

class CQuietVolumeListener : public CObject, public IFileSystemVolumeListener {
 public:
  void onVolumeArrived(IFileSystem*, const IURI*) override {}
  void onVolumeRemoved(IFileSystem*, const IURI*) override {}
};

bool classIsRegistered() {
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  return GetClassInfoExW(nullptr, testsupport::kMessageWindowClass, &info) != FALSE;
}

}  // namespace

// The owning thread goes on pumping, as a host's thread does: its window must go all
// the same, so that the class can be given back when the module unloads.
TEST(MessageWindowThreads, AFileSystemReleasedOnAnotherThreadLeavesNoWindowAndTheClassGoes) {
  P<CQuietVolumeListener> listener = make<CQuietVolumeListener>();
  P<CFileSystem> fileSystem;
  std::atomic<DWORD> ownerId{0};
  std::atomic<bool> done{false};
  std::thread owner([&] {
    P<CFileSystem> made = make<CFileSystem>();
    made->addVolumeListener(listener);
    fileSystem = made;
    made = nullptr;
    ownerId = GetCurrentThreadId();
    testsupport::pumpMessagesUntil([&] { return done.load(); }, 20000);
  });
  while (ownerId == 0) Sleep(1);
  ASSERT_EQ(1, testsupport::messageWindowsOfThread(ownerId));
  fileSystem = nullptr;  // the last reference, released on this thread

  const DWORD start = GetTickCount();
  while (testsupport::messageWindowsOfThread(ownerId) > 0 && GetTickCount() - start < 5000)
    Sleep(10);
  const int left = testsupport::messageWindowsOfThread(ownerId);
  CMessageWindow::unregisterWindowClass();
  const bool registered = classIsRegistered();
  done = true;
  PostThreadMessageW(ownerId, WM_NULL, 0, 0);  // wakes the pump to see it
  owner.join();
  EXPECT_EQ(0, left) << "the window is destroyed on its own thread while that thread runs";
  EXPECT_FALSE(registered) << "no window of the class is left to keep it";
}

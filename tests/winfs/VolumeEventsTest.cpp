#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <dbt.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "WinFsTestSupport.h"
#include "vemo/CFileSystemManager.h"
#include "vemo/CObject.h"
#include "vemo/IFileSystemVolumeListener.h"
#include "vemo/win32/CFileSystem.h"

using namespace vemo;
using namespace winfstest;
using vemo::win32::CFileSystem;

namespace {

const DWORD kDriveD = 1u << 3;
const DWORD kDriveF = 1u << 5;

// Writes "name+root" for an arrival and "name-root" for a removal, with the root as a
// Windows path, and remembers the source and the thread of the last event.
class RecordingListener : public CObject, public IFileSystemVolumeListener {
 public:
  RecordingListener(std::vector<std::string>* log, const char* name, bool* destroyed = nullptr)
      : m_log(log), m_name(name), m_destroyed(destroyed) {}
  ~RecordingListener() override {
    if (m_destroyed) *m_destroyed = true;
  }
  void onVolumeArrived(IFileSystem* source, const IURI* root) override {
    record(source, root, "+");
  }
  void onVolumeRemoved(IFileSystem* source, const IURI* root) override {
    record(source, root, "-");
  }
  IFileSystem* lastSource = nullptr;
  std::atomic<DWORD> lastThread{0};

 private:
  void record(IFileSystem* source, const IURI* root, const char* kind) {
    m_log->push_back(m_name + kind + pathOf(root));
    lastSource = source;
    lastThread = GetCurrentThreadId();
  }
  std::vector<std::string>* m_log;
  std::string m_name;
  bool* m_destroyed;
};

// The window the file system made when its first listener was added on this thread.
HWND windowMadeBy(const std::vector<HWND>& before) {
  for (HWND window : messageWindowsOfThisThread()) {
    if (std::find(before.begin(), before.end(), window) == before.end()) return window;
  }
  return nullptr;
}

LRESULT sendVolumeEvent(HWND window, WPARAM event, DWORD deviceType, DWORD units) {
  DEV_BROADCAST_VOLUME volume = {};
  volume.dbcv_size = sizeof(volume);
  volume.dbcv_devicetype = deviceType;
  volume.dbcv_unitmask = units;
  return SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
}

}  // namespace

TEST(VolumeEvents, ArrivalsAndRemovalsReachEveryListenerLastAddedFirstForEachDrive) {
  std::vector<std::string> log;
  std::vector<HWND> before = messageWindowsOfThisThread();
  P<CFileSystem> fs = make<CFileSystem>();
  P<RecordingListener> first = make<RecordingListener>(&log, "first");
  P<RecordingListener> second = make<RecordingListener>(&log, "second");
  fs->addVolumeListener(first);
  fs->addHeldVolumeListener(second);
  HWND window = windowMadeBy(before);
  ASSERT_TRUE(window);

  sendVolumeEvent(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, kDriveD | kDriveF);
  EXPECT_EQ((std::vector<std::string>{"second+D:\\", "first+D:\\", "second+F:\\", "first+F:\\"}),
            log);
  EXPECT_EQ(static_cast<IFileSystem*>(fs.get()), first->lastSource);
  EXPECT_EQ(static_cast<IFileSystem*>(fs.get()), second->lastSource);

  log.clear();
  sendVolumeEvent(window, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, 1u | (1u << 25));
  EXPECT_EQ((std::vector<std::string>{"second-A:\\", "first-A:\\", "second-Z:\\", "first-Z:\\"}),
            log);
  fs->removeVolumeListener(first);
}

TEST(VolumeEvents, OtherMessagesAndDevicesAreIgnored) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM event;
    DWORD deviceType;
    DWORD units;
  } cases[] = {
      {"removal of a port", WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT, kDriveD},
      {"arrival of a device interface", WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
       DBT_DEVTYP_DEVICEINTERFACE, kDriveD},
      {"query before a removal", WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_VOLUME,
       kDriveD},
      {"pending removal", WM_DEVICECHANGE, DBT_DEVICEREMOVEPENDING, DBT_DEVTYP_VOLUME, kDriveD},
      {"another message", WM_APP + 3, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, kDriveD},
      {"arrival without drives", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 0},
      {"drives beyond Z", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 0xFC000000u},
  };
  std::vector<std::string> log;
  std::vector<HWND> before = messageWindowsOfThisThread();
  P<CFileSystem> fs = make<CFileSystem>();
  P<RecordingListener> listener = make<RecordingListener>(&log, "listener");
  fs->addVolumeListener(listener);
  HWND window = windowMadeBy(before);
  ASSERT_TRUE(window);
  for (const Case& c : cases) {
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof(volume);
    volume.dbcv_devicetype = c.deviceType;
    volume.dbcv_unitmask = c.units;
    SendMessageW(window, c.message, c.event, reinterpret_cast<LPARAM>(&volume));
    EXPECT_TRUE(log.empty()) << c.name << " gave " << log.front();
    log.clear();
  }
  // A device change without a record says nothing about volumes.
  SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
  EXPECT_TRUE(log.empty());
  fs->removeVolumeListener(listener);
}

TEST(VolumeEvents, WithoutListenersNothingIsNotifiedThoughTheWindowStays) {
  std::vector<std::string> log;
  std::vector<HWND> before = messageWindowsOfThisThread();
  P<CFileSystem> fs = make<CFileSystem>();
  EXPECT_EQ(before.size(), messageWindowsOfThisThread().size());
  P<RecordingListener> listener = make<RecordingListener>(&log, "listener");
  fs->addVolumeListener(listener);
  HWND window = windowMadeBy(before);
  ASSERT_TRUE(window);
  fs->removeVolumeListener(listener);
  EXPECT_TRUE(IsWindow(window));
  sendVolumeEvent(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, kDriveD);
  EXPECT_TRUE(log.empty());

  // A later listener uses the same window.
  fs->addVolumeListener(listener);
  EXPECT_EQ(before.size() + 1, messageWindowsOfThisThread().size());
  sendVolumeEvent(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, kDriveD);
  EXPECT_EQ(std::vector<std::string>{"listener+D:\\"}, log);
  fs->removeVolumeListener(listener);

  fs.reset();
  EXPECT_FALSE(IsWindow(window));
}

TEST(VolumeEvents, HeldListenerLivesAsLongAsItsEntry) {
  std::vector<std::string> log;
  bool destroyed = false;
  std::vector<HWND> before = messageWindowsOfThisThread();
  P<CFileSystem> fs = make<CFileSystem>();
  fs->addHeldVolumeListener(make<RecordingListener>(&log, "held", &destroyed));
  EXPECT_FALSE(destroyed);
  sendVolumeEvent(windowMadeBy(before), DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, kDriveF);
  EXPECT_EQ(std::vector<std::string>{"held+F:\\"}, log);
  fs.reset();
  EXPECT_TRUE(destroyed);
}

TEST(VolumeEvents, EventsArriveOnTheThreadThatAddedTheFirstListener) {
  std::vector<std::string> log;
  P<RecordingListener> listener = make<RecordingListener>(&log, "listener");
  std::atomic<HWND> window{nullptr};
  std::atomic<DWORD> workerThread{0};
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] {
    std::vector<HWND> before = messageWindowsOfThisThread();
    P<CFileSystem> fs = make<CFileSystem>();
    fs->addVolumeListener(listener);
    workerThread = GetCurrentThreadId();
    window = windowMadeBy(before);
    // Pumps messages until told to stop; the window goes with the file system here.
    while (MsgWaitForMultipleObjects(1, &stop, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    fs->removeVolumeListener(listener);
  });
  while (!window && !workerThread) Sleep(1);
  while (!window) Sleep(1);
  DWORD_PTR result = 0;
  DEV_BROADCAST_VOLUME volume = {};
  volume.dbcv_size = sizeof(volume);
  volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
  volume.dbcv_unitmask = kDriveD;
  EXPECT_TRUE(SendMessageTimeoutW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                                  reinterpret_cast<LPARAM>(&volume), SMTO_BLOCK, 5000, &result));
  SetEvent(stop);
  worker.join();
  CloseHandle(stop);
  EXPECT_EQ(std::vector<std::string>{"listener+D:\\"}, log);
  EXPECT_EQ(workerThread.load(), listener->lastThread.load());
  EXPECT_NE(GetCurrentThreadId(), listener->lastThread.load());
}

TEST(VolumeEvents, ManagerPassesTheEventsOnAsItsOwn) {
  std::vector<std::string> log;
  std::vector<HWND> before = messageWindowsOfThisThread();
  P<CFileSystem> fs = make<CFileSystem>();
  P<CFileSystemManager> manager = make<CFileSystemManager>();
  manager->registerFileSystem(fs);
  P<RecordingListener> listener = make<RecordingListener>(&log, "listener");
  manager->addVolumeListener(listener);
  HWND window = windowMadeBy(before);
  ASSERT_TRUE(window);
  sendVolumeEvent(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, kDriveD);
  EXPECT_EQ(std::vector<std::string>{"listener+D:\\"}, log);
  EXPECT_EQ(static_cast<IFileSystem*>(manager.get()), listener->lastSource);
  // The manager's last listener gone, the file system stops telling it.
  manager->removeVolumeListener(listener);
  sendVolumeEvent(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, kDriveD);
  EXPECT_EQ(1u, log.size());
  manager->unregisterFileSystem(fs);
}

// The module's singletons seen from a host: a module linked like the plug-in module,
// with a probe, loaded by the stand-in host. Each singleton is made once on first use,
// also when threads ask at once, and goes at unload, last made first; the whole
// foundation answers through the module; load, use and unload leave nothing behind.
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../support/MessageWindows.h"
#include "../support/TempFolder.h"
#include "host/CPluginModule.h"
#include "host/CStandInHost.h"
#include "host/SettingsRecords.h"
#include "vemo/Cast.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/win32/WinHandle.h"
#include "zeb2/audio/CAudioChunk.h"
#include "zeb2/common/IAudioFormat.h"
#include "zeb2/common/IAudioSource.h"

using namespace zeb2;
using vemo::P;

namespace {

const wchar_t kProbeModule[] = L"wiring_module.dll";
const wchar_t kPluginModule[] = L"zeb2_opus.dll";

bool isLoaded(const wchar_t* module) { return GetModuleHandleW(module) != nullptr; }

// The probe's exports.
struct Probe {
  explicit Probe(const host::CPluginModule& module) {
    bind(module, "wiringSingletonCount", singletonCount);
    bind(module, "wiringSingletonName", name);
    bind(module, "wiringCreatorCalls", creatorCalls);
    bind(module, "wiringReadyOrder", readyOrder);
    bind(module, "wiringSingleton", singleton);
    bind(module, "wiringIsChosenClass", isChosenClass);
    bind(module, "wiringSetUnloadRecorder", setUnloadRecorder);
    bind(module, "wiringUseFoundation", useFoundation);
    bind(module, "wiringValueStoreFactoryOrder", valueStoreFactoryOrder);
    bind(module, "wiringMakeFileSystemWithWindow", makeFileSystemWithWindow);
    bind(module, "wiringReleaseFileSystem", releaseFileSystem);
  }
  template <class Function>
  static void bind(const host::CPluginModule& module, const char* export_, Function& function) {
    function = reinterpret_cast<Function>(module.getExport(export_));
    if (!function) ADD_FAILURE() << "the probe module does not export " << export_;
  }

  int (*singletonCount)() = nullptr;
  const char* (*name)(int which) = nullptr;
  int (*creatorCalls)(int which) = nullptr;
  const char* (*readyOrder)() = nullptr;
  const void* (*singleton)(int which) = nullptr;
  bool (*isChosenClass)(int which) = nullptr;
  void (*setUnloadRecorder)(void (*recorder)(const char*)) = nullptr;
  const char* (*useFoundation)(const wchar_t* folder, const wchar_t* registryKey) = nullptr;
  const char* (*valueStoreFactoryOrder)() = nullptr;
  void* (*makeFileSystemWithWindow)() = nullptr;
  void (*releaseFileSystem)(void* fileSystem) = nullptr;
};

const int kSingletons = 9;

// A key of the test's own below HKEY_CURRENT_USER\Software, deleted at the end.
struct OwnRegistryKey {
  OwnRegistryKey()
      : name(L"zeb2-wiring-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++counter)) {}
  ~OwnRegistryKey() { RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + name).c_str()); }
  static int counter;
  std::wstring name;
};
int OwnRegistryKey::counter = 0;

// The foundation once through the probe; empty when everything answered.
std::string useFoundation(const Probe& probe) {
  testsupport::TempFolder folder;
  OwnRegistryKey key;
  return probe.useFoundation(folder.path("probe").parent_path().wstring().c_str(),
                             key.name.c_str());
}

TEST(ModuleWiring, EachSingletonIsMadeOnceOnFirstUseAndIsOfTheChosenClass) {
  host::CPluginModule module(kProbeModule);
  Probe probe(module);
  ASSERT_EQ(kSingletons, probe.singletonCount());
  for (int i = 0; i < kSingletons; ++i)
    EXPECT_EQ(0, probe.creatorCalls(i)) << probe.name(i) << " made at load";
  for (int i = 0; i < kSingletons; ++i) {
    const void* first = probe.singleton(i);
    ASSERT_NE(nullptr, first) << probe.name(i);
    EXPECT_EQ(1, probe.creatorCalls(i)) << probe.name(i);
    EXPECT_EQ(first, probe.singleton(i)) << probe.name(i);
    EXPECT_EQ(1, probe.creatorCalls(i)) << probe.name(i) << " made again";
    EXPECT_TRUE(probe.isChosenClass(i)) << probe.name(i);
  }
}

// Holds threads until all have arrived, then lets them go together.
class Barrier {
 public:
  explicit Barrier(int count) : m_waiting(count) {}
  void arriveAndWait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (--m_waiting == 0) m_released.notify_all();
    m_released.wait(lock, [this] { return m_waiting == 0; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_released;
  int m_waiting;
};

TEST(ModuleWiring, TheValueStoreManagerAsksTheRegistryThenTheXmlThenTheJsonFactory) {
  host::CPluginModule module(kProbeModule);
  Probe probe(module);
  ASSERT_TRUE(probe.valueStoreFactoryOrder);
  EXPECT_STREQ("registry xml json", probe.valueStoreFactoryOrder());
}

TEST(ModuleWiring, EightThreadsAskingAtOnceShareOneSingletonEach) {
  const int kThreads = 8;
  {
    host::CPluginModule module(kProbeModule);
    Probe probe(module);
    std::vector<std::vector<const void*>> seen(kThreads, std::vector<const void*>(kSingletons));
    Barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arriveAndWait();
        // Each thread begins with another singleton, so every one is asked first by someone.
        for (int n = 0; n < kSingletons; ++n) {
          const int i = (t + n) % kSingletons;
          seen[t][i] = probe.singleton(i);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kSingletons; ++i) {
      EXPECT_EQ(1, probe.creatorCalls(i)) << probe.name(i);
      ASSERT_NE(nullptr, seen[0][i]) << probe.name(i);
      for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[0][i], seen[t][i]) << probe.name(i);
    }
  }
  EXPECT_FALSE(isLoaded(kProbeModule));
}

std::vector<std::string> g_unloaded;
void recordUnload(const char* singleton) { g_unloaded.push_back(singleton); }

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> result;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

TEST(ModuleWiring, SingletonsAreMadeInTheOrderOfFirstUseAndGoAtUnloadLastMadeFirst) {
  struct Case {
    const char* what;
    std::vector<int> askedOrder;
    const char* ready;
  };
  // The facade asks for the paths while it is being made: they are ready first.
  const Case cases[] = {
      {"table order",
       {0, 1, 2, 3, 4, 5, 6, 7, 8},
       "valueStoreManager fileSystemManager fileTypesManager pathes system threadManager "
       "timeManager signalFactory iconFactory"},
      {"reversed",
       {8, 7, 6, 5, 4, 3, 2, 1, 0},
       "iconFactory signalFactory timeManager threadManager pathes system fileTypesManager "
       "fileSystemManager valueStoreManager"},
      {"the facade first, some never asked",
       {4, 0, 8, 1},
       "pathes system valueStoreManager iconFactory fileSystemManager"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ready;
    g_unloaded.clear();
    {
      host::CPluginModule module(kProbeModule);
      Probe probe(module);
      for (int i : c.askedOrder) probe.singleton(i);
      ready = words(probe.readyOrder());
      probe.setUnloadRecorder(&recordUnload);
    }
    ASSERT_FALSE(isLoaded(kProbeModule)) << c.what;
    EXPECT_EQ(words(c.ready), ready) << c.what;
    EXPECT_EQ(std::vector<std::string>(ready.rbegin(), ready.rend()), g_unloaded) << c.what;
  }
}

TEST(ModuleWiring, TheWholeFoundationAnswersThroughTheModule) {
  host::CPluginModule module(kProbeModule);
  Probe probe(module);
  EXPECT_EQ("", useFoundation(probe));
}

bool messageWindowClassRegistered() {
  WNDCLASSW windowClass = {};
  // Registered with no instance, the class belongs to the executable.
  return GetClassInfoW(GetModuleHandleW(nullptr), L"vemo.win32.CMessageWindow.WindowClass",
                       &windowClass) != 0;
}

TEST(ModuleWiring, UnloadGivesTheMessageWindowClassBack) {
  const int kSystem = 4;
  {
    host::CPluginModule module(kProbeModule);
    Probe probe(module);
    ASSERT_EQ(std::string("system"), probe.name(kSystem));
    probe.singleton(kSystem);
    EXPECT_TRUE(messageWindowClassRegistered()) << "the facade's window has its class";
  }
  ASSERT_FALSE(isLoaded(kProbeModule));
  EXPECT_FALSE(messageWindowClassRegistered())
      << "the class would send a later load's windows to the unloaded window procedure";
}

// A host thread that made a file system keeps pumping its messages; the host releases
// the file system on another thread, and the module unloads while that thread still
// runs.
TEST(ModuleWiring, AFileSystemReleasedOnAnotherThreadLeavesNoWindowToKeepTheClassAtUnload) {
  std::mutex mutex;
  std::condition_variable changed;
  void* fileSystem = nullptr;
  DWORD ownerId = 0;
  bool stopPumping = false;
  bool pumpingStopped = false;
  bool end = false;
  int windowsLeft = -1;
  auto module = std::make_unique<host::CPluginModule>(kProbeModule);
  Probe probe(*module);
  ASSERT_TRUE(probe.makeFileSystemWithWindow && probe.releaseFileSystem);
  std::thread owner([&] {
    void* made = probe.makeFileSystemWithWindow();
    std::unique_lock<std::mutex> lock(mutex);
    fileSystem = made;
    ownerId = GetCurrentThreadId();
    changed.notify_all();
    while (!stopPumping) {
      lock.unlock();
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      lock.lock();
    }
    pumpingStopped = true;
    changed.notify_all();
    changed.wait(lock, [&] { return end; });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return fileSystem != nullptr; });
  }
  EXPECT_EQ(1, testsupport::messageWindowsOfThread(ownerId));
  probe.releaseFileSystem(fileSystem);
  const DWORD start = GetTickCount();
  while (testsupport::messageWindowsOfThread(ownerId) > 0 && GetTickCount() - start < 5000)
    Sleep(10);
  windowsLeft = testsupport::messageWindowsOfThread(ownerId);
  {
    std::unique_lock<std::mutex> lock(mutex);
    stopPumping = true;
    changed.wait(lock, [&] { return pumpingStopped; });
  }
  module.reset();  // the owner thread is alive, waiting
  const bool loaded = isLoaded(kProbeModule);
  const bool registered = messageWindowClassRegistered();
  {
    std::lock_guard<std::mutex> lock(mutex);
    end = true;
  }
  changed.notify_all();
  owner.join();
  EXPECT_FALSE(loaded);
  EXPECT_EQ(0, windowsLeft) << "the window is destroyed on its own thread while that thread runs";
  EXPECT_FALSE(registered) << "a window left of the class keeps it registered past the unload";
}

// ---- Load, use, unload ----

int threadsOfThisProcess() {
  vemo::win32::WinHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  return count;
}

// One entry of the system's handle table as NtQuerySystemInformation gives it.
struct SystemHandleEntry {
  ULONG ownerProcessId;
  BYTE objectType;
  BYTE flags;
  USHORT value;
  PVOID object;
  ACCESS_MASK access;
};

// The process's entries of the system's handle table.
int handleTableEntriesOfThisProcess() {
  typedef LONG(WINAPI * Query)(ULONG kind, PVOID buffer, ULONG size, PULONG needed);
  const ULONG kSystemHandleInformation = 16;
  const LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
  Query query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  std::vector<char> buffer(1 << 16);
  LONG status;
  ULONG needed = 0;
  while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                         &needed)) == kLengthMismatch)
    buffer.resize(buffer.size() * 2);
  if (status != 0) return -1;
  const ULONG entries = *reinterpret_cast<const ULONG*>(buffer.data());
  const SystemHandleEntry* entry =
      reinterpret_cast<const SystemHandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
  int count = 0;
  for (ULONG i = 0; i < entries; ++i)
    if (entry[i].ownerProcessId == GetCurrentProcessId()) ++count;
  return count;
}

// GetProcessHandleCount; Wine answers it with 0, so there the handle table counts.
int handlesOfThisProcess() {
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0)
    return static_cast<int>(count);
  return handleTableEntriesOfThisProcess();
}

P<audio::IAudioChunk> silence(host::CStandInHost* standIn, int bytes) {
  P<vemo::IMemoryBlock> block = standIn->memory()->allocate(bytes);
  block->fill(0);
  return vemo::make<audio::CAudioChunk>(0.0, block.get());
}

// The plug-in's road: a short Ogg Opus file written and one chunk of it read back.
std::string writeAndReadOpus(common::IZEBPlugin* plugin, host::CStandInHost* standIn,
                             vemo::IURI* file) {
  common::AudioFormatSettings formatSettings = host::makeFormatSettings(48000, 1, 2);
  P<common::IFormat> format;
  plugin->createFormat(format, file, common::kKindFormat, 0, &formatSettings);
  common::IAudioFormat* writer = vemo::cast<common::IAudioFormat>(format);
  if (!writer) return "no format";
  writer->open();
  writer->writeAudioChunk(silence(standIn, 9600));
  writer->close();
  common::AudioSourceSettings sourceSettings = host::makeSourceSettings(48000, 1, 2);
  P<common::ISource> source;
  plugin->createSource(source, file, common::kKindSource, 0, &sourceSettings);
  common::IAudioSource* reader = vemo::cast<common::IAudioSource>(source);
  if (!reader) return "no source";
  reader->open();
  P<audio::IAudioChunk> chunk;
  reader->getNextAudioChunk(chunk);
  reader->close();
  return chunk ? "" : "no chunk";
}

// One round: load, build a plug-in, write and read through it, use the foundation
// when the module has the probe, unload.
std::string loadUseUnload(const wchar_t* moduleName, host::CStandInHost* standIn,
                          testsupport::TempFolder& folder) {
  std::string failure;
  {
    host::CPluginModule module(moduleName);
    P<common::IZEBPlugin> plugin = module.createPlugin(standIn);
    failure = writeAndReadOpus(plugin.get(), standIn, folder.uri("round.opus").get());
    if (failure.empty() && module.getExport("wiringUseFoundation"))
      failure = useFoundation(Probe(module));
  }
  if (failure.empty() && isLoaded(moduleName)) failure = "still loaded";
  return failure;
}

TEST(ModuleWiring, RoundsOfLoadUseAndUnloadLeakNoBlockHandleOrThread) {
  const int kRounds = 20;
  for (const wchar_t* moduleName : {kPluginModule, kProbeModule}) {
    const std::string what = moduleName == kPluginModule ? "plug-in module" : "probe module";
    P<host::CStandInHost> standIn = vemo::make<host::CStandInHost>();
    testsupport::TempFolder folder;
    // Wine's multimedia library leaves registry keys open each time it is loaded and
    // unloaded; the host keeps it loaded, as its own use of it would.
    vemo::win32::WinModule multimedia(LoadLibraryW(L"winmm.dll"));
    // Wine makes some handles and threads of its own on first use of a service.
    ASSERT_EQ("", loadUseUnload(moduleName, standIn.get(), folder)) << what << ", warm-up";
    const int handlesBefore = handlesOfThisProcess();
    ASSERT_GT(handlesBefore, 0) << what << ": the handles cannot be counted";
    const int threadsBefore = threadsOfThisProcess();
    for (int round = 0; round < kRounds; ++round)
      ASSERT_EQ("", loadUseUnload(moduleName, standIn.get(), folder))
          << what << ", round " << round;
    EXPECT_EQ(handlesBefore, handlesOfThisProcess()) << what;
    EXPECT_EQ(threadsBefore, threadsOfThisProcess()) << what;
    EXPECT_EQ(0, standIn->memory()->getLiveBlocks()) << what;
  }
}

}  // namespace

// The span of a loaded module's image.
struct ImageSpan {
  uintptr_t begin = 0;
  uintptr_t end = 0;
  bool holds(const void* address) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    return at >= begin && at < end;
  }
};

ImageSpan imageSpanOf(const wchar_t* module) {
  const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(module));
  ImageSpan span;
  if (!base) return span;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  span.begin = reinterpret_cast<uintptr_t>(base);
  span.end = span.begin + nt->OptionalHeader.SizeOfImage;
  return span;
}

// A host thread that made a file system and then only waits, pumping nothing: the
// window released elsewhere is still there when the module unloads, so the class cannot
// be given back. What is left of it must not lead into the unloaded module.
TEST(ModuleWiring, AWindowLeftOnAThreadThatPumpsNothingKeepsNoWayIntoTheUnloadedModule) {
  std::mutex mutex;
  std::condition_variable changed;
  void* fileSystem = nullptr;
  bool end = false;
  auto module = std::make_unique<host::CPluginModule>(kProbeModule);
  Probe probe(*module);
  ASSERT_TRUE(probe.makeFileSystemWithWindow && probe.releaseFileSystem);
  const ImageSpan image = imageSpanOf(kProbeModule);
  ASSERT_NE(0u, image.begin);
  std::thread owner([&] {
    void* made = probe.makeFileSystemWithWindow();
    std::unique_lock<std::mutex> lock(mutex);
    fileSystem = made;
    changed.notify_all();
    changed.wait(lock, [&] { return end; });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return fileSystem != nullptr; });
  }
  probe.releaseFileSystem(fileSystem);
  module.reset();
  const bool loaded = isLoaded(kProbeModule);
  WNDCLASSW windowClass = {};
  const bool registered =
      GetClassInfoW(GetModuleHandleW(nullptr), testsupport::kMessageWindowClass, &windowClass);
  {
    std::lock_guard<std::mutex> lock(mutex);
    end = true;
  }
  changed.notify_all();
  owner.join();
  // The thread's end took its window; the class left over goes now.
  UnregisterClassW(testsupport::kMessageWindowClass, GetModuleHandleW(nullptr));
  EXPECT_FALSE(loaded);
  if (registered) {
    EXPECT_FALSE(image.holds(reinterpret_cast<const void*>(windowClass.lpfnWndProc)))
        << "a window made of the class later would run code of the unloaded module";
  }
}

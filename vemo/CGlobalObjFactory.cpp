#include "vemo/CGlobalObjFactory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "vemo/CError.h"
#include "vemo/String.h"
#include "vemo/SystemFunctions.h"

namespace vemo {

namespace {

const uint32_t kAliveMark1 = 0x4C495645;  // "LIVE"
const uint32_t kAliveMark2 = 0x7A65626F;
const uint32_t kDestroyedMark1 = 0x44454144;  // "DEAD"
const uint32_t kDestroyedMark2 = 0x6465736B;

// How long a caller waits for another thread that is still making the registry.
const int kMaxWaitMilliseconds = 10000;

bool g_createdFlag = false;
bool g_creationFailed = false;

struct GlobalObjFactoryHolder {
  P<CGlobalObjFactory> factory;
  volatile uint32_t alive[2];
  volatile uint32_t destroyed[2];

  GlobalObjFactoryHolder() : alive{0, 0}, destroyed{0, 0} { init(); }

  void init() {
    factory = nullptr;
    MutexLock lock(getGlobalMutex());
    if (g_createdFlag) return;
    g_createdFlag = true;
    alive[0] = alive[1] = 0;
    try {
      factory = make<CGlobalObjFactory>();
    } catch (...) {
      g_creationFailed = true;
      throw;
    }
    alive[0] = kAliveMark1;
    alive[1] = kAliveMark2;
  }

  ~GlobalObjFactoryHolder() {
    alive[0] = alive[1] = 0;
    destroyed[0] = kDestroyedMark1;
    destroyed[1] = kDestroyedMark2;
    factory = nullptr;
  }

  bool isAlive() const { return alive[0] == kAliveMark1 && alive[1] == kAliveMark2; }
  bool isDestroyed() const {
    return destroyed[0] == kDestroyedMark1 && destroyed[1] == kDestroyedMark2;
  }
};

GlobalObjFactoryHolder& holder() {
  static GlobalObjFactoryHolder instance;
  return instance;
}

// Used during teardown: a raw pointer stays readable after the static was destroyed.
GlobalObjFactoryHolder* g_holderAfterInit = nullptr;

thread_local bool t_raisingRegistryError = false;

// The entries made outside the registry: the string classes need a few for the texts of
// one error. Plain data, so that it is still there after every destructor has run.
struct LateEntry {
  const void* key;
  void* box;
};
const int kMostLateEntries = 32;
LateEntry g_lateEntries[kMostLateEntries];
int g_lateEntryCount = 0;
std::atomic_flag g_lateEntriesLock = ATOMIC_FLAG_INIT;

class LateEntriesLock {
 public:
  LateEntriesLock() {
    while (g_lateEntriesLock.test_and_set(std::memory_order_acquire)) yieldProcessor();
  }
  ~LateEntriesLock() { g_lateEntriesLock.clear(std::memory_order_release); }
  LateEntriesLock(const LateEntriesLock&) = delete;
  LateEntriesLock& operator=(const LateEntriesLock&) = delete;
};

void* findLateEntryLocked(const void* key) {
  for (int i = 0; i < g_lateEntryCount; ++i) {
    if (g_lateEntries[i].key == key) return g_lateEntries[i].box;
  }
  return nullptr;
}

// Raises the registry's error. While its texts are made, the entries they need are made
// outside the registry (lateRegistryEntry), so that making them does not raise again.
[[noreturn]] void throwRegistryError(const char* description) {
  struct RaisingMark {
    bool outer = !t_raisingRegistryError;
    RaisingMark() { t_raisingRegistryError = true; }
    ~RaisingMark() {
      if (outer) t_raisingRegistryError = false;
    }
  } mark;
  throw CError(String(description), String(null));
}

}  // namespace

bool isRaisingRegistryError() { return t_raisingRegistryError; }

void* findLateEntry(const void* key) {
  LateEntriesLock lock;
  return findLateEntryLocked(key);
}

void* keepLateEntry(const void* key, void* box) {
  LateEntriesLock lock;
  if (void* found = findLateEntryLocked(key)) return found;
  // The string classes have far fewer accessors than the table has room for.
  if (g_lateEntryCount == kMostLateEntries) std::abort();
  g_lateEntries[g_lateEntryCount++] = LateEntry{key, box};
  return box;
}

CGlobalObjFactory::CGlobalObjFactory() {
  m_mutexFactory = createMutexFactory();
  m_creationMutex = m_mutexFactory->createMutex();
  m_lookupMutex = m_mutexFactory->createMutex();
}

CGlobalObjFactory::~CGlobalObjFactory() {
  destroyAll();
  m_creationMutex = nullptr;
  m_mutexFactory = nullptr;
  m_lookupMutex = nullptr;
}

CGlobalObjFactory::IPtrHolder* CGlobalObjFactory::find(const void* key) const {
  auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : it->second;
}

void CGlobalObjFactory::insert(const void* key, IPtrHolder* holder) {
  m_creationList.push_back(holder);
  m_entries[key] = holder;
}

void CGlobalObjFactory::destroyAll() {
  while (!m_creationList.empty()) {
    IPtrHolder* last = m_creationList.back();
    last->destroy();
    m_creationList.pop_back();
  }
  m_entries.clear();
}

bool isGlobalObjFactoryDestroyed() { return g_holderAfterInit && g_holderAfterInit->isDestroyed(); }

P<CGlobalObjFactory>& getGlobalObjFactory() {
  if (isGlobalObjFactoryDestroyed())
    throwRegistryError("The singleton registry was used after its teardown had begun.");
  GlobalObjFactoryHolder& instance = holder();
  g_holderAfterInit = &instance;
  for (int waited = 0; !instance.isAlive(); ++waited) {
    if (g_creationFailed || instance.isDestroyed() || waited >= kMaxWaitMilliseconds)
      throwRegistryError("The singleton registry is not available.");
    yieldProcessor();
  }
  return instance.factory;
}

}  // namespace vemo

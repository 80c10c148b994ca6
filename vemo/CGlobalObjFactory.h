#pragma once
#include <atomic>
#include <deque>
#include <map>

#include "vemo/CObject.h"
#include "vemo/IMutex.h"
#include "vemo/IMutexFactory.h"
#include "vemo/Mutex.h"
#include "vemo/P.h"

namespace vemo {

// The process-wide registry of lazily created singletons. Each singleton is keyed by
// the address of its accessor's tag byte, made by the accessor's creator on first use
// and destroyed, last created first, when the module unloads.
class CGlobalObjFactory : public CObject {
 public:
  class IPtrHolder {
   public:
    virtual ~IPtrHolder() {}
    virtual void destroy() = 0;
    virtual void* get() = 0;
  };

  template <class T>
  class CPtrHolderImpl : public IPtrHolder {
   public:
    CPtrHolderImpl() : m_box(new P<T>()) {}
    ~CPtrHolderImpl() override { delete m_box; }
    void destroy() override { delete this; }
    void* get() override { return m_box; }
    P<T>* box() { return m_box; }

   private:
    P<T>* m_box;
  };

  CGlobalObjFactory();
  ~CGlobalObjFactory() override;

  template <class T>
  P<T>* getOrCreate(const void* key, P<T>* (*creator)(P<T>*));

  void destroyAll();

 private:
  IPtrHolder* find(const void* key) const;
  void insert(const void* key, IPtrHolder* holder);

  std::map<const void*, IPtrHolder*> m_entries;
  std::deque<IPtrHolder*> m_creationList;
  P<IMutexFactory> m_mutexFactory;
  P<IMutex> m_creationMutex;
  P<IMutex> m_lookupMutex;
};

template <class T>
P<T>* CGlobalObjFactory::getOrCreate(const void* key, P<T>* (*creator)(P<T>*)) {
  {
    MutexLock lookup(m_lookupMutex);
    if (IPtrHolder* holder = find(key)) return static_cast<P<T>*>(holder->get());
  }
  MutexLock creation(m_creationMutex);
  if (!find(key)) {
    P<T> created;
    creator(&created);
    CPtrHolderImpl<T>* holder = new CPtrHolderImpl<T>();
    *holder->box() = created;
    try {
      MutexLock lookup(m_lookupMutex);
      insert(key, holder);
    } catch (...) {
      holder->destroy();
      throw;
    }
  }
  MutexLock lookup(m_lookupMutex);
  return static_cast<P<T>*>(find(key)->get());
}

// The registry; made on the first call. Raises CError when called during or after the
// module's teardown, or when making the registry failed, instead of waiting for ever.
P<CGlobalObjFactory>& getGlobalObjFactory();

// True once the registry's teardown has begun (for code that runs during unload).
bool isGlobalObjFactoryDestroyed();

// True while this thread makes the error the registry raises when it is gone or cannot
// be made. The texts of that error need the string classes' encodings and shared
// strings, whose look-ups would land in the registry again, without end.
bool isRaisingRegistryError();

// The place of an entry made outside the registry, under the key, or null; and the place
// kept for a new one (the one kept first wins, the other is handed back as it was).
void* findLateEntry(const void* key);
void* keepLateEntry(const void* key, void* box);

// The entry under the cache's address for the registry's own error, made by creator
// outside the registry once per key and never destroyed: nothing is left to destroy it.
// Only a program that uses the library after its teardown makes one.
template <class T>
P<T>& lateRegistryEntry(std::atomic<P<T>*>& cache, P<T>* (*creator)(P<T>*)) {
  if (void* found = findLateEntry(&cache)) return *static_cast<P<T>*>(found);
  P<T>* made = new P<T>();
  creator(made);
  void* kept = keepLateEntry(&cache, made);
  if (kept != made) delete made;
  return *static_cast<P<T>*>(kept);
}

// The registry's entry under the cache's address, made by creator on first use. The
// cache keeps the entry's place, which stays put until the registry's teardown, so that
// later calls skip the locked look-up; from the teardown on they take the registry's
// own road, which raises.
template <class T>
P<T>& cachedRegistryEntry(std::atomic<P<T>*>& cache, P<T>* (*creator)(P<T>*)) {
  P<T>* box = cache.load(std::memory_order_acquire);
  if (!box || isGlobalObjFactoryDestroyed()) {
    if (isRaisingRegistryError()) return lateRegistryEntry(cache, creator);
    box = getGlobalObjFactory()->getOrCreate<T>(&cache, creator);
    cache.store(box, std::memory_order_release);
  }
  return *box;
}

// The body of a singleton's accessor: the object its creator made on first use. Each
// pair of interface and creator has a key of its own. An accessor defined apart from
// its creator calls the creator by name, so a test module can count its calls.
template <class T, P<T>* (*Creator)(P<T>*)>
P<T>& singletonOf() {
  static std::atomic<P<T>*> cache{nullptr};
  return cachedRegistryEntry<T>(cache, Creator);
}

}  // namespace vemo

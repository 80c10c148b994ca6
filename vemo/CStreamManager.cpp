/*
 * Opens streams by asking registered factories in turn until one delivers. Each try method only
 * names the matching interface method and leaves the walk over the list to firstOf; the throwing
 * open calls come from the base class and end up in the same try methods. Registration, removal
 * and the walk share one list and one mutex, so a slow open in one thread holds up the others.
 */
#include "vemo/CStreamManager.h"

#include "vemo/IMutexFactory.h"
#include "vemo/Mutex.h"

namespace vemo {

// The list grows ten entries at a time.
CStreamManager::CStreamManager() : m_factories(10) { createMutex(m_mutex); }

// The factories are released while the mutex still exists. No lock is taken, so no other thread
// may be using the manager by now.
CStreamManager::~CStreamManager() {
  m_factories.clear();
  m_mutex.reset();
}

// Calls through a pointer to a virtual method, so each factory's own override runs. Params and
// Args are deduced separately, because the arguments need only convert to the parameter types.
// They are held by value and passed afresh to each factory.
template <class T, class... Params, class... Args>
P<T> CStreamManager::firstOf(P<T> (IStreamFactory::*open)(Params...), Args... args) {
  MutexLock lock(m_mutex);
  P<T> stream;
  TSimpleArray<P<IStreamFactory>>& factories = m_factories.array();
  // Read once: a factory registered from inside an open call, which the re-entrant mutex permits,
  // is not asked in this pass.
  const int count = factories.getCount();
  for (int i = 0; i < count && !stream; ++i) {
    stream = (factories[i].get()->*open)(args...);
  }
  // Null when the list is empty or every factory declined; the inherited open forms turn that into
  // CFileNotFoundError.
  return stream;
}

P<IInStream> CStreamManager::tryOpenInStream(IURI* uri, int shareMode) {
  return firstOf(&IStreamFactory::tryOpenInStream, uri, shareMode);
}

P<IResetableInStream> CStreamManager::tryOpenResetableInStream(IURI* uri, int shareMode) {
  return firstOf(&IStreamFactory::tryOpenResetableInStream, uri, shareMode);
}

P<ISeekableInStream> CStreamManager::tryOpenSeekableInStream(IURI* uri, int shareMode) {
  return firstOf(&IStreamFactory::tryOpenSeekableInStream, uri, shareMode);
}

P<IOutStream> CStreamManager::tryOpenOutStream(IURI* uri, int shareMode, int creationMode,
                                               bool deleteOnClose) {
  return firstOf(&IStreamFactory::tryOpenOutStream, uri, shareMode, creationMode, deleteOnClose);
}

P<IResetableOutStream> CStreamManager::tryOpenResetableOutStream(IURI* uri, int shareMode,
                                                                 int creationMode,
                                                                 bool deleteOnClose) {
  return firstOf(&IStreamFactory::tryOpenResetableOutStream, uri, shareMode, creationMode,
                 deleteOnClose);
}

P<ISeekableOutStream> CStreamManager::tryOpenSeekableOutStream(IURI* uri, int shareMode,
                                                               int creationMode,
                                                               bool deleteOnClose) {
  return firstOf(&IStreamFactory::tryOpenSeekableOutStream, uri, shareMode, creationMode,
                 deleteOnClose);
}

P<IIOStream> CStreamManager::tryOpenIOStream(IURI* uri, int shareMode, int creationMode,
                                             bool deleteOnClose) {
  return firstOf(&IStreamFactory::tryOpenIOStream, uri, shareMode, creationMode, deleteOnClose);
}

P<IResetableIOStream> CStreamManager::tryOpenResetableIOStream(IURI* uri, int shareMode,
                                                               int creationMode,
                                                               bool deleteOnClose) {
  return firstOf(&IStreamFactory::tryOpenResetableIOStream, uri, shareMode, creationMode,
                 deleteOnClose);
}

P<ISeekableIOStream> CStreamManager::tryOpenSeekableIOStream(IURI* uri, int shareMode,
                                                             int creationMode, bool deleteOnClose) {
  return firstOf(&IStreamFactory::tryOpenSeekableIOStream, uri, shareMode, creationMode,
                 deleteOnClose);
}
void CStreamManager::registerFactory(IStreamFactory* factory) {
  P<IStreamFactory> held(factory);
  MutexLock lock(m_mutex);
  // No test for duplicates: a factory registered twice is entered twice and needs two removals.
  m_factories.array().add(held);
}

// Identity of the object, not equality; only the first entry goes.
void CStreamManager::unregisterFactory(IStreamFactory* factory) {
  // Declared before the lock and so destroyed after it: if the list held the last other reference,
  // the factory is not destroyed while the mutex is held.
  P<IStreamFactory> held(factory);
  MutexLock lock(m_mutex);
  m_factories.remove(factory);
}

}  // namespace vemo

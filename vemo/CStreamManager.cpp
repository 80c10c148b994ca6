#include "vemo/CStreamManager.h"

#include <algorithm>

#include "vemo/IMutexFactory.h"
#include "vemo/Mutex.h"

namespace vemo {

namespace {
const size_t kGrowthStep = 10;
}

CStreamManager::CStreamManager() { createMutex(m_mutex); }

CStreamManager::~CStreamManager() {
  m_factories.clear();
  m_mutex.reset();
}

template <class T, class... Params, class... Args>
P<T> CStreamManager::firstOf(P<T> (IStreamFactory::*open)(Params...), Args... args) {
  MutexLock lock(m_mutex);
  P<T> stream;
  const size_t count = m_factories.size();
  for (size_t i = 0; i < count && !stream; ++i) {
    stream = (m_factories[i].get()->*open)(args...);
  }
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
  if (m_factories.capacity() < m_factories.size() + 1) {
    m_factories.reserve(std::max(m_factories.capacity() + kGrowthStep, m_factories.size() + 1));
  }
  m_factories.push_back(held);
}

void CStreamManager::unregisterFactory(IStreamFactory* factory) {
  P<IStreamFactory> held(factory);
  MutexLock lock(m_mutex);
  auto entry = std::find_if(m_factories.begin(), m_factories.end(),
                            [&](const P<IStreamFactory>& f) { return f.get() == factory; });
  if (entry != m_factories.end()) m_factories.erase(entry);
}

}  // namespace vemo

#pragma once
#include "vemo/CStreamFactory.h"
#include "vemo/IMutex.h"
#include "vemo/IStreamManager.h"
#include "vemo/P.h"
#include "vemo/TCleaningSimpleArray.h"

namespace vemo {

// The stream manager: an ordered list of factories asked one after the other, under
// one re-entrant mutex held across each whole factory call. Only the factories' try
// forms are called; an exception of a factory passes through unchanged.
class CStreamManager : public CStreamFactory, public virtual IStreamManager {
 public:
  CStreamManager();
  ~CStreamManager() override;
  CStreamManager(const CStreamManager&) = delete;
  CStreamManager& operator=(const CStreamManager&) = delete;

  P<IInStream> tryOpenInStream(IURI* uri, int shareMode) override;
  P<IResetableInStream> tryOpenResetableInStream(IURI* uri, int shareMode) override;
  P<ISeekableInStream> tryOpenSeekableInStream(IURI* uri, int shareMode) override;
  P<IOutStream> tryOpenOutStream(IURI* uri, int shareMode, int creationMode,
                                 bool deleteOnClose) override;
  P<IResetableOutStream> tryOpenResetableOutStream(IURI* uri, int shareMode, int creationMode,
                                                   bool deleteOnClose) override;
  P<ISeekableOutStream> tryOpenSeekableOutStream(IURI* uri, int shareMode, int creationMode,
                                                 bool deleteOnClose) override;
  P<IIOStream> tryOpenIOStream(IURI* uri, int shareMode, int creationMode,
                               bool deleteOnClose) override;
  P<IResetableIOStream> tryOpenResetableIOStream(IURI* uri, int shareMode, int creationMode,
                                                 bool deleteOnClose) override;
  P<ISeekableIOStream> tryOpenSeekableIOStream(IURI* uri, int shareMode, int creationMode,
                                               bool deleteOnClose) override;

  void registerFactory(IStreamFactory* factory) override;
  void unregisterFactory(IStreamFactory* factory) override;

 private:
  // The first non-null stream the factories deliver for the operation, in list order.
  template <class T, class... Params, class... Args>
  P<T> firstOf(P<T> (IStreamFactory::*open)(Params...), Args... args);

  P<IMutex> m_mutex;
  TCleaningSimpleArray<P<IStreamFactory>> m_factories;
};

}  // namespace vemo

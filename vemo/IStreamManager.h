#pragma once
#include "vemo/IStreamFactory.h"

namespace vemo {

// The process-wide opener of streams: asks its registered factories in registration
// order and hands out the first stream one of them delivers.
class IStreamManager : public virtual IStreamFactory {
 public:
  // Appends the factory (not null) to the end of the list; it may stand there twice.
  virtual void registerFactory(IStreamFactory* factory) = 0;
  // Removes the first entry that is this very object; no effect when there is none.
  virtual void unregisterFactory(IStreamFactory* factory) = 0;
};

// The stream manager singleton, made on first use with the disk stream factory
// registered.
P<IStreamManager>& getStreamManager();
P<IStreamManager>* createStreamManager(P<IStreamManager>* out);

// The stream manager's throwing opens.
P<IInStream> openInStream(IURI* uri, int shareMode);
P<IOutStream> openOutStream(IURI* uri, int shareMode, int creationMode, bool deleteOnClose);
P<ISeekableInStream> openSeekableInStream(IURI* uri, int shareMode);
P<ISeekableOutStream> openSeekableOutStream(IURI* uri, int shareMode, int creationMode,
                                            bool deleteOnClose);

}  // namespace vemo

/*
 * Gives callers plain functions for the manager's throwing opens. Each one fetches the singleton
 * again and passes its arguments on unchanged, so errors reach the caller as the manager raises
 * them.
 */
#include "vemo/IStreamManager.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<IStreamManager>& getStreamManager() {
  // Constant-initialized, so it is null before any code runs and needs no guard; being atomic,
  // threads may read and fill it concurrently.
  static std::atomic<P<IStreamManager>*> cache{nullptr};
  return cachedRegistryEntry<IStreamManager>(cache, &createStreamManager);
}

P<IInStream> openInStream(IURI* uri, int shareMode) {
  return getStreamManager()->openInStream(uri, shareMode);
}

P<IOutStream> openOutStream(IURI* uri, int shareMode, int creationMode, bool deleteOnClose) {
  return getStreamManager()->openOutStream(uri, shareMode, creationMode, deleteOnClose);
}

P<ISeekableInStream> openSeekableInStream(IURI* uri, int shareMode) {
  return getStreamManager()->openSeekableInStream(uri, shareMode);
}

P<ISeekableOutStream> openSeekableOutStream(IURI* uri, int shareMode, int creationMode,
                                            bool deleteOnClose) {
  return getStreamManager()->openSeekableOutStream(uri, shareMode, creationMode, deleteOnClose);
}

}  // namespace vemo

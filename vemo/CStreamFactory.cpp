/*
 * Builds the throwing open calls of a stream factory on top of its non-throwing ones. Each call
 * passes its arguments unchanged to the matching virtual try form and hands the result, together
 * with the URI, to orNotFound, which returns a non-null stream as it is and otherwise goes to
 * throwNotFound. An exception raised inside a try form is not caught here, so it reaches the
 * caller as it was thrown.
 */
#include "vemo/CStreamFactory.h"

#include "vemo/CFileNotFoundError.h"

namespace vemo {

// Defined here and not in the header, so that the orNotFound template needs no definition of
// CFileNotFoundError wherever the header is included. It must not return: orNotFound would
// otherwise go on and hand the null stream to a caller that expects a usable one.
void CStreamFactory::throwNotFound(IURI* uri) { throw CFileNotFoundError(uri); }

P<IInStream> CStreamFactory::openInStream(IURI* uri, int shareMode) {
  return orNotFound(tryOpenInStream(uri, shareMode), uri);
}

P<IResetableInStream> CStreamFactory::openResetableInStream(IURI* uri, int shareMode) {
  return orNotFound(tryOpenResetableInStream(uri, shareMode), uri);
}

P<ISeekableInStream> CStreamFactory::openSeekableInStream(IURI* uri, int shareMode) {
  return orNotFound(tryOpenSeekableInStream(uri, shareMode), uri);
}

P<IOutStream> CStreamFactory::openOutStream(IURI* uri, int shareMode, int creationMode,
                                            bool deleteOnClose) {
  return orNotFound(tryOpenOutStream(uri, shareMode, creationMode, deleteOnClose), uri);
}

P<IResetableOutStream> CStreamFactory::openResetableOutStream(IURI* uri, int shareMode,
                                                              int creationMode,
                                                              bool deleteOnClose) {
  return orNotFound(tryOpenResetableOutStream(uri, shareMode, creationMode, deleteOnClose), uri);
}

P<ISeekableOutStream> CStreamFactory::openSeekableOutStream(IURI* uri, int shareMode,
                                                            int creationMode, bool deleteOnClose) {
  return orNotFound(tryOpenSeekableOutStream(uri, shareMode, creationMode, deleteOnClose), uri);
}

P<IIOStream> CStreamFactory::openIOStream(IURI* uri, int shareMode, int creationMode,
                                          bool deleteOnClose) {
  return orNotFound(tryOpenIOStream(uri, shareMode, creationMode, deleteOnClose), uri);
}

P<IResetableIOStream> CStreamFactory::openResetableIOStream(IURI* uri, int shareMode,
                                                            int creationMode, bool deleteOnClose) {
  return orNotFound(tryOpenResetableIOStream(uri, shareMode, creationMode, deleteOnClose), uri);
}

P<ISeekableIOStream> CStreamFactory::openSeekableIOStream(IURI* uri, int shareMode,
                                                          int creationMode, bool deleteOnClose) {
  return orNotFound(tryOpenSeekableIOStream(uri, shareMode, creationMode, deleteOnClose), uri);
}
}  // namespace vemo

#pragma once
#include "vemo/CObject.h"
#include "vemo/IStreamFactory.h"

namespace vemo {

// The part every stream factory shares: each throwing open is the factory's own try
// form (called through the interface, so a derived class is honoured) followed by one
// test, a null result raising CFileNotFoundError for the URI.
class CStreamFactory : public CObject, public virtual IStreamFactory {
 public:
  P<IInStream> openInStream(IURI* uri, int shareMode) override;
  P<IResetableInStream> openResetableInStream(IURI* uri, int shareMode) override;
  P<ISeekableInStream> openSeekableInStream(IURI* uri, int shareMode) override;
  P<IOutStream> openOutStream(IURI* uri, int shareMode, int creationMode,
                              bool deleteOnClose) override;
  P<IResetableOutStream> openResetableOutStream(IURI* uri, int shareMode, int creationMode,
                                                bool deleteOnClose) override;
  P<ISeekableOutStream> openSeekableOutStream(IURI* uri, int shareMode, int creationMode,
                                              bool deleteOnClose) override;
  P<IIOStream> openIOStream(IURI* uri, int shareMode, int creationMode,
                            bool deleteOnClose) override;
  P<IResetableIOStream> openResetableIOStream(IURI* uri, int shareMode, int creationMode,
                                              bool deleteOnClose) override;
  P<ISeekableIOStream> openSeekableIOStream(IURI* uri, int shareMode, int creationMode,
                                            bool deleteOnClose) override;

 protected:
  template <class T>
  static P<T> orNotFound(P<T> stream, IURI* uri) {
    if (!stream) throwNotFound(uri);
    return stream;
  }
  [[noreturn]] static void throwNotFound(IURI* uri);
};

}  // namespace vemo

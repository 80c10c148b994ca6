/*
 * Declares the disk side of stream opening: input, output and combined streams, each in a plain,
 * resettable and seekable form, all filtered by one private URI test. The class adds no fields, so
 * its calls share no state of its own.
 */
#pragma once
#include "vemo/CStreamFactory.h"
#include "vemo/IURI.h"

namespace vemo {
namespace win32 {

// Opens disk streams for "file" URIs (any case) and URIs without a scheme; other URIs
// are not handled. Errors of opening the file propagate.
class CDiskStreamFactory : public CStreamFactory {
 public:
  // Input opens only a file that exists already, so there is no creation mode or deleteOnClose to
  // pass.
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

 private:
  // Static, as it needs nothing but the URI; false makes the caller return null before a file is
  // touched.
  static bool handles(const IURI* uri);
};

}  // namespace win32
}  // namespace vemo

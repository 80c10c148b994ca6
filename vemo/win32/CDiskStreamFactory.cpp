/*
 * Turns open requests for disk URIs into stream objects and sets up a stream manager that knows
 * this service. Each tryOpen method first asks handles and returns null for a URI it does not
 * accept, so null means "not mine", while a failed open leaves as an exception from the stream's
 * constructor. The plain, resettable and seekable variants of one direction build the same class
 * and differ only in the interface they return.
 */
#include "vemo/win32/CDiskStreamFactory.h"

#include "vemo/CStreamManager.h"
#include "vemo/IPathes.h"
#include "vemo/win32/CDiskIOStream.h"
#include "vemo/win32/CDiskInStream.h"
#include "vemo/win32/CDiskOutStream.h"

namespace vemo {
namespace win32 {

// The one test behind all nine tryOpen methods: a change here alters every kind of stream at once.
bool CDiskStreamFactory::handles(const IURI* uri) { return isFileOrSchemelessURI(uri); }

P<IInStream> CDiskStreamFactory::tryOpenInStream(IURI* uri, int shareMode) {
  if (!handles(uri)) return nullptr;
  // Constructing the stream opens the file, so a missing file raises an error here and does not
  // give null.
  return make<CDiskInStream>(uri, shareMode);
}

P<IResetableInStream> CDiskStreamFactory::tryOpenResetableInStream(IURI* uri, int shareMode) {
  if (!handles(uri)) return nullptr;
  return make<CDiskInStream>(uri, shareMode);
}

P<ISeekableInStream> CDiskStreamFactory::tryOpenSeekableInStream(IURI* uri, int shareMode) {
  if (!handles(uri)) return nullptr;
  return make<CDiskInStream>(uri, shareMode);
}

P<IOutStream> CDiskStreamFactory::tryOpenOutStream(IURI* uri, int shareMode, int creationMode,
                                                   bool deleteOnClose) {
  if (!handles(uri)) return nullptr;
  // deleteOnClose goes down to the stream, whose close then makes the file disappear.
  return make<CDiskOutStream>(uri, shareMode, creationMode, deleteOnClose);
}

P<IResetableOutStream> CDiskStreamFactory::tryOpenResetableOutStream(IURI* uri, int shareMode,
                                                                     int creationMode,
                                                                     bool deleteOnClose) {
  if (!handles(uri)) return nullptr;
  return make<CDiskOutStream>(uri, shareMode, creationMode, deleteOnClose);
}

P<ISeekableOutStream> CDiskStreamFactory::tryOpenSeekableOutStream(IURI* uri, int shareMode,
                                                                   int creationMode,
                                                                   bool deleteOnClose) {
  if (!handles(uri)) return nullptr;
  return make<CDiskOutStream>(uri, shareMode, creationMode, deleteOnClose);
}

P<IIOStream> CDiskStreamFactory::tryOpenIOStream(IURI* uri, int shareMode, int creationMode,
                                                 bool deleteOnClose) {
  if (!handles(uri)) return nullptr;
  // Both access bits are set: 1 | 2 = 3. CDiskIOStream is returned directly, without the wrapper
  // that limits the in and out streams to one direction.
  return make<CDiskIOStream>(uri, shareMode, creationMode,
                             CDiskIOStream::kRead | CDiskIOStream::kWrite, deleteOnClose);
}

P<IResetableIOStream> CDiskStreamFactory::tryOpenResetableIOStream(IURI* uri, int shareMode,
                                                                   int creationMode,
                                                                   bool deleteOnClose) {
  if (!handles(uri)) return nullptr;
  return make<CDiskIOStream>(uri, shareMode, creationMode,
                             CDiskIOStream::kRead | CDiskIOStream::kWrite, deleteOnClose);
}

P<ISeekableIOStream> CDiskStreamFactory::tryOpenSeekableIOStream(IURI* uri, int shareMode,
                                                                 int creationMode,
                                                                 bool deleteOnClose) {
  if (!handles(uri)) return nullptr;
  return make<CDiskIOStream>(uri, shareMode, creationMode,
                             CDiskIOStream::kRead | CDiskIOStream::kWrite, deleteOnClose);
}
}  // namespace win32

// The stream manager of the module, with the disk stream factory as its first factory.
P<IStreamManager>* createStreamManager(P<IStreamManager>* out) {
  P<CStreamManager> manager = make<CStreamManager>();
  // Registered before *out is assigned, so the caller's pointer never shows a manager without the
  // disk factory, and stays unchanged if either object cannot be made.
  manager->registerFactory(make<win32::CDiskStreamFactory>());
  *out = manager;
  // Gives back the caller's own pointer; out must not be null, as it is written without a test.
  return out;
}

}  // namespace vemo

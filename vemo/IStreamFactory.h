#pragma once
#include "vemo/IBase.h"
#include "vemo/IIOStream.h"
#include "vemo/IInStream.h"
#include "vemo/IOutStream.h"
#include "vemo/IResetableIOStream.h"
#include "vemo/IResetableInStream.h"
#include "vemo/IResetableOutStream.h"
#include "vemo/ISeekableIOStream.h"
#include "vemo/ISeekableInStream.h"
#include "vemo/ISeekableOutStream.h"
#include "vemo/IURI.h"
#include "vemo/P.h"

namespace vemo {

// Opens streams for URIs. The try forms return null for a URI this factory does not
// handle and throw when it handles the URI but cannot open it; the open forms never
// return null: a URI nobody handles raises CFileNotFoundError. The factory keeps no
// reference to the caller's URI.
class IStreamFactory : public virtual IBase {
 public:
  // shareMode: what other openers may do while the stream is open.
  static constexpr int kShareNone = 0;       // nobody else may open the resource
  static constexpr int kShareRead = 1;       // others may read it
  static constexpr int kShareReadWrite = 2;  // others may read, write (and delete) it
  // creationMode (Out and IO streams only). Any other mode value raises
  // CInvalidArgError from a factory that handles the URI.
  static constexpr int kOpenExisting = 1;  // a missing resource is an error
  static constexpr int kCreateAlways = 2;  // a new, empty resource replaces an existing one
  static constexpr int kOpenAlways = 3;    // opens, creating the resource when it is missing
  static constexpr int kCreateNew = 4;     // a new resource; an existing one is an error

  virtual P<IInStream> tryOpenInStream(IURI* uri, int shareMode) = 0;
  virtual P<IInStream> openInStream(IURI* uri, int shareMode) = 0;
  virtual P<IResetableInStream> tryOpenResetableInStream(IURI* uri, int shareMode) = 0;
  virtual P<IResetableInStream> openResetableInStream(IURI* uri, int shareMode) = 0;
  virtual P<ISeekableInStream> tryOpenSeekableInStream(IURI* uri, int shareMode) = 0;
  virtual P<ISeekableInStream> openSeekableInStream(IURI* uri, int shareMode) = 0;
  virtual P<IOutStream> tryOpenOutStream(IURI* uri, int shareMode, int creationMode,
                                         bool deleteOnClose) = 0;
  virtual P<IOutStream> openOutStream(IURI* uri, int shareMode, int creationMode,
                                      bool deleteOnClose) = 0;
  virtual P<IResetableOutStream> tryOpenResetableOutStream(IURI* uri, int shareMode,
                                                           int creationMode,
                                                           bool deleteOnClose) = 0;
  virtual P<IResetableOutStream> openResetableOutStream(IURI* uri, int shareMode, int creationMode,
                                                        bool deleteOnClose) = 0;
  virtual P<ISeekableOutStream> tryOpenSeekableOutStream(IURI* uri, int shareMode, int creationMode,
                                                         bool deleteOnClose) = 0;
  virtual P<ISeekableOutStream> openSeekableOutStream(IURI* uri, int shareMode, int creationMode,
                                                      bool deleteOnClose) = 0;
  virtual P<IIOStream> tryOpenIOStream(IURI* uri, int shareMode, int creationMode,
                                       bool deleteOnClose) = 0;
  virtual P<IIOStream> openIOStream(IURI* uri, int shareMode, int creationMode,
                                    bool deleteOnClose) = 0;
  virtual P<IResetableIOStream> tryOpenResetableIOStream(IURI* uri, int shareMode, int creationMode,
                                                         bool deleteOnClose) = 0;
  virtual P<IResetableIOStream> openResetableIOStream(IURI* uri, int shareMode, int creationMode,
                                                      bool deleteOnClose) = 0;
  virtual P<ISeekableIOStream> tryOpenSeekableIOStream(IURI* uri, int shareMode, int creationMode,
                                                       bool deleteOnClose) = 0;
  virtual P<ISeekableIOStream> openSeekableIOStream(IURI* uri, int shareMode, int creationMode,
                                                    bool deleteOnClose) = 0;
};

}  // namespace vemo

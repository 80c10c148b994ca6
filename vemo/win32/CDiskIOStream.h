#pragma once
#include <cstdint>
#include <string>

#include "vemo/CObject.h"
#include "vemo/IMutex.h"
#include "vemo/ISeekableIOStream.h"
#include "vemo/ISeekableInStream.h"
#include "vemo/ISeekableOutStream.h"
#include "vemo/ISeekableStream.h"
#include "vemo/IStreamMarker.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// A seekable read-write stream over one Windows file. No buffering of its own: every
// read, write, seek and size query is one call of the Windows file functions, made
// under the stream's own mutex. Position and size are the file's own.
class CDiskIOStream : public CObject,
                      public virtual ISeekableIOStream,
                      public virtual ISeekableInStream,
                      public virtual ISeekableOutStream,
                      public virtual ISeekableStream {
 public:
  // Access bits.
  static constexpr int kRead = 1;
  static constexpr int kWrite = 2;

  // The markers this stream class accepts.
  class IMarker : public virtual IStreamMarker {
   public:
    virtual int64_t getPosition() = 0;
  };
  class CMarker : public CObject, public IMarker {
   public:
    explicit CMarker(int64_t position) : m_position(position) {}
    void reserved() override {}
    int64_t getPosition() override { return m_position; }

   private:
    int64_t m_position;
  };

  // Opens (or creates) the file of a "file" or scheme-less URI. shareMode and
  // creationMode are those of IStreamFactory; access is a set of kRead and kWrite.
  CDiskIOStream(const IURI* uri, int shareMode, int creationMode, int access, bool deleteOnClose);
  ~CDiskIOStream() override;
  CDiskIOStream(const CDiskIOStream&) = delete;
  CDiskIOStream& operator=(const CDiskIOStream&) = delete;

  // IStreamBase
  int64_t getPosition() override;
  int64_t getSize() override;
  bool isClosed() override;
  // With deleteOnClose the file disappears here.
  void close() override;
  P<IURI> getURI() override;
  // IInStream
  void readFully(void* data, int length) override;
  int read(void* data, int length) override;
  int readSome(void* data, int length) override;
  // Moves on by count bytes without a check against the size.
  void skipFully(int count) override;
  int skip(int count) override;
  int skipSome(int count) override;
  bool isEOF() override;
  // IOutStream and IIOStream
  void write(const void* data, int length) override;
  int writeSome(const void* data, int length) override;
  void flush() override;
  // The resettable and seekable interfaces; a position beyond the end is allowed.
  P<IStreamMarker> createMarker() override;
  void reset(IStreamMarker* marker) override;
  void seek(int64_t position) override;
  void seekFromEnd(int64_t offset) override;
  void seekRelative(int64_t offset) override;

 private:
  void throwIfClosed() const;
  // The file pointer moved by the distance from the start, the current place or the end.
  int64_t moveFilePointer(int64_t distance, DWORD method);

  P<IURI> m_uri;
  WinHandle m_handle;
  P<IMutex> m_mutex;
};

// The error of a write that wrote only part of its bytes to the file of the URI.
[[noreturn]] void throwShortWrite(int written, int length, const IURI* uri);

// Refuses the path of the URI when Windows takes it for a device (NUL, CON, COM1, ...):
// a call by that name would read or write the device, or wait for it, and not the file.
// action begins the error's description, as "Error opening the file '%URI%'".
void refuseDeviceName(const std::wstring& path, const char* action, const IURI* uri);
// The same for a path whose whole form (fullPathOf) is known.
void refuseDeviceName(const std::wstring& path, const std::wstring& fullPath, const char* action,
                      const IURI* uri);
// Refuses, as refuseDeviceName does, also a path by which Windows reaches another item
// than the one it spells (misreadingOf: "a." read as "a" while a file "a." is there), for
// the calls that read, write or remove what they reach.
void refuseMisreadName(const std::wstring& path, const char* action, const IURI* uri);
void refuseMisreadName(const std::wstring& path, const std::wstring& fullPath, const char* action,
                       const IURI* uri);
// Refuses, as refuseMisreadName does, only a path by which Windows reaches another item;
// a name it takes for a device passes, for the folder removals, which remove no device.
void refuseOtherItemName(const std::wstring& path, const char* action, const IURI* uri);

}  // namespace win32
}  // namespace vemo

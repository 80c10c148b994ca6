/*
 * Gives a Windows file handle the form of a seekable byte stream whose position is the handle's
 * own file pointer. The constructor checks the URI, the modes and the name before it opens the
 * file. Reads, writes and seeks then take the mutex, refuse a closed stream, call Windows and turn
 * a failure into an exception. Skipping, the end test and the markers are built from these locked
 * steps, so they take the lock once for each step and not for the whole.
 */
#include "vemo/win32/CDiskIOStream.h"

#include <windows.h>

#include "vemo/CEndOfStreamError.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CInt.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CStreamClosedError.h"
#include "vemo/CStreamError.h"
#include "vemo/Cast.h"
#include "vemo/IMutexFactory.h"
#include "vemo/IPathes.h"
#include "vemo/Mutex.h"
#include "vemo/SystemFunctions.h"
#include "vemo/WideText.h"
#include "vemo/win32/FullPath.h"
#include "vemo/win32/Win32Error.h"

namespace vemo {
namespace win32 {

namespace {

// The mode says what other openers may do while this handle is open: nothing, read, or read and
// write.
DWORD shareFlags(int shareMode) {
  switch (shareMode) {
    case 0:
      return 0;
    case 1:
      return FILE_SHARE_READ;
    case 2:
      // Delete sharing exists from Windows 2000 on.
      return FILE_SHARE_READ | FILE_SHARE_WRITE |
             (isOSVersionAtLeast(5, 0, -1, -1) ? FILE_SHARE_DELETE : 0);
    default:
      throw CInvalidArgError();
  }
}

// Mode 2 empties an existing file, 3 keeps its content, 4 fails if the file exists and 1 fails if
// it does not.
DWORD disposition(int creationMode) {
  switch (creationMode) {
    case 1:
      return OPEN_EXISTING;
    case 2:
      return CREATE_ALWAYS;
    case 3:
      return OPEN_ALWAYS;
    case 4:
      return CREATE_NEW;
    default:
      throw CInvalidArgError();
  }
}

DWORD accessFlags(int access) {
  return ((access & CDiskIOStream::kRead) ? GENERIC_READ : 0) |
         ((access & CDiskIOStream::kWrite) ? GENERIC_WRITE : 0);
}

// Only a missing file and a refused access have error types of their own here; others, such as a
// sharing violation, are raised from the Windows code.
[[noreturn]] void throwOpenError(DWORD code, const IURI* uri) {
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) throw CFileNotFoundError(uri);
  if (code == ERROR_ACCESS_DENIED) throw CFileAccessDeniedError(uri);
  throwWin32Error(code);
}

const char kOpenAction[] = "Error opening the file '%URI%'";

// An empty device name means that the path names no device, and the call returns quietly.
void refuseDevice(const std::wstring& device, const char* action, const IURI* uri) {
  if (device.empty()) return;
  throw CFileAccessDeniedError(
      String(action) + ": Windows takes the name for its device " + fromWideText(device) + ".",
      uri);
}

// The device is tested first, so a name with both faults is reported as a device.
void refuseMisreading(const Misreading& reading, const char* action, const IURI* uri) {
  refuseDevice(reading.device, action, uri);
  if (reading.otherItem.empty()) return;
  throw CFileAccessDeniedError(String(action) + ": Windows reads the name as '" +
                                   fromWideText(reading.otherItem) + "', another item.",
                               uri);
}

}  // namespace

void refuseMisreadName(const std::wstring& path, const char* action, const IURI* uri) {
  refuseMisreading(misreadingOf(path), action, uri);
}

void refuseMisreadName(const std::wstring& path, const std::wstring& fullPath, const char* action,
                       const IURI* uri) {
  refuseMisreading(misreadingOf(path, fullPath), action, uri);
}

// Passes on only the other-item half of the result, with an empty device, so a device name is let
// through here.
void refuseOtherItemName(const std::wstring& path, const char* action, const IURI* uri) {
  refuseMisreading({std::wstring(), misreadingOf(path).otherItem}, action, uri);
}

void refuseDeviceName(const std::wstring& path, const char* action, const IURI* uri) {
  refuseDevice(deviceNamedBy(path), action, uri);
}

void refuseDeviceName(const std::wstring& path, const std::wstring& fullPath, const char* action,
                      const IURI* uri) {
  refuseDevice(deviceNamedBy(path, fullPath), action, uri);
}

void throwShortWrite(int written, int length, const IURI* uri) {
  throw CStreamError(String("Error writing to '%URI%': only ") + CInt::toString(written) + " of " +
                         CInt::toString(length) + " bytes were written.",
                     uri);
}

CDiskIOStream::CDiskIOStream(const IURI* uri, int shareMode, int creationMode, int access,
                             bool deleteOnClose)
    : m_uri(uri->clone()) {
  if (!isFileOrSchemelessURI(uri) || !uri->hasPath()) {
    throw CFileNotFoundError(uri);
  }
  // Both conversions can throw, so they come before CreateFileW, which may already have created or
  // emptied a file.
  DWORD share = shareFlags(shareMode);
  DWORD create = disposition(creationMode);
  String path = String::toWCharZ(uriToWindowsPath(uri, true));
  // Must come before the opening, or the file that Windows takes the name for would be opened or
  // overwritten.
  refuseMisreadName(static_cast<const wchar_t*>(path.getData()), kOpenAction, uri);
  // With the delete flag Windows removes the file once its last handle is closed, so close() or
  // the destructor can trigger it.
  DWORD attributes = FILE_ATTRIBUTE_NORMAL | (deleteOnClose ? FILE_FLAG_DELETE_ON_CLOSE : 0);
  m_handle.reset(CreateFileW(static_cast<const wchar_t*>(path.getData()), accessFlags(access),
                             share, nullptr, create, attributes, nullptr));
  if (!m_handle.isValid()) throwOpenError(GetLastError(), uri);
  createMutex(m_mutex);
}

CDiskIOStream::~CDiskIOStream() {
  m_handle.reset();
  m_uri.reset();
  m_mutex.reset();
}

void CDiskIOStream::throwIfClosed() const {
  if (!m_handle.isValid()) throw CStreamClosedError();
}

// Splits the distance into two 32-bit halves and joins the new position from two such halves:
// 4294967298 goes in as high 1 and low 2. The caller holds the mutex and has checked that the
// stream is open.
int64_t CDiskIOStream::moveFilePointer(int64_t distance, DWORD method) {
  LONG high = static_cast<LONG>(distance >> 32);
  // The failure value 0xFFFFFFFF is also a valid low half, as at position 4294967295. Only the
  // last error tells them apart, so an old one must be cleared first.
  SetLastError(0);
  DWORD low =
      SetFilePointer(m_handle.get(), static_cast<LONG>(distance & 0xFFFFFFFF), &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0) throwWin32Error(GetLastError());
  // The low half is unsigned and widens without a sign: high 1 and low 0x80000000 give 6442450944.
  return (static_cast<int64_t>(high) << 32) | low;
}

int64_t CDiskIOStream::getPosition() {
  MutexLock lock(m_mutex);
  throwIfClosed();
  return moveFilePointer(0, FILE_CURRENT);
}

int64_t CDiskIOStream::getSize() {
  MutexLock lock(m_mutex);
  throwIfClosed();
  DWORD high = 0;
  // Cleared for the same reason as in moveFilePointer: a file of 4294967295 bytes has the failure
  // value as its low half.
  SetLastError(0);
  DWORD low = GetFileSize(m_handle.get(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != 0) throwWin32Error(GetLastError());
  return (static_cast<int64_t>(high) << 32) | low;
}

bool CDiskIOStream::isClosed() { return !m_handle.isValid(); }

void CDiskIOStream::close() {
  // Makes a close wait until a read or write in progress has released the handle.
  MutexLock lock(m_mutex);
  m_handle.reset();
}

P<IURI> CDiskIOStream::getURI() { return m_uri; }

// Makes a single read. When it comes up short, the bytes it got are already in the buffer and the
// position has moved past them.
void CDiskIOStream::readFully(void* data, int length) {
  if (read(data, length) != length) throw CEndOfStreamError();
}

// At the end of the file Windows reports success with no bytes, so the result is 0 and not an
// error.
int CDiskIOStream::read(void* data, int length) {
  MutexLock lock(m_mutex);
  throwIfClosed();
  DWORD n = 0;
  if (!ReadFile(m_handle.get(), data, length, &n, nullptr)) throwWin32Error(GetLastError());
  return static_cast<int>(n);
}

int CDiskIOStream::readSome(void* data, int length) { return read(data, length); }

void CDiskIOStream::skipFully(int count) { seekRelative(count); }

// Clipped at the end; from a position beyond the end nothing is skipped.
int CDiskIOStream::skip(int count) {
  // With size 100 and position 90, a count of 20 becomes 10; from position 120 it becomes 0.
  int64_t size = getSize();
  int64_t position = getPosition();
  int64_t n = count;
  if (position + n > size) n = size > position ? size - position : 0;
  seekRelative(n);
  return static_cast<int>(n);
}

int CDiskIOStream::skipSome(int count) { return skip(count); }

// The position can lie beyond the end after a seek, so equality would not be enough.
bool CDiskIOStream::isEOF() { return getPosition() >= getSize(); }

void CDiskIOStream::write(const void* data, int length) {
  MutexLock lock(m_mutex);
  throwIfClosed();
  DWORD written = 0;
  if (!WriteFile(m_handle.get(), data, length, &written, nullptr)) throwWin32Error(GetLastError());
  // A short write would lose data silently.
  if (static_cast<int>(written) != length) throwShortWrite(written, length, m_uri);
}

// write() either takes all the bytes or throws, so the full length is the only possible result.
int CDiskIOStream::writeSome(const void* data, int length) {
  write(data, length);
  return length;
}

// Windows wants write access for this call, so on a stream opened only for reading it throws.
void CDiskIOStream::flush() {
  MutexLock lock(m_mutex);
  throwIfClosed();
  if (!FlushFileBuffers(m_handle.get())) throwWin32Error(GetLastError());
}

// The marker holds just the position, not the content or the stream.
P<IStreamMarker> CDiskIOStream::createMarker() { return make<CMarker>(getPosition()); }

// A marker that is not an IMarker makes the cast throw before the position changes.
void CDiskIOStream::reset(IStreamMarker* marker) {
  seek(castOrThrow<IMarker>(marker)->getPosition());
}

void CDiskIOStream::seek(int64_t position) {
  MutexLock lock(m_mutex);
  throwIfClosed();
  moveFilePointer(position, FILE_BEGIN);
}

// The offset is added to the size: -10 in a file of 100 bytes leads to position 90.
void CDiskIOStream::seekFromEnd(int64_t offset) {
  MutexLock lock(m_mutex);
  throwIfClosed();
  moveFilePointer(offset, FILE_END);
}

// Windows lets the pointer go beyond the end, but a target before the start is an error and
// throws.
void CDiskIOStream::seekRelative(int64_t offset) {
  MutexLock lock(m_mutex);
  throwIfClosed();
  moveFilePointer(offset, FILE_CURRENT);
}

}  // namespace win32
}  // namespace vemo

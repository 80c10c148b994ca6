/*
 * Presents a Windows find record as a file object. The getters translate fields of m_record. The
 * setters write to the disk first and then store the written value in the record, so later reads
 * agree with the file. They get the path from getURI, asked through IFileObject, while
 * writeAttributes and writeCreationTime do the disk work without touching the record.
 */
#include "vemo/win32/CFindRecordFileObject.h"

#include <string>

#include "vemo/CInvalidArgError.h"
#include "vemo/ISystem.h"
#include "vemo/WideText.h"
#include "vemo/win32/CDiskIOStream.h"
#include "vemo/win32/CShellFolder.h"
#include "vemo/win32/FileTimeConversions.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

namespace {

// The argument of the error for a creation time no file can hold.
const char kTimeNoFileHolds[] = "time (no date a file can hold)";
const char kAttributesAction[] = "Error changing the attributes of '%URI%'";
const char kCreationTimeAction[] = "Error changing the creation time of '%URI%'";

}  // namespace

// Clears the record. Until it is filled, the object reads as a file with an empty name and size 0,
// because the directory bit is not set.
CFindRecordFileObject::CFindRecordFileObject() : m_record() {}

int CFindRecordFileObject::getKind() {
  return (m_record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kKindFolder : kKindFile;
}

bool CFindRecordFileObject::isFile() { return getKind() == kKindFile; }

bool CFindRecordFileObject::isFolder() { return getKind() == kKindFolder; }

// Asks through the IFileObject interface, so a derived class that overrides isFolder decides this
// answer as well.
bool CFindRecordFileObject::isContainer() { return static_cast<IFileObject*>(this)->isFolder(); }

bool CFindRecordFileObject::isFileSystemAncestor() {
  return static_cast<IFileObject*>(this)->isFolder();
}

String CFindRecordFileObject::getName() { return String::fromWChar(m_record.cFileName); }

uint64_t CFindRecordFileObject::getSize() {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967301.
  return (static_cast<uint64_t>(m_record.nFileSizeHigh) << 32) | m_record.nFileSizeLow;
}

int64_t CFindRecordFileObject::getLastAccessTime() {
  return fileTimeToMicroseconds(&m_record.ftLastAccessTime);
}

int64_t CFindRecordFileObject::getLastWriteTime() {
  return fileTimeToMicroseconds(&m_record.ftLastWriteTime);
}

int64_t CFindRecordFileObject::getCreationTime() {
  return fileTimeToMicroseconds(&m_record.ftCreationTime);
}

void CFindRecordFileObject::setCreationTime(int64_t time) {
  const P<IURI> uri = static_cast<IFileObject*>(this)->getURI();
  // The record is assigned after the write has succeeded; if the write raises, the old time stays.
  m_record.ftCreationTime =
      writeCreationTime(getSystem()->uriToPath(uri.get(), false), uri.get(), time);
}

int CFindRecordFileObject::getAttributes() { return attributeFlags(m_record.dwFileAttributes); }

void CFindRecordFileObject::setAttributes(int attributes) {
  const P<IURI> uri = static_cast<IFileObject*>(this)->getURI();
  m_record.dwFileAttributes =
      writeAttributes(getSystem()->uriToPath(uri.get(), false), uri.get(), attributes);
}

P<IURI> CFindRecordFileObject::getIconURI(bool open) {
  return m_icons.get(open, [this](bool openIcon) {
    P<IURI> uri = static_cast<IFileObject*>(this)->getURI();
    return shellIconURIForFileURI(uri.get(), openIcon);
  });
}

bool CFindRecordFileObject::supportsInterface(const std::type_info&, IBase**,
                                              CastCandidate**) const {
  return true;
}

DWORD CFindRecordFileObject::writeAttributes(const String& path, const IURI* uri, int flags) {
  const std::wstring file = toWideText(path);
  refuseMisreadName(file, kAttributesAction, uri);
  // The present word is read first so that bits other than hidden and read-only survive. Setting
  // just hidden on 0x21 (archive and read-only) gives 0x22: hidden is added, read-only removed,
  // archive kept.
  DWORD word = GetFileAttributesW(file.c_str());
  if (word == INVALID_FILE_ATTRIBUTES) throwWin32Error(GetLastError());
  word =
      (flags & kAttributeHidden) ? (word | FILE_ATTRIBUTE_HIDDEN) : (word & ~FILE_ATTRIBUTE_HIDDEN);
  word = (flags & kAttributeReadOnly) ? (word | FILE_ATTRIBUTE_READONLY)
                                      : (word & ~FILE_ATTRIBUTE_READONLY);
  if (!SetFileAttributesW(file.c_str(), word)) throwWin32Error(GetLastError());
  // This is the word handed to Windows, not one read back from the file.
  return word;
}

FILETIME CFindRecordFileObject::writeCreationTime(const String& path, const IURI* uri,
                                                  int64_t time) {
  // A time no file can hold would otherwise reach the file as some other date.
  FILETIME creation;
  if (!microsecondsToFileTime(time, &creation)) {
    throw CInvalidArgError(String(kTimeNoFileHolds), String("IFileObject::setCreationTime"));
  }
  const std::wstring file = toWideText(path);
  refuseMisreadName(file, kCreationTimeAction, uri);
  // Folders open only with backup semantics; files are not affected by the flag.
  WinHandle handle(CreateFileW(
      file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) throwWin32Error(GetLastError());
  // The two null arguments leave the last access and last write times as they are.
  if (!SetFileTime(handle.get(), &creation, nullptr, nullptr)) throwWin32Error(GetLastError());
  return creation;
}

// Reduces the Windows word to the two flags that writeAttributes can set: 0x23 gives both, while
// 0x20 (archive alone) gives 0.
int CFindRecordFileObject::attributeFlags(DWORD word) {
  return ((word & FILE_ATTRIBUTE_HIDDEN) ? kAttributeHidden : 0) |
         ((word & FILE_ATTRIBUTE_READONLY) ? kAttributeReadOnly : 0);
}

}  // namespace win32
}  // namespace vemo

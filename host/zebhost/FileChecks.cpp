#include "host/zebhost/FileChecks.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/ShownNames.h"
#include "vemo/win32/WinHandle.h"

namespace zeb2 {
namespace zebhost {

namespace {

const struct {
  DWORD code;
  const char* text;
} kOpenFailures[] = {
    {ERROR_FILE_NOT_FOUND, "no such file"},
    {ERROR_PATH_NOT_FOUND, "no such folder"},
    {ERROR_INVALID_NAME, "no such file"},
    {ERROR_ACCESS_DENIED, "permission denied"},
    {ERROR_SHARING_VIOLATION, "the file is in use by another program"},
    {ERROR_LOCK_VIOLATION, "the file is in use by another program"},
    {ERROR_WRITE_PROTECT, "the medium is write-protected"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_HANDLE_DISK_FULL, "the disk is full"},
    {ERROR_FILENAME_EXCED_RANGE, "the name is too long"},
    {ERROR_BUFFER_OVERFLOW, "the name is too long"},
};

const DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

bool isFolder(DWORD attributes) {
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

vemo::win32::WinHandle openForIdentity(const std::wstring& path) {
  // Backup semantics open folders too; no access right is needed to read the identity.
  return vemo::win32::WinHandle(
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::wstring folderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  // "Z:\x" lives in "Z:\", not in "Z:".
  if (slash == 0 || (slash == 2 && path[1] == L':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

}  // namespace

std::string openFailureText(uint32_t code) {
  for (const auto& failure : kOpenFailures) {
    if (failure.code == code) return failure.text;
  }
  return "Windows error " + std::to_string(code);
}

FileHandle openInputFile(const std::wstring& path) {
  if (isFolder(GetFileAttributesW(path.c_str()))) {
    throw CZebHostError(shownName(path) + " is a folder, not a file");
  }
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw CZebHostError("cannot read " + shownName(path) + ": " + openFailureText(GetLastError()));
  }
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    throw CZebHostError("cannot read " + shownName(path));
  }
  FileHandle file(_fdopen(descriptor, "rb"));
  if (!file) {
    _close(descriptor);
    throw CZebHostError("cannot read " + shownName(path));
  }
  std::setvbuf(file.get(), nullptr, _IOFBF, kFileBufferBytes);
  return file;
}

void checkInputFile(const std::wstring& path) { openInputFile(path); }

bool isSameFile(const std::wstring& first, const std::wstring& second) {
  vemo::win32::WinHandle a = openForIdentity(first);
  vemo::win32::WinHandle b = openForIdentity(second);
  BY_HANDLE_FILE_INFORMATION one;
  BY_HANDLE_FILE_INFORMATION other;
  if (!a || !b || !GetFileInformationByHandle(a.get(), &one) ||
      !GetFileInformationByHandle(b.get(), &other)) {
    return false;
  }
  return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

bool hasNoRoomFor(uint64_t bytes, const std::wstring& path) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(folderOf(path).c_str(), &available, nullptr, nullptr)) return false;
  return available.QuadPart < bytes;
}

void checkOutputPath(const std::wstring& output, const std::vector<std::wstring>& inputs) {
  const std::string name = shownName(output);
  for (const std::wstring& input : inputs) {
    if (isSameFile(output, input)) {
      throw CZebHostError(name + " is the input file " + shownName(input) +
                          "; give the output another name");
    }
  }
  if (!isFolder(GetFileAttributesW(folderOf(output).c_str()))) {
    throw CZebHostError("cannot write " + name + ": its folder does not exist");
  }
  DWORD attributes = GetFileAttributesW(output.c_str());
  if (isFolder(attributes)) throw CZebHostError("cannot write " + name + ": it is a folder");
  if (attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_READONLY)) {
    throw CZebHostError("cannot replace " + name + ": the file is read-only");
  }
}

}  // namespace zebhost
}  // namespace zeb2

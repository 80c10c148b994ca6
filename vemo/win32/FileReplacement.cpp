#include "vemo/FileReplacement.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CObject.h"
#include "vemo/CStreamClosedError.h"
#include "vemo/CURI.h"
#include "vemo/IPathes.h"
#include "vemo/WideText.h"
#include "vemo/win32/AsideRename.h"
#include "vemo/win32/CDiskIOStream.h"
#include "vemo/win32/FullPath.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {

namespace {

const char kCreateFailed[] = "Error creating a replacement file: %ERRORDESC%";
const char kReplaceFailed[] = "Error replacing the file: %ERRORDESC%";
const char kReadOnlyTarget[] = "Error replacing the file '%URI%': the file is read-only.";
const char kFolderTarget[] = "Error replacing the file '%URI%': a folder has its name.";
const char kReplaceAction[] = "Error replacing the file '%URI%'";
// What a file's new content keeps of its attributes; the others (compression,
// encryption, sparse data) belong to how the old content was kept. New content is
// marked for the archive as every new file is.
const DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                              FILE_ATTRIBUTE_TEMPORARY;
// How long a rename waits in all for another program to close the target, and the
// longest pause between two tries.
const DWORD kHeldTargetWaitMs = 2000;
const DWORD kLongestPauseMs = 50;
// A replacement file is written, and renamed through its own handle. Once renamed it
// is the target, which a reader may open before the handle is closed.
const DWORD kReplacementAccess = GENERIC_WRITE | DELETE;
const DWORD kReplacementSharing = FILE_SHARE_READ;

std::wstring widePathOf(IURI* uri) { return toWideText(uriToWindowsPath(uri, false)); }

// The process id in a replacement file's name, "NAME.<pid>-<n>.tmp" for the target's
// file name; false for any other name.
bool replacementProcessOf(const std::wstring& name, const std::wstring& targetName, DWORD& pid) {
  const std::wstring suffix = L".tmp";
  if (name.size() <= targetName.size() + 1 + suffix.size() ||
      _wcsnicmp(name.c_str(), targetName.c_str(), targetName.size()) != 0 ||
      name[targetName.size()] != L'.' ||
      _wcsicmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) != 0) {
    return false;
  }
  const std::wstring middle =
      name.substr(targetName.size() + 1, name.size() - targetName.size() - 1 - suffix.size());
  const size_t dash = middle.find(L'-');
  if (dash == 0 || dash == std::wstring::npos || dash + 1 == middle.size()) return false;
  for (size_t i = 0; i < middle.size(); ++i) {
    if (i != dash && (middle[i] < L'0' || middle[i] > L'9')) return false;
  }
  if (dash > 10) return false;
  const unsigned long long value = std::wcstoull(middle.substr(0, dash).c_str(), nullptr, 10);
  if (value > 0xFFFFFFFFull) return false;
  pid = static_cast<DWORD>(value);
  return true;
}

// The file name at the end of a path.
std::wstring nameOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// The replacement file's path: the target's path with the suffix, or, shortened, with
// the suffix in place of the end of the target's name, so that it is no longer than the
// target's own name (and no longer in UTF-8 either), for a name too long to grow. A pair
// of surrogates is never cut in two.
std::wstring replacementPathOf(const std::wstring& targetPath, const std::wstring& suffix,
                               bool shortened) {
  if (!shortened) return targetPath + suffix;
  size_t kept = targetPath.size() - suffix.size();
  if (IS_HIGH_SURROGATE(targetPath[kept - 1])) --kept;
  return targetPath.substr(0, kept) + suffix;
}

// A replacement file of a target named relative to the current folder is named by its
// whole path, so that it is still found, and removed on failure, should the current
// folder change before the rewrite ends. Its name ends in ".tmp", which making the path
// whole keeps as it is.
std::wstring wholeReplacementPath(std::wstring path) {
  return win32::dependsOnCurrentFolder(path) ? win32::fullPathOf(path) : std::move(path);
}

// Whether a process of the id still runs; one the system will not show counts as running.
bool processRuns(DWORD pid) {
  if (pid == GetCurrentProcessId()) return true;
  win32::WinHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
  return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// The replacement file of a target: its path, and the suffix when it simply follows the
// target's path (empty for a shortened name).
struct Replacement {
  std::wstring path;
  std::wstring suffix;
};

// The decimal digits of the number, written after the text.
void appendDecimal(std::wstring& text, unsigned long number) {
  wchar_t digits[10];
  size_t count = 0;
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + number % 10);
    number /= 10;
  } while (number);
  while (count) text += digits[--count];
}

// The suffix of a replacement file's name, ".<pid>-<n>.tmp". The process's part is made
// once, and the count is written by hand: every commit makes one.
std::wstring replacementSuffix() {
  static const std::wstring processPart = [] {
    std::wstring part = L".";
    appendDecimal(part, GetCurrentProcessId());
    return part + L"-";
  }();
  static LONG counter = 0;
  std::wstring suffix = processPart;
  appendDecimal(suffix, static_cast<unsigned long>(InterlockedIncrement(&counter)));
  return suffix += L".tmp";
}

// A new file beside the target, "NAME.<pid>-<n>.tmp" (or, for a name too long to grow,
// with that suffix in place of the name's end), open for writing and shared with readers only.
win32::WinHandle createReplacement(const std::wstring& targetPath, DWORD attributes, IURI* target,
                                   Replacement& replacement) {
  bool shortened = false;
  for (;;) {
    std::wstring suffix = replacementSuffix();
    replacement.path = wholeReplacementPath(replacementPathOf(targetPath, suffix, shortened));
    win32::WinHandle file(CreateFileW(replacement.path.c_str(), kReplacementAccess,
                                      kReplacementSharing, nullptr, CREATE_NEW, attributes,
                                      nullptr));
    if (file) {
      replacement.suffix = shortened ? std::wstring() : std::move(suffix);
      return file;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    // The target's name may be too long to take the suffix.
    if (!shortened && nameOf(targetPath).size() > suffix.size()) {
      shortened = true;
      continue;
    }
    throwWin32Error(error, String(kCreateFailed), target);
  }
}

// The URI of the replacement file: the target's sibling, whose name is the target's
// with the suffix, made without a path conversion where the target's form allows; made
// from the path without a target.
P<IURI> replacementURI(IURI* target, const Replacement& replacement) {
  const String path = fromWideText(replacement.path);
  if (!target || replacement.suffix.empty()) return windowsPathToURI(path);
  const P<IURI> sibling =
      CURI::SiblingMaker(CURI(*target))
          .make(target->getFileName() + fromWideText(replacement.suffix), false);
  return sibling ? sibling : windowsPathToURI(path);
}

// The replacement file as the writer's stream. Only the one rewrite writes to it, so
// the writes need no lock; the file holds just what was written, which gives its
// position and size; its URI is made when someone asks for it, from the target's. The
// stream reads the caller's URI object only while the rewrite runs, since the caller
// may change it or let it go afterwards: a writer that keeps the stream finds in it a
// copy of that URI after a rewrite that succeeded, and none after one that failed.
class CReplacementStream : public CObject, public virtual IOutStream {
 public:
  CReplacementStream(win32::WinHandle file, IURI* target, Replacement&& replacement)
      : m_file(std::move(file)), m_target(target), m_replacement(std::move(replacement)) {}

  int64_t getPosition() override { return m_written; }
  int64_t getSize() override { return m_written; }
  bool isClosed() override { return !m_file; }
  void close() override { m_file.reset(); }
  P<IURI> getURI() override {
    if (!m_uri) m_uri = replacementURI(m_target, m_replacement);
    return m_uri;
  }
  void write(const void* data, int length) override {
    throwIfClosed();
    DWORD written = 0;
    if (!WriteFile(m_file.get(), data, length, &written, nullptr)) {
      throwWin32Error(GetLastError());
    }
    m_written += written;
    // A short write would lose data silently.
    if (static_cast<int>(written) != length) win32::throwShortWrite(written, length, getURI());
  }
  int writeSome(const void* data, int length) override {
    write(data, length);
    return length;
  }
  void flush() override {
    throwIfClosed();
    if (!FlushFileBuffers(m_file.get())) throwWin32Error(GetLastError());
  }
  // Renames the file over the target, and closes the stream.
  void takePlaceOf(const std::wstring& targetPath, const std::wstring& fullTargetPath,
                   IURI* target);
  // Called once the writer is done: a stream that the writer still holds takes a copy
  // of the target's URI, or none where its own URI is made already. One only the rewrite
  // holds is spared the copy.
  void keepPastWriting() {
    if (m_uri) {
      m_target.reset();
    } else if (getRefCount() > 1) {
      m_target = m_target->clone();
    }
  }
  // Called when the rewrite fails: the stream names the replacement file by its path
  // from now on, which takes nothing that could fail.
  void letGoOfTarget() noexcept { m_target.reset(); }
  const std::wstring& path() const { return m_replacement.path; }

 private:
  void throwIfClosed() const {
    if (!m_file) throw CStreamClosedError();
  }

  win32::WinHandle m_file;
  P<IURI> m_target;
  Replacement m_replacement;
  int64_t m_written = 0;
  P<IURI> m_uri;
};

// The attributes of the target, INVALID_FILE_ATTRIBUTES when it is not there. A read-only
// target is refused: Windows would not let it be replaced, and Wine would. So is a folder
// of the target's name, which no file replaces, before a rename would wait for it in vain.
DWORD replaceableAttributes(const std::wstring& targetPath, IURI* target) {
  const DWORD attributes = GetFileAttributesW(targetPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return attributes;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    throw CFileAccessDeniedError(String(kFolderTarget), target);
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    throw CFileAccessDeniedError(String(kReadOnlyTarget), target);
  }
  return attributes;
}

// The attributes of the target that its new content keeps, for a new file of them.
DWORD attributesToKeep(const std::wstring& targetPath, IURI* target) {
  const DWORD attributes = replaceableAttributes(targetPath, target);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FILE_ATTRIBUTE_NORMAL;
  const DWORD kept = attributes & kKeptAttributes;
  return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

// Whether a failed rename may go through once another program lets go of the target.
bool isHeldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

// What a rename through a handle hands the system: the target's name, and that an
// existing target is replaced. Empty when the target has no such name.
std::vector<char> renameRequestFor(const std::wstring& fullTargetPath) {
  const win32::NtPathParts name = win32::ntPathPartsOf(fullTargetPath);
  if (!name.prefix) return std::vector<char>();
  const size_t prefixBytes = std::wcslen(name.prefix) * sizeof(wchar_t);
  const size_t restBytes = (fullTargetPath.size() - name.replaced) * sizeof(wchar_t);
  const size_t nameBytes = prefixBytes + restBytes;
  std::vector<char> request(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
  FILE_RENAME_INFO* const info = reinterpret_cast<FILE_RENAME_INFO*>(request.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  char* const text = reinterpret_cast<char*>(info->FileName);
  std::memcpy(text, name.prefix, prefixBytes);
  std::memcpy(text + prefixBytes, fullTargetPath.data() + name.replaced, restBytes);
  return request;
}

// One try at the rename: through the open replacement file, which spares the system a
// second open of it by name, or by the names once the handle's road is not taken.
DWORD tryRename(HANDLE file, const std::vector<char>& request, const std::wstring& replacement,
                const std::wstring& target) {
  const BOOL renamed =
      file ? SetFileInformationByHandle(file, FileRenameInfo, const_cast<char*>(request.data()),
                                        static_cast<DWORD>(request.size()))
           : MoveFileExW(replacement.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  return renamed ? ERROR_SUCCESS : GetLastError();
}

// Renames the replacement, open as file, over the target. While another program has the
// target open (a reader of the same store) Windows refuses the rename: it is tried
// again, with growing pauses, for a bounded time before the error is raised. A file
// system that refuses a rename through a handle for any other reason gets one by name;
// the handle is closed for it. fullTarget is target made whole (fullPathOf).
void renameOver(win32::WinHandle& file, const std::wstring& replacement, const std::wstring& target,
                const std::wstring& fullTarget, IURI* targetUri) {
  const std::vector<char> request = renameRequestFor(fullTarget);
  if (request.empty()) file.reset();
  DWORD waited = 0;
  for (DWORD pause = 1;; pause = pause * 2 < kLongestPauseMs ? pause * 2 : kLongestPauseMs) {
    const DWORD error = tryRename(file.get(), request, replacement, target);
    if (error == ERROR_SUCCESS) return;
    if (file && !isHeldByAnother(error)) {
      file.reset();
      continue;
    }
    if (!isHeldByAnother(error) || waited >= kHeldTargetWaitMs) {
      throwWin32Error(error, String(kReplaceFailed), targetUri);
    }
    Sleep(pause);
    waited += pause;
  }
}

void CReplacementStream::takePlaceOf(const std::wstring& targetPath,
                                     const std::wstring& fullTargetPath, IURI* target) {
  throwIfClosed();
  renameOver(m_file, m_replacement.path, targetPath, fullTargetPath, target);
  m_file.reset();
}

}  // namespace

P<IURI> createReplacementFile(IURI* target) {
  const std::wstring targetPath = widePathOf(target);
  win32::refuseMisreadName(targetPath, kReplaceAction, target);
  Replacement replacement;
  createReplacement(targetPath, FILE_ATTRIBUTE_NORMAL, target, replacement);
  return windowsPathToURI(fromWideText(replacement.path));
}

void replaceFileWith(IURI* target, IURI* replacement) {
  const std::wstring targetPath = widePathOf(target);
  const std::wstring fullTargetPath = win32::fullPathOf(targetPath);
  win32::refuseMisreadName(targetPath, fullTargetPath, kReplaceAction, target);
  replaceableAttributes(targetPath, target);
  const std::wstring replacementPath = widePathOf(replacement);
  win32::WinHandle file(CreateFileW(replacementPath.c_str(), kReplacementAccess,
                                    kReplacementSharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || !FlushFileBuffers(file.get())) {
    throwWin32Error(GetLastError(), String(kReplaceFailed), target);
  }
  renameOver(file, replacementPath, targetPath, fullTargetPath, target);
}

void discardFile(IURI* uri) { DeleteFileW(widePathOf(uri).c_str()); }

void removeStaleReplacementFiles(IURI* target) {
  const std::wstring targetPath = widePathOf(target);
  const size_t separator = targetPath.find_last_of(L"\\/");
  const std::wstring folder =
      separator == std::wstring::npos ? std::wstring() : targetPath.substr(0, separator + 1);
  const std::wstring targetName = targetPath.substr(folder.size());
  WIN32_FIND_DATAW found;
  const std::wstring pattern = targetPath + L".*-*.tmp";
  win32::WinFindHandle search(FindFirstFileW(pattern.c_str(), &found));
  if (!search) return;
  do {
    DWORD pid = 0;
    const std::wstring name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !replacementProcessOf(name, targetName, pid) || processRuns(pid)) {
      continue;
    }
    DeleteFileW((folder + name).c_str());
  } while (FindNextFileW(search.get(), &found));
}

void replaceFileContents(IURI* target, const std::function<void(IOutStream* stream)>& write) {
  replaceFileContents(target, widePathOf(target), write);
}

void replaceFileContents(IURI* target, const std::wstring& targetPath,
                         const std::function<void(IOutStream* stream)>& write) {
  // Made whole once: the device check and the rename's name both come from it.
  const std::wstring fullTargetPath = win32::fullPathOf(targetPath);
  win32::refuseMisreadName(targetPath, fullTargetPath, kReplaceAction, target);
  Replacement replacement;
  win32::WinHandle file =
      createReplacement(targetPath, attributesToKeep(targetPath, target), target, replacement);
  P<CReplacementStream> stream;
  try {
    stream = make<CReplacementStream>(std::move(file), target, std::move(replacement));
    write(stream);
    stream->keepPastWriting();
    stream->flush();
    stream->takePlaceOf(targetPath, fullTargetPath, target);
  } catch (...) {
    // The file is closed first, also where the writer kept the stream, or it could not
    // be deleted.
    file.reset();
    if (stream) {
      stream->close();
      stream->letGoOfTarget();
    }
    DeleteFileW((stream ? stream->path() : replacement.path).c_str());
    throw;
  }
}

P<IURI> moveAside(const IURI* target) {
  if (!target || target->isEmpty()) return nullptr;
  // A target without a disk path has no name to give up: the rename refuses it.
  const String aside = win32::renameAside(uriToWindowsPath(target, false));
  if (aside.isNull()) return nullptr;
  return windowsPathToURI(target->isFolder() ? aside + "\\" : aside);
}

bool moveBack(const IURI* aside, const IURI* target) {
  if (!aside || !target) return false;
  return win32::renameBack(uriToWindowsPath(aside, false), uriToWindowsPath(target, false));
}

}  // namespace vemo

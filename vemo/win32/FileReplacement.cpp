#include "vemo/FileReplacement.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CStringFormat.h"
#include "vemo/CURI.h"
#include "vemo/IPathes.h"
#include "vemo/WideText.h"
#include "vemo/win32/AsideRename.h"
#include "vemo/win32/CDiskIOStream.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {

namespace {

const char kCreateFailed[] = "Error creating a replacement file: %ERRORDESC%";
const char kReplaceFailed[] = "Error replacing the file: %ERRORDESC%";
const char kReadOnlyTarget[] = "Error replacing the file '%URI%': the file is read-only.";
const char kFolderTarget[] = "Error replacing the file '%URI%': a folder has its name.";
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
// What follows the target's name in a replacement file's name: the process id and a
// number of its own.
const char kReplacementSuffix[] = ".%d-%d.tmp";

String widePathOf(IURI* uri) { return String::toWCharZ(uriToWindowsPath(uri, false)); }

const wchar_t* unitsOf(const String& wide) { return static_cast<const wchar_t*>(wide.getData()); }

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

// Whether a process of the id still runs; one the system will not show counts as running.
bool processRuns(DWORD pid) {
  if (pid == GetCurrentProcessId()) return true;
  win32::WinHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
  return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// A new file beside the target, "NAME.<pid>-<n>.tmp" (or, for a name too long to grow,
// with that suffix in place of the name's end), open for writing and shared with nobody.
// Gives the new file's path, and the suffix when it simply follows the target's path
// (empty for a shortened name).
win32::WinHandle createReplacement(const String& targetPath, DWORD attributes, IURI* target,
                                   String& path, String& suffix) {
  static LONG counter = 0;
  const std::wstring wideTarget = toWideText(targetPath);
  bool shortened = false;
  for (;;) {
    const String formatted = CStringFormat(String(kReplacementSuffix))
                                 .doInt(GetCurrentProcessId(), false)
                                 .doInt(InterlockedIncrement(&counter), true)
                                 .getResult();
    const std::wstring wideSuffix = toWideText(formatted);
    path = shortened ? fromWideText(replacementPathOf(wideTarget, wideSuffix, true))
                     : targetPath + formatted;
    suffix = shortened ? String() : formatted;
    const String wide = String::toWCharZ(path);
    win32::WinHandle file(
        CreateFileW(unitsOf(wide), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
    if (file) return file;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    // The target's name may be too long to take the suffix.
    if (!shortened && nameOf(wideTarget).size() > wideSuffix.size()) {
      shortened = true;
      continue;
    }
    throwWin32Error(error, String(kCreateFailed), target);
  }
}

// The URI of the replacement file: the target's sibling, whose name is the target's
// with the suffix, made without a path conversion where the target's form allows.
P<IURI> replacementURI(IURI* target, const String& path, const String& suffix) {
  if (suffix.isEmpty()) return windowsPathToURI(path);
  const P<IURI> sibling =
      CURI::SiblingMaker(CURI(*target)).make(target->getFileName() + suffix, false);
  return sibling ? sibling : windowsPathToURI(path);
}

// The attributes of the target that its new content keeps, for a new file of them. A
// read-only target is refused: Windows would not let it be replaced. So is a folder of
// the target's name, which no file replaces, before a rename would wait for it in vain.
DWORD attributesToKeep(const String& wideTarget, IURI* target) {
  const DWORD attributes = GetFileAttributesW(unitsOf(wideTarget));
  if (attributes == INVALID_FILE_ATTRIBUTES) return FILE_ATTRIBUTE_NORMAL;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    throw CFileAccessDeniedError(String(kFolderTarget), target);
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    throw CFileAccessDeniedError(String(kReadOnlyTarget), target);
  }
  const DWORD kept = attributes & kKeptAttributes;
  return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

// Whether a failed rename may go through once another program lets go of the target.
bool isHeldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

// Renames the replacement over the target. While another program has the target open
// (a reader of the same store) Windows refuses the rename: it is tried again, with
// growing pauses, for a bounded time before the error is raised.
void renameOver(const String& replacement, const String& target, IURI* targetUri) {
  DWORD waited = 0;
  for (DWORD pause = 1;; pause = pause * 2 < kLongestPauseMs ? pause * 2 : kLongestPauseMs) {
    if (MoveFileExW(unitsOf(replacement), unitsOf(target),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return;
    }
    const DWORD error = GetLastError();
    if (!isHeldByAnother(error) || waited >= kHeldTargetWaitMs) {
      throwWin32Error(error, String(kReplaceFailed), targetUri);
    }
    Sleep(pause);
    waited += pause;
  }
}

}  // namespace

P<IURI> createReplacementFile(IURI* target) {
  const String targetPath = uriToWindowsPath(target, false);
  String path, suffix;
  createReplacement(targetPath, FILE_ATTRIBUTE_NORMAL, target, path, suffix);
  return windowsPathToURI(path);
}

void replaceFileWith(IURI* target, IURI* replacement) {
  const String replacementPath = widePathOf(replacement);
  {
    win32::WinHandle file(CreateFileW(unitsOf(replacementPath), GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !FlushFileBuffers(file.get())) {
      throwWin32Error(GetLastError(), String(kReplaceFailed), target);
    }
  }
  renameOver(replacementPath, widePathOf(target), target);
}

void discardFile(IURI* uri) {
  const String path = widePathOf(uri);
  DeleteFileW(unitsOf(path));
}

void removeStaleReplacementFiles(IURI* target) {
  const std::wstring targetPath = toWideText(uriToWindowsPath(target, false));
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
  const String targetPath = uriToWindowsPath(target, false);
  const String wideTarget = String::toWCharZ(targetPath);
  String path, suffix;
  win32::WinHandle file =
      createReplacement(targetPath, attributesToKeep(wideTarget, target), target, path, suffix);
  const String widePath = String::toWCharZ(path);
  try {
    P<IOutStream> stream =
        make<win32::CDiskIOStream>(replacementURI(target, path, suffix), std::move(file));
    write(stream);
    stream->flush();
    stream->close();
    stream = nullptr;
    renameOver(widePath, wideTarget, target);
  } catch (...) {
    DeleteFileW(unitsOf(widePath));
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

/*
 * Checks the paths the commands read and write, so that an unusable one is refused with a readable
 * reason, and tells whether two paths lead to the same file. Opening an input and checking an
 * output both go through checkSpelling, which refuses names that Windows would alter or that Wine
 * would find under another spelling. takeUnixIdentities fills a map that isSameFile prefers to
 * Windows' own file identities, so it has to run before the comparisons that are to use it.
 * Refusals throw CZebHostError, while isSameFile and hasNoRoomFor answer false when they cannot
 * find out.
 */
#include "host/zebhost/FileChecks.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <map>

#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/ShownNames.h"
#include "vemo/win32/FullPath.h"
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
    {ERROR_INVALID_NAME, "the name is not valid here"},
    {ERROR_ACCESS_DENIED, "permission denied"},
    {ERROR_SHARING_VIOLATION, "the file is in use by another program"},
    {ERROR_LOCK_VIOLATION, "the file is in use by another program"},
    {ERROR_WRITE_PROTECT, "the medium is write-protected"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_HANDLE_DISK_FULL, "the disk is full"},
    {ERROR_FILENAME_EXCED_RANGE, "the name is too long"},
    {ERROR_BUFFER_OVERFLOW, "the name is too long"},
    // Wine's word for symbolic links that lead round in a loop.
    {ERROR_CANT_RESOLVE_FILENAME, "symbolic links in its path lead round in a loop"},
};

const DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// The argument's index is appended: ZEBHOST_UNIX_ID_1 belongs to argv[1].
const wchar_t kIdentityVariable[] = L"ZEBHOST_UNIX_ID_";
// Unix device and inode of the arguments, by the argument's path.
std::map<std::wstring, std::wstring> g_unixIdentities;

const wchar_t kNotInNames[] = L"\"*<>?|";
const wchar_t kFirstPrintable = L' ';
// Applied twice in nameFault: to the wide characters and to the bytes of the narrowed name.
const size_t kMaxNameUnits = 255;
const char kNotValidHere[] = "the name is not valid here";

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A path of this form is handed to the file system as it is.
const wchar_t kLongPathPrefix[] = L"\\\\?\\";

// The names between the separators, without a long-path prefix, the drive ("Z:") and
// empty ones.
std::vector<std::wstring> namesOf(std::wstring path) {
  if (path.rfind(kLongPathPrefix, 0) == 0) path.erase(0, std::wcslen(kLongPathPrefix));
  std::vector<std::wstring> names;
  std::wstring name;
  // Runs one step past the end, where the end acts as a separator, so that the last name is stored
  // too.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !isSeparator(path[i])) {
      name += path[i];
      continue;
    }
    // Only a two-character name at the very start counts as a drive: "Z:\a\b" gives "a" and "b",
    // while a later "b:" stays in the list and is refused for its colon by nameFault's callers
    // only if the file system objects.
    bool drive = names.empty() && name.size() == 2 && name[1] == L':' && i == 2;
    if (!name.empty() && !drive) names.push_back(name);
    name.clear();
  }
  return names;
}

// The names Windows looks up: it takes "." and ".." out of a path before.
std::vector<std::wstring> namesLookedUp(const std::wstring& path) {
  std::vector<std::wstring> names;
  for (const std::wstring& name : namesOf(path)) {
    if (name == L"..") {
      // A ".." with nothing left to remove is dropped, as at a drive's root: "a\..\..\b" gives
      // "b".
      if (!names.empty()) names.pop_back();
    } else if (name != L".") {
      names.push_back(name);
    }
  }
  return names;
}

// Why Windows would not take the name as it is; empty when it would.
std::string nameFault(const std::wstring& name) {
  // The name must not be empty, as its last character is read below; namesOf leaves empty names
  // out.
  for (wchar_t c : name) {
    if (c < kFirstPrintable || std::wcschr(kNotInNames, c)) {
      return "Windows names hold no control characters (such as tab or newline) and none of "
             "\" * < > ? |";
    }
  }
  // The second test catches names whose characters take several bytes: 200 characters of two bytes
  // each make 400 bytes and are refused.
  if (name.size() > kMaxNameUnits || narrow(name).size() > kMaxNameUnits) {
    return "a name in it is longer than 255 bytes";
  }
  if (name.back() == L'.' || name.back() == L' ') {
    return "it ends in a dot or a space, which Windows drops from a name";
  }
  return "";
}

std::wstring fullPathOf(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
  // On success the call returns the length without the terminating zero, which is less than the
  // buffer's size; when the buffer is too small it returns the size needed, zero included. A
  // failure returns 0 and leads to an empty path, which findRespelled turns away.
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameW(path.c_str(), length, &full[0], nullptr);
  }
  full.resize(length);
  return full;
}

// The spelling of the path's first entry that Wine found under another one, with the
// path's own; false when every entry it found is spelled as the path spells it.
bool findRespelled(const std::wstring& path, std::wstring& spelled, std::wstring& found,
                   bool& isLast) {
  std::wstring full = fullPathOf(path);
  // Only paths from a drive's root are walked: Wine has no other kind here.
  if (full.size() < 3 || full[1] != L':' || !isSeparator(full[2])) return false;
  std::wstring prefix = full.substr(0, 2);
  std::vector<std::wstring> names = namesOf(full);
  // Walks down from the drive, one name at a time. For "Z:\Music\a.wav" with a folder "music" on
  // disk, the first step gives spelled "Music", found "music" and isLast false.
  for (size_t i = 0; i < names.size(); ++i) {
    prefix += L"\\" + names[i];
    WIN32_FIND_DATAW entry;
    // The search takes * and ? as wildcards, so checkSpelling has to refuse those names before it
    // calls this function.
    HANDLE search = FindFirstFileW(prefix.c_str(), &entry);
    // An entry that does not exist has no other spelling, and nothing below it can exist either.
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    if (names[i] != entry.cFileName) {
      spelled = names[i];
      found = entry.cFileName;
      isLast = i + 1 == names.size();
      return true;
    }
  }
  return false;
}

bool isFolder(DWORD attributes) {
  // The failure value has every bit set, the folder bit among them, so it has to be ruled out
  // first.
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

vemo::win32::WinHandle openForIdentity(const std::wstring& path) {
  // Backup semantics open folders too; no access right is needed to read the identity.
  return vemo::win32::WinHandle(
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Gives "." for a bare name, so that callers always have a folder to ask about.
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

// The names are checked first, then device names such as NUL, then the spelling on disk, which
// needs names without wildcards. Returns quietly when nothing is wrong, including when the file
// does not exist.
void checkSpelling(const std::wstring& path, FileUse use) {
  const std::string action = use == FileUse::Read ? "cannot read " : "cannot write ";
  for (const std::wstring& name : namesLookedUp(path)) {
    std::string fault = nameFault(name);
    if (!fault.empty()) {
      throw CZebHostError(action + shownName(path) + ": " + kNotValidHere + " (" + fault + ")");
    }
  }
  const std::wstring device = vemo::win32::deviceNamedBy(path);
  if (!device.empty()) {
    throw CZebHostError(action + shownName(path) + ": " + kNotValidHere +
                        " (Windows takes it for its device " + narrow(device) + ")");
  }
  std::wstring spelled;
  std::wstring found;
  bool isLast = false;
  if (!findRespelled(path, spelled, found, isLast)) return;
  // Wine folds case where the exact name does not exist: the entry it found is another.
  const std::string taken = std::string("Windows would take the ") + (isLast ? "" : "folder ") +
                            "name " + narrow(spelled) + " for ";
  // For reading, the exact name does not exist, so the text says "no such file" and adds what
  // would have been opened. For writing, the existing entry would have been used in place of a new
  // one.
  if (use == FileUse::Read) {
    throw CZebHostError(action + shownName(path) + ": " + openFailureText(ERROR_FILE_NOT_FOUND) +
                        " (" + taken + narrow(found) + ")");
  }
  throw CZebHostError(action + shownName(path) + ": " + taken + "the existing " + narrow(found));
}

// Ownership moves from the Windows handle to the C descriptor and then to the stream, and each
// failure closes whichever holds the file at that point. Throws in place of returning an empty
// handle.
FileHandle openInputFile(const std::wstring& path) {
  checkSpelling(path, FileUse::Read);
  // Tested on its own because opening a folder this way fails with "access denied", which would
  // read as a matter of permissions.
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
    // Closes the Windows handle too, since the descriptor owns it by now.
    _close(descriptor);
    throw CZebHostError("cannot read " + shownName(path));
  }
  // Has to come before the first read from the stream.
  std::setvbuf(file.get(), nullptr, _IOFBF, kFileBufferBytes);
  return file;
}

// Opens the file for real and closes it at once, as the returned handle is dropped, so the same
// refusals apply as in a later read.
void checkInputFile(const std::wstring& path) { openInputFile(path); }

void takeUnixIdentities(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const wchar_t* identity = _wgetenv((kIdentityVariable + std::to_wstring(i)).c_str());
    // The key is the argument's exact text, so a lookup finds it only under the same spelling.
    // Unset and empty variables are passed over.
    if (identity && *identity) g_unixIdentities[argv[i]] = identity;
  }
}

bool isSameFile(const std::wstring& first, const std::wstring& second) {
  auto firstId = g_unixIdentities.find(first);
  auto secondId = g_unixIdentities.find(second);
  // Both identities are needed; with just one, the comparison falls back to what Windows reports
  // for both files.
  if (firstId != g_unixIdentities.end() && secondId != g_unixIdentities.end()) {
    return firstId->second == secondId->second;
  }
  vemo::win32::WinHandle a = openForIdentity(first);
  vemo::win32::WinHandle b = openForIdentity(second);
  BY_HANDLE_FILE_INFORMATION one;
  BY_HANDLE_FILE_INFORMATION other;
  if (!a || !b || !GetFileInformationByHandle(a.get(), &one) ||
      !GetFileInformationByHandle(b.get(), &other)) {
    // A file that cannot be opened, such as an output that does not exist yet, counts as a
    // different file.
    return false;
  }
  return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

bool hasNoRoomFor(uint64_t bytes, const std::wstring& path) {
  ULARGE_INTEGER available;
  // Asks about the folder because the file itself may not exist yet. When the question fails, the
  // answer is false, so a caller is not stopped by a disk that gives no figure.
  if (!GetDiskFreeSpaceExW(folderOf(path).c_str(), &available, nullptr, nullptr)) return false;
  return available.QuadPart < bytes;
}

void checkOutputPath(const std::wstring& output, const std::vector<std::wstring>& inputs) {
  const std::string name = shownName(output);
  for (const std::wstring& input : inputs) {
    // Comes before the spelling check, so that an input named under another spelling is reported
    // as the input.
    if (isSameFile(output, input)) {
      throw CZebHostError(name + " is the input file " + shownName(input) +
                          "; give the output another name");
    }
  }
  checkSpelling(output, FileUse::Write);
  if (!isFolder(GetFileAttributesW(folderOf(output).c_str()))) {
    throw CZebHostError("cannot write " + name + ": its folder does not exist");
  }
  DWORD attributes = GetFileAttributesW(output.c_str());
  if (isFolder(attributes)) throw CZebHostError("cannot write " + name + ": it is a folder");
  // A path that does not exist passes here; its attribute value has the read-only bit set as well,
  // hence the first test.
  if (attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_READONLY)) {
    throw CZebHostError("cannot replace " + name + ": the file is read-only");
  }
}

}  // namespace zebhost
}  // namespace zeb2

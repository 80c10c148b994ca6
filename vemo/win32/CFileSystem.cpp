#include "vemo/win32/CFileSystem.h"

// clang-format off
#include <windows.h>
#include <dbt.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "vemo/CError.h"
#include "vemo/CException.h"
#include "vemo/CFileError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CInvalidVolumeIDError.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CURI.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/Cast.h"
#include "vemo/DeviceNames.h"
#include "vemo/FileReplacement.h"
#include "vemo/IConstArray.h"
#include "vemo/IIconFactory.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/ISystem.h"
#include "vemo/SystemFunctions.h"
#include "vemo/UriToPath.h"
#include "vemo/WideText.h"
#include "vemo/win32/CDesktopFileObject.h"
#include "vemo/win32/CDiskIOStream.h"
#include "vemo/win32/CFileInformation.h"
#include "vemo/win32/CFileSystemFileObject.h"
#include "vemo/win32/CFileSystemFolderCursor.h"
#include "vemo/win32/CFileSystemVolume.h"
#include "vemo/win32/CItemIDList.h"
#include "vemo/win32/CPathes.h"
#include "vemo/win32/CShellFileObject.h"
#include "vemo/win32/CShellFolder.h"
#include "vemo/win32/CShellFolderCursor.h"
#include "vemo/win32/FullPath.h"
#include "vemo/win32/IWin32FileSystemVolume.h"
#include "vemo/win32/ShellIdURI.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

const char CFileSystem::kCopyFileFailedKey[] = "vemo.CFileSystem.CopyFileFailed";
const char CFileSystem::kCopyFileFailedText[] = "Error copying file '%SRC%' to '%DEST%' (%MSG%).";
const char CFileSystem::kDeleteFileFailedKey[] = "vemo.CFileSystem.DeleteFileFailed";
const char CFileSystem::kDeleteFileFailedText[] = "Error deleting the file '%FILE%' (%MSG%).";
const char CFileSystem::kDeleteFolderFailedKey[] = "vemo.CFileSystem.DeleteFolderFailed";
const char CFileSystem::kDeleteFolderFailedText[] = "Error deleting the folder '%FOLDER%' (%MSG%).";
const char CFileSystem::kShellDeleteFailedKey[] = "vemo.CFileSystem.shellDeleteUndoable";
const char CFileSystem::kShellDeleteFailedText[] = "Error deleting the file '%FILE%' (%MSG%).";
const char CFileSystem::kFolderIsFileKey[] = "vemo.CFileSystem.CreateFolderFailed.FolderIsFile";
const char CFileSystem::kFolderIsFileText[] =
    "Error creating the folder '%DIR%' - given uri is not a folder.";
const char CFileSystem::kFolderExistsKey[] = "vemo.CFileSystem.CreateFolderFailed.FolderExists";
const char CFileSystem::kFolderExistsText[] = "Error creating the folder '%DIR%' (%MSG%).";
const char CFileSystem::kCreateFolderFailedKey[] = "vemo.CFileSystem.CreateFolderFailed";
const char CFileSystem::kCreateFolderFailedText[] = "Error creating the folder '%DIR%' (%MSG%).";

// A drive: a grey case with a blue label and a green lamp.
// clang-format off
const uint8_t CFileSystem::kIconPixels[kIconSide * kIconRowBytes] = {
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,  // row 0
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,  // row 1
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,  // row 2
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF,  // row 3
    0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF,
    0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF,
    0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x40,0x40,0x48,0xFF, 0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF,  // row 4
    0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF,
    0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF,
    0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF, 0x40,0x40,0x48,0xFF, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x40,0x40,0x48,0xFF, 0xD8,0xD8,0xE0,0xFF, 0x4A,0x78,0xC8,0xFF,  // row 5
    0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF,
    0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF,
    0x4A,0x78,0xC8,0xFF, 0xD8,0xD8,0xE0,0xFF, 0x40,0x40,0x48,0xFF, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x40,0x40,0x48,0xFF, 0xD8,0xD8,0xE0,0xFF, 0x4A,0x78,0xC8,0xFF,  // row 6
    0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF,
    0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF,
    0x4A,0x78,0xC8,0xFF, 0xD8,0xD8,0xE0,0xFF, 0x40,0x40,0x48,0xFF, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x40,0x40,0x48,0xFF, 0xD8,0xD8,0xE0,0xFF, 0x4A,0x78,0xC8,0xFF,  // row 7
    0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF,
    0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF, 0x4A,0x78,0xC8,0xFF,
    0x4A,0x78,0xC8,0xFF, 0xD8,0xD8,0xE0,0xFF, 0x40,0x40,0x48,0xFF, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x40,0x40,0x48,0xFF, 0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF,  // row 8
    0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF,
    0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF,
    0xD8,0xD8,0xE0,0xFF, 0xD8,0xD8,0xE0,0xFF, 0x40,0x40,0x48,0xFF, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x40,0x40,0x48,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF,  // row 9
    0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF,
    0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF,
    0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0x40,0x40,0x48,0xFF, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x40,0x40,0x48,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF,  // row 10
    0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF,
    0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0x30,0xE0,0x40,0xFF,
    0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0x40,0x40,0x48,0xFF, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x40,0x40,0x48,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF,  // row 11
    0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF,
    0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF,
    0xA0,0xA0,0xA8,0xFF, 0xA0,0xA0,0xA8,0xFF, 0x40,0x40,0x48,0xFF, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF,  // row 12
    0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF,
    0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF,
    0x40,0x40,0x48,0xFF, 0x40,0x40,0x48,0xFF, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,  // row 13
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,  // row 14
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,  // row 15
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00, 0x00,0x00,0x00,0x00,
};
// clang-format on

namespace {

const char kFileScheme[] = "file";
const char kShellIdScheme[] = "shellid";
const int kDesktopFolder = 0;
// The shell deletion: silent, no confirmation, to the recycle bin, no error dialog. An
// item the bin cannot take would be deleted for good without a word; the warning makes
// the shell ask first, and the question is refused (RefusedShellQuestions below).
const FILEOP_FLAGS kShellDeleteFlags =
    FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI | FOF_WANTNUKEWARNING;
// The class of dialog boxes and message boxes.
const wchar_t kDialogClassName[] = L"#32770";
const char kShellErrorFormat[] = "shell error %d";
// Why an undoable delete was refused before the shell was asked.
const char kPathTooLongForShellText[] =
    "the path, or a path inside the folder, is too long for the recycle bin";
const char kNoRecycleBinText[] = "there is no recycle bin for this item";
const wchar_t kLongPathPrefix[] = L"\\\\?\\";
const wchar_t kDevicePathPrefix[] = L"\\\\.\\";
const wchar_t kLongUNCPrefix[] = L"\\\\?\\UNC\\";
// Drive letters A to Z in the unit mask of a volume broadcast.
const int kDriveLetterCount = 26;

typedef std::initializer_list<std::pair<const char*, String>> Replacements;

// The localised text with each placeholder replaced, in the order given.
String messageText(const char* key, const char* defaultText, Replacements replacements) {
  String text = localize(String(key), String(defaultText));
  for (const auto& replacement : replacements) {
    text = text.replace(String(replacement.first), replacement.second);
  }
  return text;
}

String systemMessage(DWORD code) { return getSystemErrorMessage(code); }

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isMissingItemCode(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

// The path without its trailing separators; a drive root stays as it is, since it can
// never be a link.
std::wstring withoutTrailingSeparators(const std::wstring& path) {
  size_t end = path.size();
  while (end > 0 && isSeparator(path[end - 1])) --end;
  if (end == 0 || path[end - 1] == L':') return path;
  return path.substr(0, end);
}

bool isFolderLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

// The shell takes a folder path with a trailing separator for an empty selection: it
// reports success and deletes nothing. A path written in the long form only because it
// came near the limit is handed over in the ordinary form when it fits that.
std::wstring shellPath(const String& path) {
  std::wstring item = withoutTrailingSeparators(toWideText(path));
  const size_t longPrefixLength = wcslen(kLongPathPrefix);
  std::wstring ordinary;
  if (startsWith(item, kLongUNCPrefix)) {
    ordinary = L"\\\\" + item.substr(wcslen(kLongUNCPrefix));
  } else if (startsWith(item, kLongPathPrefix) && item.size() > longPrefixLength + 1 &&
             item[longPrefixLength + 1] == L':') {
    ordinary = item.substr(longPrefixLength);
  }
  return !ordinary.empty() && ordinary.size() < MAX_PATH ? ordinary : item;
}

bool isDotEntry(const wchar_t* name) { return !wcscmp(name, L".") || !wcscmp(name, L".."); }

std::wstring joined(const std::wstring& folder, const wchar_t* name) {
  return !folder.empty() && isSeparator(folder.back()) ? folder + name : folder + L'\\' + name;
}

// The shell's file operations take no path of MAX_PATH characters or more, nor the
// "\\?\" and "\\.\" forms: handed one, they have deleted folders other than the one
// named.
bool shellCanTakePath(const std::wstring& path) {
  return path.size() < MAX_PATH && !startsWith(path, kLongPathPrefix) &&
         !startsWith(path, kDevicePathPrefix);
}

// The shell walks a folder by itself, so every path inside must suit it as well. Links
// to folders are not entered. The search itself may need the long form.
bool shellCanTakeTree(const std::wstring& path) {
  if (!shellCanTakePath(path)) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return true;
  }
  std::wstring pattern = joined(path, L"*");
  if (pattern.size() >= MAX_PATH) pattern = kLongPathPrefix + pattern;
  WIN32_FIND_DATAW entry;
  WinFindHandle search(FindFirstFileW(pattern.c_str(), &entry));
  if (!search) return true;
  do {
    if (isDotEntry(entry.cFileName)) continue;
    if (!shellCanTakeTree(joined(path, entry.cFileName))) return false;
  } while (FindNextFileW(search.get(), &entry));
  return true;
}

// Where the recycle bin is missing (a share, removable media, a desktop without a trash
// folder), the shell would delete the item for good and still report success.
bool hasRecycleBinFor(const std::wstring& path) {
  SHQUERYRBINFO info = {};
  info.cbSize = sizeof info;
  return SUCCEEDED(SHQueryRecycleBinW(path.c_str(), &info));
}

// While it lives, no dialog box opens on this thread: the shell's question whether to
// delete for good what the recycle bin cannot take finds no window to ask in, and the
// shell answers it with no and keeps the item. Other windows are left alone.
class RefusedShellQuestions {
 public:
  RefusedShellQuestions()
      : m_hook(SetWindowsHookExW(WH_CBT, &refuseDialogs, nullptr, GetCurrentThreadId())) {}
  ~RefusedShellQuestions() {
    if (m_hook) UnhookWindowsHookEx(m_hook);
  }
  RefusedShellQuestions(const RefusedShellQuestions&) = delete;
  RefusedShellQuestions& operator=(const RefusedShellQuestions&) = delete;
  // Without the hook the shell would ask in a window nobody may see, and wait.
  bool active() const { return m_hook != nullptr; }

 private:
  static LRESULT CALLBACK refuseDialogs(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
      wchar_t name[16] = {};
      GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
      if (!wcscmp(name, kDialogClassName)) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HHOOK m_hook;
};

// The shell's delete of the one item, to the recycle bin; with its result, and whether
// it left something undone (a question answered with no).
int runShellOperation(SHFILEOPSTRUCTW& operation) { return SHFileOperationW(&operation); }
int runShellOperation(SHFILEOPSTRUCTA& operation) { return SHFileOperationA(&operation); }

template <class Operation, class Text>
int shellDelete(const Text& itemAndEnd, bool& aborted) {
  Operation operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = itemAndEnd.c_str();
  operation.fFlags = kShellDeleteFlags;
  const int result = runShellOperation(operation);
  aborted = operation.fAnyOperationsAborted != FALSE;
  return result;
}

bool isFolderPath(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

P<IURI> heldURI(const IURI* uri) { return P<IURI>(const_cast<IURI*>(uri)); }

// A null URI names nothing: the operations that answer for an item refuse it as a wrong
// argument, as the copy does.
void requireURI(const IURI* uri, const char* method, const IBase* object) {
  if (!uri) throw CInvalidArgError(String("uri"), String(method), object);
}

P<IConstEnum> enumOf(std::initializer_list<P<IURI>> items) {
  P<IConstArray> array;
  for (const P<IURI>& item : items) array->add(item.get());
  return array->getConstEnum();
}

// What the copy's progress routine works with: the listener, and an error it raised,
// kept until the copy returns, since it must not unwind through the system's frames.
struct CopyProgress {
  ICopyProgressListener* listener;
  std::exception_ptr error;
};

DWORD CALLBACK copyProgressRoutine(LARGE_INTEGER totalSize, LARGE_INTEGER transferred,
                                   LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE,
                                   LPVOID data) {
  CopyProgress* progress = static_cast<CopyProgress*>(data);
  try {
    P<ICopyProgressListener> listener(progress->listener);
    return listener->onProgress(transferred.QuadPart, totalSize.QuadPart) ? PROGRESS_CONTINUE
                                                                          : PROGRESS_CANCEL;
  } catch (...) {
    progress->error = std::current_exception();
    return PROGRESS_CANCEL;
  }
}

// Whether the path names a read-only file or folder.
bool isReadOnlyPath(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Renames the complete staging file to the destination's name, in one step: over an
// existing destination only with overwrite. False, with the last error set, when Windows
// refuses. Windows refuses to rename onto a read-only file, and Wine does not: a
// destination that turned read-only while the copy ran is refused here as Windows would.
bool takePlaceOf(const std::wstring& staging, const std::wstring& destination, bool overwrite) {
  if (overwrite && isReadOnlyPath(destination)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (overwrite ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExW(staging.c_str(), destination.c_str(), flags) != FALSE;
}

}  // namespace

// ---- Construction ----

CFileSystem::CFileSystem() : CFileSystem(CVolumeManager::Functions::bind()) {}

CFileSystem::CFileSystem(const CVolumeManager::Functions& functions)
    : m_copy(&CopyFileExW), m_volumes(functions), m_paths(make<CPathes>()), m_cancelCopy(FALSE) {}

CFileSystem::CFileSystem(CopyFunction copy) : CFileSystem() { m_copy = copy; }

CFileSystem::~CFileSystem() {
  m_cancelCopy = TRUE;
  if (m_messageWindow) m_messageWindow->removeMessageListener(this);
}

// ---- URIs and volumes ----

bool CFileSystem::supportsURI(const IURI* uri) {
  return uri && (uri->isScheme(String(kFileScheme)) || uri->isScheme(String(kShellIdScheme)));
}

bool CFileSystem::ownsVolumeId(const String& id) { return CVolumeManager::isVolumeId(id); }

String CFileSystem::fallbackVolumeRoot(const String& path) {
  std::wstring text = toWideText(path);
  std::wstring root;
  if (text.size() >= 2 && text[0] == L'\\' && text[1] == L'\\') {
    // The server and the share.
    size_t afterServer = text.find(L'\\', 3);
    size_t afterShare =
        afterServer == std::wstring::npos ? afterServer : text.find(L'\\', afterServer + 1);
    root = afterShare == std::wstring::npos ? text : text.substr(0, afterShare);
  } else {
    if (text.size() < 2 || text[1] != L':') throw CURITypeNotSupportedError();
    root = text.substr(0, 2);
  }
  if (root.empty() || !isSeparator(root.back())) root += L'\\';
  return fromWideText(root);
}

P<IFileSystemVolume> CFileSystem::getVolumeForURI(const IURI* uri) {
  requireURI(uri, "CFileSystem::getVolumeForURI", this);
  P<IURI> fileURI = shellIdURIToFileURI(heldURI(uri));
  String path = uriToPath(fileURI, false);
  String root = m_volumes.getVolumePathName(path);
  if (root.isNull() || root.isEmpty()) root = fallbackVolumeRoot(path);
  return make<CFileSystemVolume>(root);
}

P<IFileSystemVolume> CFileSystem::getVolume(const String& id) {
  if (!CVolumeManager::isVolumeId(id)) throw CInvalidVolumeIDError(id);
  return make<CFileSystemVolume>(id);
}

P<IConstEnum> CFileSystem::getVolumeIds(const String& scheme) {
  if (!scheme.isNull() && !scheme.equals(kFileScheme)) return P<IConstArray>()->getConstEnum();
  return m_volumes.getVolumeIds();
}

int64_t CFileSystem::getFreeSpace(const IURI* uri) {
  P<IFileSystemVolume> volume = getVolumeForURI(uri);
  return castOrThrow<IWin32FileSystemVolume>(volume)->getFreeSpace();
}

P<IConstEnum> CFileSystem::getRootURIs() {
  return enumOf({specialFolderShellIdURI(kDesktopFolder)});
}

P<IConstEnum> CFileSystem::getURIChain(const IURI* uri) {
  requireURI(uri, "CFileSystem::getURIChain", this);
  P<CItemIDList> list;
  if (uri->isScheme(String(kFileScheme))) {
    list = pathToItemIDList(uriToPath(uri, false));
  } else if (uri->isScheme(String(kShellIdScheme))) {
    list = uriToItemIDList(uri);
  } else {
    throw CURITypeNotSupportedError();
  }
  P<IConstArray> chain;
  chain->add(specialFolderShellIdURI(kDesktopFolder).get());
  CItemIDList levels;
  for (const SHITEMID* item = list ? list->getFirstItem() : nullptr; item;
       item = CItemIDList::getNextItem(item)) {
    levels.append(item);
    P<IURI> level = itemIDListToShellIdURI(levels, true);
    // Items without a file-system path stay shellid URIs.
    try {
      level = shellIdURIToFileURI(level);
    } catch (const CException&) {
    }
    chain->add(level.get());
  }
  return chain->getConstEnum();
}

bool CFileSystem::isNonFileURI(const IURI* uri) {
  requireURI(uri, "CFileSystem::isNonFileURI", this);
  return !uri->isScheme(String(kFileScheme));
}

P<IBase> CFileSystem::getEmptyReference(const IBase*) { return nullptr; }

P<IFileInformation> CFileSystem::getFileInformation(const IURI* uri) {
  requireURI(uri, "CFileSystem::getFileInformation", this);
  return make<CFileInformation>(uri);
}

P<IURI> CFileSystem::getIconURI() {
  // The factory takes blue before red.
  std::vector<uint8_t> pixels(kIconPixels, kIconPixels + sizeof(kIconPixels));
  for (size_t i = 0; i + 2 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  return getIconFactory()->getEmbeddedResourceIconURI(pixels.data(), kIconRowBytes, kIconSide);
}

// ---- File objects and cursors ----

P<IFileObjectCursor> CFileSystem::getFolderCursor(const IURI* folder, const String& pattern) {
  requireURI(folder, "CFileSystem::getFolderCursor", this);
  P<IURI> fileURI = shellIdURIToFileURI(heldURI(folder));
  return make<CFileSystemFolderCursor>(fileURI.get(), pattern);
}

P<IFileObjectCursor> CFileSystem::getShellFolderCursor(const IURI* folder) {
  requireURI(folder, "CFileSystem::getShellFolderCursor", this);
  return make<CShellFolderCursor>(folder);
}

P<IFileObject> CFileSystem::getFileObject(const IURI* uri) {
  requireURI(uri, "CFileSystem::getFileObject", this);
  if (uri->isScheme(String(kFileScheme))) return make<CFileSystemFileObject>(uri);
  P<CItemIDList> list = uriToItemIDList(uri);
  P<CItemIDList> parent;
  P<CItemIDList> last;
  list->split(parent, last);
  if (!parent) return make<CDesktopFileObject>();
  return make<CShellFileObject>(make<CShellFolder>(*parent), last.get());
}

// ---- Volume listeners and events ----

void CFileSystem::addVolumeListener(IFileSystemVolumeListener* listener) {
  addListenerEntry(listener, false);
}

void CFileSystem::addHeldVolumeListener(IFileSystemVolumeListener* listener) {
  addListenerEntry(listener, true);
}

void CFileSystem::addListenerEntry(IFileSystemVolumeListener* listener, bool held) {
  if (!listener) {
    throw CInvalidArgError(String("listener"),
                           String(held ? "addHeldVolumeListener" : "addVolumeListener"), this);
  }
  MutexLock lock(m_mutex);
  if (held) {
    m_listeners.addHeld(listener);
  } else {
    m_listeners.add(listener);
  }
  // The window, and with it every volume event, belongs to this thread.
  if (!m_messageWindow) {
    m_messageWindow = make<CMessageWindow>(nullptr);
    m_messageWindow->addMessageListener(this);
  }
}

void CFileSystem::removeVolumeListener(IFileSystemVolumeListener* listener) {
  MutexLock lock(m_mutex);
  m_listeners.remove(listener);
}

void CFileSystem::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_DEVICECHANGE) return;
  const bool arrived = wParam == DBT_DEVICEARRIVAL;
  if (!arrived && wParam != DBT_DEVICEREMOVECOMPLETE) return;
  {
    MutexLock lock(m_mutex);
    if (m_listeners.count() == 0) return;
  }
  const DEV_BROADCAST_HDR* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
  if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME) return;
  const DWORD units = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header)->dbcv_unitmask;
  for (int drive = 0; drive < kDriveLetterCount; ++drive) {
    if (!(units & (1u << drive))) continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + drive), L':', L'\\', 0};
    notifyListeners(String::fromWChar(root), arrived);
  }
}

void CFileSystem::notifyListeners(const String& root, bool arrived) {
  if (root.isNull() || root.isEmpty()) return;
  P<IURI> uri = windowsPathToURI(root);
  if (!uri) return;
  // Called without the mutex: a listener may take locks of its own that are held while
  // volume listeners are added.
  std::vector<P<IFileSystemVolumeListener>> listeners;
  {
    MutexLock lock(m_mutex);
    for (int i = m_listeners.count() - 1; i >= 0; --i) {
      P<IFileSystemVolumeListener> listener = m_listeners.get(i);
      if (listener) listeners.push_back(listener);
    }
  }
  IFileSystem* self = this;
  for (const P<IFileSystemVolumeListener>& listener : listeners) {
    if (arrived) {
      listener->onVolumeArrived(self, uri);
    } else {
      listener->onVolumeRemoved(self, uri);
    }
  }
}

// ---- File operations ----

String CFileSystem::operationPath(const IURI* uri, const char* method) {
  String path = m_paths->uriToWindowsPath(uri, false);
  if (CPathes::holdsWildcard(path)) {
    throw CInvalidArgError(String("uri (a path with \"*\" or \"?\")"), String(method), this);
  }
  return path;
}

void CFileSystem::copyFile(const IURI* source, const IURI* destination, bool overwrite,
                           ICopyProgressListener* progress) {
  static const char kMethod[] = "CFileSystem::copyFile";
  for (const IURI* uri : {source, destination}) {
    if (!uri || uri->isEmpty() || uri->isFolder()) throw CInvalidArgError();
  }
  if (!source->isScheme(String(kFileScheme)) || !destination->isScheme(String(kFileScheme))) {
    throw CMethodNotImplementedError(String(kMethod), this);
  }
  String sourcePath = operationPath(source, kMethod);
  String destinationPath = operationPath(destination, kMethod);
  if (sourcePath.isNull() || destinationPath.isNull()) throw CInvalidArgError();
  const std::wstring from = toWideText(sourcePath);
  const std::wstring to = toWideText(destinationPath);
  // By such a name the copy would read or write the device, or wait for it.
  refuseMisreadName(from, kCopyFileAction, source);
  refuseMisreadName(to, kCopyFileAction, destination);
  auto failureFor = [source, destination](const String& reason) {
    return CFileError(messageText(
        kCopyFileFailedKey, kCopyFileFailedText,
        {{"%SRC%", source->toString()}, {"%DEST%", destination->toString()}, {"%MSG%", reason}}));
  };
  auto failure = [&failureFor](DWORD code) { return failureFor(systemMessage(code)); };
  // Refused before anything is copied; the rename below refuses a file that arrives
  // meanwhile. Windows refuses to copy over a read-only file, which Wine would replace.
  const DWORD existing = GetFileAttributesW(to.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES) {
    if (!overwrite) throw failure(ERROR_FILE_EXISTS);
    if (existing & FILE_ATTRIBUTE_READONLY) throw failure(ERROR_ACCESS_DENIED);
  }
  P<IURI> staging;
  try {
    staging = createReplacementFile(destination->clone());
  } catch (const CException& error) {
    throw failureFor(error.getDescription());
  }
  const std::wstring staged = toWideText(m_paths->uriToWindowsPath(staging, false));
  DWORD code = ERROR_SUCCESS;
  try {
    if (!copyIntoStaging(from, staged, progress, code)) {
      discardStaging(staged);
      return;
    }
  } catch (...) {
    discardStaging(staged);
    throw;
  }
  if (code == ERROR_SUCCESS && !takePlaceOf(staged, to, overwrite)) code = GetLastError();
  if (code == ERROR_SUCCESS) return;
  discardStaging(staged);
  // A file that took the name meanwhile is there all the same.
  if (code == ERROR_ALREADY_EXISTS) code = ERROR_FILE_EXISTS;
  throw failure(code);
}

// The staging file may have taken the source's read-only attribute; a failure to delete it
// must not hide the error of the copy.
void CFileSystem::discardStaging(const std::wstring& staging) {
  try {
    deleteFilePath(fromWideText(staging));
  } catch (const CException&) {
  }
}

bool CFileSystem::copyIntoStaging(const std::wstring& from, const std::wstring& staging,
                                  ICopyProgressListener* progress, DWORD& failure) {
  CopyProgress report = {progress, nullptr};
  // The staging file is this copy's own: it is there already and is filled anew.
  const DWORD flags = COPY_FILE_ALLOW_DECRYPTED_DESTINATION;
  if (m_copy(from.c_str(), staging.c_str(), progress ? &copyProgressRoutine : nullptr,
             progress ? &report : nullptr, &m_cancelCopy, flags)) {
    return true;
  }
  const DWORD code = GetLastError();
  if (report.error) std::rethrow_exception(report.error);
  // The listener, or the end of this file system, cancelled the copy; without a listener
  // nobody asked for an end, and it is a failure.
  if (progress && code == ERROR_REQUEST_ABORTED) return false;
  failure = code;
  return true;
}

bool CFileSystem::isDeletableURI(const IURI* uri) {
  return uri && !uri->isEmpty() && (!uri->hasScheme() || uri->isScheme(String(kFileScheme)));
}

template <class PathDeletion>
bool CFileSystem::deleteByURI(const IURI* uri, bool undoable, const char* method,
                              PathDeletion deletion) {
  if (!isDeletableURI(uri)) return false;
  String path = operationPath(uri, method);
  if (undoable) {
    refuseOtherItemName(shellPath(path), kDeleteFolderAction, uri);
    return shellDeleteUndoable(uri, path);
  }
  return (this->*deletion)(path, uri);
}

CError CFileSystem::deleteFileError(const String& path, DWORD code) {
  return CError(messageText(kDeleteFileFailedKey, kDeleteFileFailedText,
                            {{"%FILE%", path}, {"%MSG%", systemMessage(code)}}));
}

// A name Windows takes for a device is refused, since the delete would go to the device,
// and so is one it reads as another file's while a file of the very name is there.
// A folder is no file: the undoable delete refuses it as the permanent one does, rather
// than hand the whole tree to the recycle bin.
bool CFileSystem::deleteFile(const IURI* uri, bool undoable) {
  static const char kMethod[] = "CFileSystem::deleteFile";
  if (!isDeletableURI(uri)) return false;
  const String path = operationPath(uri, kMethod);
  refuseMisreadName(toWideText(path), kDeleteFileAction, uri);
  if (!undoable) return deleteFilePath(path);
  if (isFolderPath(toWideText(path))) throw deleteFileError(path, ERROR_ACCESS_DENIED);
  return shellDeleteUndoable(uri, path);
}

bool CFileSystem::deleteFolder(const IURI* uri, bool undoable) {
  return deleteByURI(uri, undoable, "CFileSystem::deleteFolder",
                     &CFileSystem::removeEmptyFolderPath);
}

bool CFileSystem::deleteFolderTree(const IURI* uri, bool undoable) {
  return deleteByURI(uri, undoable, "CFileSystem::deleteFolderTree", &CFileSystem::deleteTreePath);
}

bool CFileSystem::deleteFilePath(const String& path) {
  return deleteFileAt(toWideText(path), path);
}

bool CFileSystem::deleteFileAt(const std::wstring& systemPath, const String& path) {
  const wchar_t* const text = systemPath.c_str();
  const DWORD attributes = GetFileAttributesW(text);
  const bool readable = attributes != INVALID_FILE_ATTRIBUTES;
  if (readable) SetFileAttributesW(text, attributes & ~FILE_ATTRIBUTE_READONLY);
  if (DeleteFileW(text)) return true;
  const DWORD code = GetLastError();
  // A file that stays keeps its read-only attribute.
  if (readable) SetFileAttributesW(text, attributes);
  if (isMissingItemCode(code)) return false;
  throw deleteFileError(path, code);
}

// A folder that Windows reads as another's by its path ("sub." as "sub", while a folder
// "sub." is there) is refused: the other folder would go instead.
bool CFileSystem::removeEmptyFolderPath(const String& path, const IURI* uri) {
  const std::wstring systemPath = toWideText(path);
  refuseOtherItemName(systemPath, kDeleteFolderAction, uri);
  return removeEmptyFolderAt(systemPath, path);
}

bool CFileSystem::removeEmptyFolderAt(const std::wstring& systemPath, const String& path) {
  if (RemoveDirectoryW(systemPath.c_str())) return true;
  const DWORD code = GetLastError();
  if (isMissingItemCode(code)) return false;
  throw CError(messageText(kDeleteFolderFailedKey, kDeleteFolderFailedText,
                           {{"%FOLDER%", path}, {"%MSG%", systemMessage(code)}}));
}

bool CFileSystem::deleteTreePath(const String& path, const IURI* uri) {
  // A folder that is itself a link (a junction or a symbolic link) loses the link only:
  // the folder it points to belongs to someone else.
  std::wstring link = withoutTrailingSeparators(toWideText(path));
  if (isFolderLink(GetFileAttributesW(link.c_str()))) {
    return removeEmptyFolderPath(fromWideText(link), uri);
  }
  String folder = path->endsWith("\\") ? path : path.append("\\");
  // Refused as the path is searched and removed, with its separator, before anything goes.
  refuseOtherItemName(toWideText(folder), kDeleteFolderAction, uri);
  std::wstring longFolder = win32::longFormOf(toWideText(folder));
  if (!longFolder.empty() && !isSeparator(longFolder.back())) longFolder += L'\\';
  deleteTreeEntries(longFolder, folder);
  return removeEmptyFolderPath(folder, uri);
}

// A file of the tree goes through this file system's own deleteFile where its plain path
// names it. One that the plain path names otherwise is deleted by its long form: Windows
// would drop a name's trailing dots and spaces (and reach "a" for "a."), or those of a
// folder above, and take a name such as "nul.json" for a device.
void CFileSystem::deleteTreeFile(const std::wstring& longPath, const String& path) {
  const std::wstring plain = toWideText(path);
  const std::wstring full = win32::fullPathOf(plain);
  if (full != plain || !win32::deviceNamedBy(plain, full).empty()) {
    deleteFileAt(longPath, path);
    return;
  }
  IFileSystem* self = this;
  self->deleteFile(m_paths->windowsPathToURI(path), false);
}

// The folders are searched and entered in the long form, by the names the search gives,
// which a plain path may read otherwise ("..." is the folder above, "sub." is "sub").
void CFileSystem::deleteTreeEntries(const std::wstring& longFolder, const String& folder) {
  WIN32_FIND_DATAW entry;
  WinFindHandle search(FindFirstFileW((longFolder + L"*").c_str(), &entry));
  if (!search) return;
  do {
    const std::wstring longPath = longFolder + entry.cFileName;
    const String path = folder.append(String::fromWChar(entry.cFileName));
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      deleteTreeFile(longPath, path);
    } else if (isDotEntry(entry.cFileName)) {
      continue;
    } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // Removes the link without entering it.
      removeEmptyFolderAt(longPath, path);
    } else {
      deleteTreeEntries(longPath + L"\\", path.append("\\"));
      removeEmptyFolderAt(longPath, path.append("\\"));
    }
  } while (FindNextFileW(search.get(), &entry));
}

bool CFileSystem::itemExists(const IURI* uri) {
  try {
    return static_cast<bool>(getFileObject(uri));
  } catch (const CFileNotFoundError&) {
    return false;
  }
}

CError CFileSystem::shellDeleteError(const IURI* uri, const String& reason) {
  return CError(messageText(kShellDeleteFailedKey, kShellDeleteFailedText,
                            {{"%FILE%", m_paths->uriToWindowsPath(uri, true)}, {"%MSG%", reason}}));
}

// An undoable delete puts the item in the recycle bin or leaves it where it is: what the
// bin cannot take is refused before the shell is asked, since the shell would delete it
// for good and report success all the same.
bool CFileSystem::shellDeleteUndoable(const IURI* uri, const String& path) {
  const std::wstring item = shellPath(path);
  if (!itemExists(uri)) return false;
  if (!shellCanTakeTree(item)) throw shellDeleteError(uri, String(kPathTooLongForShellText));
  if (!hasRecycleBinFor(item)) throw shellDeleteError(uri, String(kNoRecycleBinText));
  RefusedShellQuestions refused;
  if (!refused.active()) throw shellDeleteError(uri, String(kNoRecycleBinText));
  int result;
  bool aborted = false;
  if (isWindowsNT()) {
    // The list of source paths ends with two NULs.
    std::wstring from = item;
    from.push_back(L'\0');
    result = shellDelete<SHFILEOPSTRUCTW>(from, aborted);
  } else {
    String codePagePath = String::toCodePageZ(fromWideText(item));
    std::string from(static_cast<const char*>(codePagePath.getData()));
    from.push_back('\0');
    result = shellDelete<SHFILEOPSTRUCTA>(from, aborted);
  }
  // The shell kept the item when the bin could not take it: it was asked whether to
  // delete it for good, and the question was refused.
  if (aborted && itemExists(uri)) throw shellDeleteError(uri, String(kNoRecycleBinText));
  if (result == 0) return true;
  // The shell's codes say little; an item that is gone was deleted or never there.
  if (!itemExists(uri)) return false;
  char code[32];
  snprintf(code, sizeof(code), kShellErrorFormat, result);
  throw shellDeleteError(uri, String::fromLatin1(code));
}

bool CFileSystem::createFolder(const IURI* uri, bool failIfExists) {
  requireURI(uri, "CFileSystem::createFolder", this);
  operationPath(uri, "CFileSystem::createFolder");
  P<ISystem>& system = getSystem();
  IURI* given = const_cast<IURI*>(uri);
  if (system->fileExists(given)) {
    throw CError(messageText(kFolderIsFileKey, kFolderIsFileText, {{"%DIR%", uri->toString()}}));
  }
  if (system->folderExists(given)) {
    if (!failIfExists) return true;
    throw CError(
        messageText(kFolderExistsKey, kFolderExistsText,
                    {{"%DIR%", uri->toString()}, {"%MSG%", systemMessage(ERROR_ALREADY_EXISTS)}}));
  }
  String text = uri->toString();
  if (!text->endsWith("/") && !text->endsWith("\\")) text = text.append("/");
  P<IURI> folder = make<CURI>(text);
  return createFolderPath(folder, m_paths->uriToWindowsPath(folder, false), failIfExists);
}

bool CFileSystem::createFolderPath(const IURI* folder, const String& winPath, bool failIfExists) {
  auto failure = [folder](DWORD code) {
    return CError(messageText(kCreateFolderFailedKey, kCreateFolderFailedText,
                              {{"%DIR%", folder->toString()}, {"%MSG%", systemMessage(code)}}));
  };
  std::wstring path = toWideText(winPath);
  const size_t separators = std::count_if(path.begin(), path.end(), isSeparator);
  if (separators == 0) throw failure(ERROR_INVALID_NAME);
  if (separators == 1) {
    // A drive root: there or not, it cannot be made.
    if (!getSystem()->folderExists(const_cast<IURI*>(folder))) return false;
    if (failIfExists) throw failure(ERROR_ALREADY_EXISTS);
    return true;
  }
  // Through a folder Windows reads as another ("sub." as "sub", while a folder "sub." is
  // there) the folder, and any missing parent, would be made in the other folder.
  refuseOtherItemName(path, kCreateFolderAction, folder);
  while (!path.empty() && isSeparator(path.back())) path.pop_back();
  // Each parent in turn; those that exist already, and the drive itself, fail harmlessly.
  for (size_t end = path.find_first_of(L"\\/"); end != std::wstring::npos;
       end = path.find_first_of(L"\\/", end + 1)) {
    CreateDirectoryW(path.substr(0, end).c_str(), nullptr);
  }
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  const DWORD code = GetLastError();
  if (code != ERROR_ALREADY_EXISTS) throw failure(code);
  if (failIfExists) throw failure(ERROR_ALREADY_EXISTS);
  return true;
}

}  // namespace win32
}  // namespace vemo

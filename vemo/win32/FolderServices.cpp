/*
 * Finds the folders, languages and names that Windows keeps for the user and the machine, with
 * folders answered as URIs. The lookups of desktop, application data and special folders ask the
 * shell first and the registry's shell-folder values next; some then try the first fixed drive,
 * but not on Windows NT. Null from them means that no step gave a folder. Paths of unknown length
 * are read in loops that enlarge the buffer until the text fits. Failure is told in different
 * ways: some functions raise an error, others answer null or an empty string.
 */
#include "vemo/win32/FolderServices.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "vemo/CException.h"
#include "vemo/IPathes.h"
#include "vemo/IValueStore.h"
#include "vemo/SystemFunctions.h"
#include "vemo/WideText.h"
#include "vemo/win32/CRegistryValueStore.h"
#include "vemo/win32/ShellIdURI.h"
#include "vemo/win32/SystemFunctions.h"
#include "vemo/win32/Win32Error.h"

namespace vemo {
namespace win32 {

const char kExplorerShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

namespace {

const char kLocalAppDataValue[] = "Local AppData";
const char kAppDataValue[] = "AppData";
const char kDesktopValue[] = "Desktop";
const char kPersonalValue[] = "Personal";
const char kNoUserLanguageText[] = "Unable to determine the user language of the system";
const char kNoSystemLanguageText[] = "Unable to determine the system language of the system";

// The shell special-folder id of each folder kind, by kind.
const int kFolderKindCsidls[] = {
    CSIDL_PERSONAL,     CSIDL_MYMUSIC, CSIDL_MYVIDEO,         CSIDL_MYPICTURES,
    CSIDL_PERSONAL,     CSIDL_STARTUP, CSIDL_COMMON_PICTURES, CSIDL_COMMON_VIDEO,
    CSIDL_COMMON_MUSIC, CSIDL_PROFILE, CSIDL_NETHOOD,         CSIDL_DRIVES,
};
const int kFolderKindCount = sizeof kFolderKindCsidls / sizeof kFolderKindCsidls[0];
// The kinds getSpecialFolderShellId answers itself; the others go to the documents.
const int kShellIdKindCount = 10;
const int kDocumentsKind = 0;
const int kSecondDocumentsKind = 4;
const int kSharedMusicKind = 8;

// Drive indexes from C: on.
const int kFirstDriveIndex = 2;
const int kLastDriveIndex = 31;

const DWORD kFolderPathLength = 520;
const DWORD kFirstTempPathHalf = 100;
const DWORD kAssociationLength = 260;
const int kComputerNameLength = 260;
// LOCALE_NAME_MAX_LENGTH.
const int kLocaleNameLength = 85;
// NameSamCompatible: "domain\user".
const int kSamCompatibleName = 2;
// Taken as the needed length when asking for it unexpectedly succeeds.
const ULONG kUnreportedNameLength = 1000;
// Units added to the reported length of a user name, and the part of them announced.
const ULONG kNameBufferSpare = 11;
const ULONG kNameLengthSpare = 10;

typedef int(WINAPI* LocaleNameFunction)(wchar_t* buffer, int length);

// Both kinds stand for CSIDL_PERSONAL in the table, so callers use this to avoid asking for the
// same folder again as its own fallback.
bool isDocumentsKind(int kind) { return kind == kDocumentsKind || kind == kSecondDocumentsKind; }

// Either slash at the end counts, so "C:\" stays as it is and "C:\Temp" gets the separator.
String withTrailingSeparator(const String& path, const char* separator) {
  if (path->endsWith("/") || path->endsWith("\\")) return path;
  return path + separator;
}

// A folder path as the facade's folder URI.
P<IURI> folderURI(ISystem& facade, const String& path) {
  return facade.pathToURI(withTrailingSeparator(path, "\\"));
}

// The text a Windows call writes into a buffer it is given, the buffer grown to the size
// the call asks for. read(size, buffer) answers the text's length when it fits, the
// size needed (terminator included) when it does not and 0 when it fails, which raises
// the Windows error.
template <class Read>
String readGrowingText(DWORD firstSize, Read read) {
  std::vector<wchar_t> buffer(firstSize);
  // The size is checked anew after each growth, because the text may have become longer between
  // two calls. A path of 599 characters makes the first call, with 520 units, answer 600; the
  // second then answers 599, which is below the buffer's size and ends the loop.
  for (;;) {
    const DWORD length = read(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) throwWin32Error(GetLastError());
    if (length < buffer.size()) return String::fromWChar(buffer.data(), static_cast<int>(length));
    buffer.resize(length);
  }
}

String readLanguage(const char* functionName, const char* failureText) {
  LocaleNameFunction localeName =
      bindSystemFunction<LocaleNameFunction>("kernel32.dll", functionName);
  wchar_t buffer[kLocaleNameLength] = {0};
  const int length = localeName ? localeName(buffer, kLocaleNameLength) : 0;
  // A function that could not be bound leaves the length at 0, so it raises the same error as a
  // call that failed.
  if (length < 1) throw CException(String(failureText), String(null));
  // The length counts the terminating zero.
  return String::fromWChar(buffer, length).trim(0);
}

// Asks for the length first, then for the name. The first call is expected to fail with
// ERROR_MORE_DATA, having set the length; any other error is raised.
String userNameThroughExtendedFunction(UserNameExFunction userNameEx) {
  ULONG length = 0;
  if (userNameEx(kSamCompatibleName, nullptr, &length)) {
    length = kUnreportedNameLength;
  } else if (GetLastError() != ERROR_MORE_DATA) {
    throwWin32Error(GetLastError());
  }
  // The buffer is one unit larger than the size announced to the call and starts zeroed, so the
  // text is terminated in any case. A reported length of 20 gives 31 units, of which 30 are
  // announced.
  std::vector<wchar_t> buffer(length + kNameBufferSpare, 0);
  ULONG size = length + kNameLengthSpare;
  if (!userNameEx(kSamCompatibleName, buffer.data(), &size)) throwWin32Error(GetLastError());
  return String::fromWChar(buffer.data());
}

// Works in the same two steps as the extended function, but through the ANSI call, so the bytes
// are decoded from a code page.
String plainUserName() {
  DWORD length = 0;
  if (!GetUserNameA(nullptr, &length) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    throwWin32Error(GetLastError());
  }
  std::vector<char> buffer(length + kNameBufferSpare, 0);
  DWORD size = length + kNameLengthSpare;
  if (!GetUserNameA(buffer.data(), &size)) throwWin32Error(GetLastError());
  return String::fromCodePage(buffer.data());
}

}  // namespace

// Answers -1 for a kind outside the table, which getSpecialFolder tests before it asks the shell.
int specialFolderCsidl(int folderKind) {
  if (folderKind < 0 || folderKind >= kFolderKindCount) return -1;
  return kFolderKindCsidls[folderKind];
}

String readShellFolderValue(const String& valueName, const String& shellFoldersKey) {
  try {
    CRegistryValueStore store(HKEY_CURRENT_USER, shellFoldersKey, IValueStore::kModeRead);
    return store.loadString(valueName, String(null));
  } catch (const CException&) {
    // A key that cannot be read is one fallback less.
    return String(null);
  }
}

P<IURI> getRegistryFolder(ISystem& facade, const String& valueName, const String& shellFoldersKey) {
  const String path = readShellFolderValue(valueName, shellFoldersKey);
  return path.isNull() ? nullptr : folderURI(facade, path);
}

P<IURI> getFirstFixedDrive(ISystem& facade) {
  const DWORD drives = GetLogicalDrives();
  // Bit 0 of the mask is A:, so the search starts at bit 2 and skips the two letters kept for
  // floppy drives. Index 3 gives the root "D:\".
  for (int index = kFirstDriveIndex; index <= kLastDriveIndex; ++index) {
    if (!(drives & (DWORD(1) << index))) continue;
    const char root[] = {char('A' + index), ':', '\\', 0};
    if (GetDriveTypeA(root) == DRIVE_FIXED) return facade.pathToURI(String::fromLatin1(root));
  }
  return nullptr;
}

P<IURI> getApplicationDataFolder(IWin32System& facade, const String& shellFoldersKey) {
  P<IURI> folder = facade.getShellFolderURI(CSIDL_LOCAL_APPDATA);
  if (folder) return folder;
  String path = readShellFolderValue(String(kLocalAppDataValue), shellFoldersKey);
  // The local folder is preferred; the roaming one is read only when the local value is null, not
  // when it is merely empty.
  if (path.isNull()) path = readShellFolderValue(String(kAppDataValue), shellFoldersKey);
  // A value without characters names no folder.
  if (!path.isNull() && !path.isEmpty()) return folderURI(facade, path);
  return facade.isWindowsNT() ? nullptr : getFirstFixedDrive(facade);
}

// There is no drive to fall back on here, so the result can be null on any system.
P<IURI> getDesktopFolder(IWin32System& facade, const String& shellFoldersKey) {
  P<IURI> folder = facade.getShellFolderURI(CSIDL_DESKTOPDIRECTORY);
  if (folder) return folder;
  return getRegistryFolder(facade, String(kDesktopValue), shellFoldersKey);
}

P<IURI> getSpecialFolder(IWin32System& facade, int folderKind, const String& shellFoldersKey) {
  const int csidl = specialFolderCsidl(folderKind);
  P<IURI> folder = csidl >= 0 ? facade.getShellFolderURI(csidl) : nullptr;
  if (folder) return folder;
  // For a documents kind the shell was already asked for CSIDL_PERSONAL above, so only the other
  // kinds try it as a substitute.
  if (!isDocumentsKind(folderKind)) folder = facade.getShellFolderURI(CSIDL_PERSONAL);
  if (folder) return folder;
  folder = getRegistryFolder(facade, String(kPersonalValue), shellFoldersKey);
  if (folder) return folder;
  return facade.isWindowsNT() ? nullptr : getFirstFixedDrive(facade);
}

// Kinds 10 and 11 get the documents folder although the table has entries for them, and so does
// any number outside the table. The shared music folder comes from the facade's shell lookup
// instead of a shell id.
P<IURI> getSpecialFolderShellId(IWin32System& facade, int folderKind) {
  P<IURI> folder;
  if (folderKind == kSharedMusicKind) {
    folder = facade.getShellFolderURI(CSIDL_COMMON_MUSIC);
  } else if (folderKind >= 0 && folderKind < kShellIdKindCount) {
    folder = specialFolderShellIdURI(specialFolderCsidl(folderKind));
  }
  // A documents kind returns even when null, since the fallback would ask for the same id again.
  if (folder || isDocumentsKind(folderKind)) return folder;
  return specialFolderShellIdURI(CSIDL_PERSONAL);
}

P<IURI> getCurrentFolder(ISystem& facade) {
  const String current = readGrowingText(kFolderPathLength, [](DWORD size, wchar_t* buffer) {
    return GetCurrentDirectoryW(size, buffer);
  });
  const std::wstring currentText = toWideText(current);
  const String full = readGrowingText(kFolderPathLength, [&](DWORD size, wchar_t* buffer) {
    return GetFullPathNameW(currentText.c_str(), size, buffer, nullptr);
  });
  return folderURI(facade, full);
}

P<IURI> getWindowsFolder(ISystem& facade) {
  const String folder = readGrowingText(kFolderPathLength, [](DWORD size, wchar_t* buffer) {
    // This call takes the buffer before the size, the other way round from GetCurrentDirectoryW.
    return GetWindowsDirectoryW(buffer, size);
  });
  return folderURI(facade, folder);
}

P<IURI> getTempFolder(ISystem& facade) {
  DWORD half = kFirstTempPathHalf;
  for (;;) {
    const DWORD size = 2 * half;
    wchar_t* buffer = new wchar_t[size + 2]();
    const DWORD length = GetTempPathW(size, buffer);
    // Leaves room for a separator and the terminator after the text: with a size of 200, a length
    // up to 198 is accepted. A longer path, or an answer that is the size needed, doubles the
    // buffer to 400.
    if (length + 1 < size) {
      buffer[length] = 0;
      // The length is tested first because a failed call answers 0, and there would be no last
      // character to look at.
      if (length > 0 && buffer[length - 1] != L'/' && buffer[length - 1] != L'\\') {
        buffer[length] = L'/';
        buffer[length + 1] = 0;
      }
      return facade.pathToURI(String::adoptWChar(buffer));
    }
    // Only a buffer that proved too small is deleted; the one that fits is handed to adoptWChar.
    delete[] buffer;
    half = size;
  }
}

String getApplicationPath() {
  for (DWORD size = 1000;; size *= 2) {
    std::vector<wchar_t> buffer(size + 1, 0);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    // A path that was cut short is reported with a length equal to the size, so only a smaller
    // length proves it whole. The sizes tried are 1000, 2000, 4000 and so on.
    if (length < size) return String::fromWChar(buffer.data(), static_cast<int>(length));
  }
}

P<IURI> getAssociatedExecutable(const IURI* document) {
  const std::wstring path = toWideText(uriToWindowsPath(document, false));
  wchar_t buffer[kAssociationLength] = {0};
  DWORD length = kAssociationLength;
  // The flag lets the query fall back on what is registered for "*" when the document's own type
  // has no entry.
  if (FAILED(AssocQueryStringW(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_EXECUTABLE, path.c_str(),
                               L"open", buffer, &length))) {
    return nullptr;
  }
  return getPathes()->windowsPathToURI(String::fromWChar(buffer));
}

String getUserLanguage() { return readLanguage("GetUserDefaultLocaleName", kNoUserLanguageText); }

String getSystemLanguage() {
  return readLanguage("GetSystemDefaultLocaleName", kNoSystemLanguageText);
}

String getComputerName() {
  wchar_t buffer[kComputerNameLength] = {0};
  DWORD length = kComputerNameLength;
  if (!GetComputerNameW(buffer, &length)) return String();
  // On success this length leaves out the terminating zero, unlike the one the locale functions
  // report.
  return String::fromWChar(buffer, static_cast<int>(length));
}

// Null, for a system before version 5.0, sends getUserName to the plain function.
UserNameExFunction findUserNameExFunction() {
  if (!isOSVersionAtLeast(5, 0, -1, -1)) return nullptr;
  return bindSystemFunction<UserNameExFunction>("secur32.dll", "GetUserNameExW");
}

String getUserName(UserNameExFunction userNameEx) {
  return userNameEx ? userNameThroughExtendedFunction(userNameEx) : plainUserName();
}

void openWithShell(ISystem& facade, IURI* document, ShellLauncher launch) {
  const std::wstring path = toWideText(facade.uriToPath(document, true));
  // The launcher's answer is not read, so the caller learns nothing of a launch that failed.
  launch(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace win32
}  // namespace vemo

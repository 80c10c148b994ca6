#pragma once
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <shellapi.h>

#include "vemo/ISystem.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/win32/IWin32System.h"

namespace vemo {
namespace win32 {

// Where things are and what the machine and user are called, as the system facade
// answers it: well-known folders (from the shell, else from the Explorer's registry
// list of shell folders, else the first fixed drive on systems outside the NT family),
// the current, Windows and temporary folders, associations, languages, user and
// computer names, and opening documents with the shell. Folders are folder URIs; the
// facade is asked for its shell folders, its path conversion and the NT test, so that
// the facade's own answers decide.

// The Explorer's list of the user's shell folders under HKEY_CURRENT_USER.
extern const char kExplorerShellFoldersKey[];

// The shell special-folder id of a folder kind of getSpecialFolder; -1 outside 0..11.
int specialFolderCsidl(int folderKind);

// A string value of the shell folders key; null when it is missing or cannot be read.
String readShellFolderValue(const String& valueName,
                            const String& shellFoldersKey = String(kExplorerShellFoldersKey));
// The folder named by a value of the shell folders key, or null when the value is
// missing or cannot be read.
P<IURI> getRegistryFolder(ISystem& facade, const String& valueName,
                          const String& shellFoldersKey = String(kExplorerShellFoldersKey));
// The root of the first fixed drive from C: on; null when there is none.
P<IURI> getFirstFixedDrive(ISystem& facade);

P<IURI> getApplicationDataFolder(IWin32System& facade,
                                 const String& shellFoldersKey = String(kExplorerShellFoldersKey));
P<IURI> getDesktopFolder(IWin32System& facade,
                         const String& shellFoldersKey = String(kExplorerShellFoldersKey));
// A "file" URI for the kind; kinds without a folder of their own give the documents.
P<IURI> getSpecialFolder(IWin32System& facade, int folderKind,
                         const String& shellFoldersKey = String(kExplorerShellFoldersKey));
// The kind's "shellid:" URI (the shared music folder's "file" URI where it has a path).
P<IURI> getSpecialFolderShellId(IWin32System& facade, int folderKind);

// These raise the Windows error when the system cannot tell the folder.
P<IURI> getCurrentFolder(ISystem& facade);
P<IURI> getWindowsFolder(ISystem& facade);
P<IURI> getTempFolder(ISystem& facade);

// The path of the process's executable file (not of this module).
String getApplicationPath();
// The program that opens the document; null when none is associated.
P<IURI> getAssociatedExecutable(const IURI* document);

// Locale names such as "en-US"; CException when the system tells none.
String getUserLanguage();
String getSystemLanguage();
// Empty when the system cannot tell it.
String getComputerName();

// GetUserNameExW of secur32.dll: (name format, buffer, in/out length).
typedef BOOLEAN(WINAPI* UserNameExFunction)(int nameFormat, wchar_t* buffer, ULONG* length);
// The function where the system has it (Windows 2000 and later), else null.
UserNameExFunction findUserNameExFunction();
// "domain\user" through the extended function when given, else the plain user name.
// Windows errors are raised.
String getUserName(UserNameExFunction userNameEx);

// ShellExecuteW's form, so that callers may put another launcher in its place.
typedef HINSTANCE(WINAPI* ShellLauncher)(HWND window, const wchar_t* verb, const wchar_t* file,
                                         const wchar_t* parameters, const wchar_t* folder,
                                         int show);
// Opens the document (or other URI) with its associated program; reports nothing.
void openWithShell(ISystem& facade, IURI* document, ShellLauncher launch = &ShellExecuteW);

}  // namespace win32
}  // namespace vemo

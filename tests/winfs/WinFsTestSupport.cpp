#include "WinFsTestSupport.h"

// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "vemo/CURI.h"
#include "vemo/IPathes.h"
#include "vemo/win32/CMessageWindow.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace winfstest {

using namespace vemo;

int steppingCopyFailsAfterBlocks = -1;

BOOL WINAPI steppingCopy(const wchar_t* from, const wchar_t* to, LPPROGRESS_ROUTINE progress,
                         void* data, BOOL* cancel, DWORD flags) {
  const int kBlock = 65536;
  win32::WinHandle in(
      CreateFileW(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!in) return FALSE;
  const DWORD creation = (flags & COPY_FILE_FAIL_IF_EXISTS) ? CREATE_NEW : CREATE_ALWAYS;
  win32::WinHandle out(CreateFileW(to, GENERIC_WRITE, 0, nullptr, creation, 0, nullptr));
  if (!out) return FALSE;
  LARGE_INTEGER total;
  GetFileSizeEx(in.get(), &total);
  LARGE_INTEGER done = {};
  std::string block(kBlock, '\0');
  for (int blocks = 0;; ++blocks) {
    if (blocks == steppingCopyFailsAfterBlocks) {
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
    DWORD read = 0;
    DWORD written = 0;
    if (!ReadFile(in.get(), &block[0], kBlock, &read, nullptr)) return FALSE;
    if (read == 0) return TRUE;
    if (!WriteFile(out.get(), block.data(), read, &written, nullptr)) return FALSE;
    done.QuadPart += read;
    const DWORD answer = progress ? progress(total, done, total, done, 1, CALLBACK_CHUNK_FINISHED,
                                             in.get(), out.get(), data)
                                  : PROGRESS_CONTINUE;
    if (answer == PROGRESS_CANCEL || (cancel && *cancel)) {
      out.reset();
      DeleteFileW(to);
      SetLastError(ERROR_REQUEST_ABORTED);
      return FALSE;
    }
  }
}

String text(const std::string& utf8Text) {
  return String::fromUTF8(utf8Text.c_str(), static_cast<int>(utf8Text.size()));
}

std::string utf8(const String& text) {
  if (text.isNull()) return "<null>";
  return static_cast<const char*>(String::toUTF8Z(text).getData());
}

std::string utf8(const std::wstring& text) { return utf8(String::fromWChar(text.c_str())); }

std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Tree treeOf(const std::filesystem::path& root) {
  Tree tree;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = std::filesystem::relative(it->path(), root).generic_string();
    if (it->is_directory() && !it->is_symlink()) {
      tree[name + "/"] = "";
    } else {
      tree[name] = bytesOf(it->path());
    }
  }
  return tree;
}

std::string describe(const CException& error) { return utf8(error.getDescription()); }

P<IURI> uriOf(const std::filesystem::path& path) {
  return windowsPathToURI(String::fromWChar(path.wstring().c_str()));
}

std::string errorTextOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const vemo::CException& error) {
    return describe(error);
  }
  return "<no error>";
}

P<IURI> uriOf(const std::string& text) { return make<CURI>(winfstest::text(text)); }

std::vector<std::string> uriTexts(IConstEnum* uris) {
  std::vector<std::string> result;
  while (uris && uris->hasNext()) {
    PC<IBase> element;
    uris->next(element);
    const IURI* uri = dynamic_cast<const IURI*>(element.get());
    result.push_back(uri ? utf8(uri->toString()) : std::string("<not a URI>"));
  }
  return result;
}

std::string pathOf(const IURI* uri) { return utf8(uriToWindowsPath(uri, false)); }

std::string systemMessage(DWORD code) { return utf8(getSystemErrorMessage(code)); }

namespace {

typedef char*(CDECL* UnixFileName)(LPCWSTR);

UnixFileName unixFileNameFunction() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
}

std::string unixPathOf(const std::filesystem::path& path) {
  char* name = unixFileNameFunction()(path.wstring().c_str());
  if (!name) return std::string();
  std::string result(name);
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Starts a Unix program from the Wine side. Wine hands out no handle to wait on for
// it, so callers wait for its effect.
bool startUnixProgram(const std::wstring& program, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return false;
  }
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  return true;
}

// True once the condition holds, false when it still fails after ten seconds.
bool waitFor(const std::function<bool()>& condition) {
  for (int waited = 0; waited < 10000; waited += 10) {
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

// One argument of a command line, its own quotes escaped as the argument parser wants.
std::wstring quotedWide(const std::string& text) {
  std::wstring argument = L"\"";
  for (char c : text) {
    if (c == '"') argument += L'\\';
    argument += static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  return argument + L"\"";
}

}  // namespace

bool isWine() { return unixFileNameFunction() != nullptr; }

std::filesystem::path unixRootAliasOf(const std::filesystem::path& path) {
  if (!isWine()) return std::filesystem::path();
  const std::string unixPath = unixPathOf(path);
  if (unixPath.empty() || unixPath[0] != '/') return std::filesystem::path();
  std::wstring alias = L"Z:";
  for (char c : unixPath) {
    alias += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  // The drive must be there and map the Unix root itself.
  if (GetFileAttributesW(alias.c_str()) == INVALID_FILE_ATTRIBUTES) return std::filesystem::path();
  return std::filesystem::path(alias);
}

namespace {

bool isLink(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.wstring().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

FolderLink::FolderLink(const std::filesystem::path& link, const std::filesystem::path& target)
    : m_link(link), m_made(false) {
  if (isWine()) {
    std::string unixTarget = unixPathOf(target);
    std::string unixLink = unixPathOf(link);
    if (unixTarget.empty() || unixLink.empty() ||
        !startUnixProgram(L"/bin/ln",
                          L"-s " + quotedWide(unixTarget) + L" " + quotedWide(unixLink))) {
      return;
    }
  } else {
    const DWORD kDirectory = 0x1;
    const DWORD kUnprivileged = 0x2;
    CreateSymbolicLinkW(link.wstring().c_str(), target.wstring().c_str(),
                        kDirectory | kUnprivileged);
  }
  m_made = waitFor([&link] { return isLink(link); });
}

FolderLink::~FolderLink() { removeFolderLink(m_link); }

void removeFolderLink(const std::filesystem::path& link) {
  if (!isLink(link)) return;
  if (isWine()) {
    std::string unixLink = unixPathOf(link);
    if (!unixLink.empty() && startUnixProgram(L"/bin/rm", L"-f " + quotedWide(unixLink))) {
      waitFor([&link] { return !isLink(link); });
    }
  } else {
    RemoveDirectoryW(link.wstring().c_str());
  }
}

namespace {

BOOL CALLBACK collectMessageWindow(HWND window, LPARAM data) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  if (String::fromWChar(name).equals(win32::CMessageWindow::windowClassName())) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
  }
  return TRUE;
}

}  // namespace

std::vector<HWND> messageWindowsOfThisThread() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), &collectMessageWindow,
                    reinterpret_cast<LPARAM>(&windows));
  return windows;
}

namespace {

// Calls visit with the recycle bin's folder and each of its items (relative lists).
template <class Visit>
void forEachRecycleBinItem(Visit visit) {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop))) return;
  ITEMIDLIST* binList = nullptr;
  IShellFolder* bin = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &binList)) &&
      SUCCEEDED(desktop->BindToObject(binList, nullptr, IID_IShellFolder,
                                      reinterpret_cast<void**>(&bin)))) {
    IEnumIDList* items = nullptr;
    if (bin->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                         &items) == S_OK &&
        items) {
      ITEMIDLIST* item = nullptr;
      while (items->Next(1, &item, nullptr) == S_OK) {
        visit(bin, item);
        CoTaskMemFree(item);
      }
      items->Release();
    }
    bin->Release();
  }
  CoTaskMemFree(binList);
  desktop->Release();
}

std::wstring displayName(IShellFolder* folder, ITEMIDLIST* item, SHGDNF flags) {
  STRRET name = {};
  if (FAILED(folder->GetDisplayNameOf(item, flags, &name))) return std::wstring();
  switch (name.uType) {
    case STRRET_WSTR: {
      std::wstring text(name.pOleStr);
      CoTaskMemFree(name.pOleStr);
      return text;
    }
    case STRRET_CSTR:
      return std::wstring(name.cStr, name.cStr + strlen(name.cStr));
    case STRRET_OFFSET: {
      const char* text = reinterpret_cast<const char*>(item) + name.uOffset;
      return std::wstring(text, text + strlen(text));
    }
  }
  return std::wstring();
}

}  // namespace

std::vector<std::wstring> recycleBinNames() {
  std::vector<std::wstring> names;
  forEachRecycleBinItem([&names](IShellFolder* bin, ITEMIDLIST* item) {
    names.push_back(displayName(bin, item, SHGDN_NORMAL));
  });
  return names;
}

bool purgeFromRecycleBin(const std::wstring& name) {
  bool found = false;
  forEachRecycleBinItem([&](IShellFolder* bin, ITEMIDLIST* item) {
    if (displayName(bin, item, SHGDN_NORMAL) != name) return;
    found = true;
    if (isWine()) return;
    IContextMenu* menu = nullptr;
    const ITEMIDLIST* items[] = {item};
    if (FAILED(bin->GetUIObjectOf(nullptr, 1, items, IID_IContextMenu, nullptr,
                                  reinterpret_cast<void**>(&menu)))) {
      return;
    }
    CMINVOKECOMMANDINFO command = {};
    command.cbSize = sizeof(command);
    command.fMask = CMIC_MASK_FLAG_NO_UI;
    command.lpVerb = "delete";
    command.nShow = SW_HIDE;
    menu->InvokeCommand(&command);
    menu->Release();
  });
  // Wine keeps its recycle bin in the Unix user's trash folder.
  if (found && isWine()) {
    std::string file(name.begin(), name.end());
    std::string script = "t=\"${XDG_DATA_HOME:-$HOME/.local/share}/Trash\"; rm -rf \"$t/files/" +
                         file + "\" \"$t/info/" + file + ".trashinfo\"";
    startUnixProgram(L"/bin/sh", L"-c " + quotedWide(script));
    waitFor([&name] {
      std::vector<std::wstring> names = recycleBinNames();
      return std::find(names.begin(), names.end(), name) == names.end();
    });
  }
  return found;
}

}  // namespace winfstest

#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempFolder.h"
#include "vemo/CException.h"
#include "vemo/CObject.h"
#include "vemo/IConstEnum.h"
#include "vemo/ICopyProgressListener.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace winfstest {

// A string with its own copy of the text.
vemo::String text(const std::string& utf8Text);
std::string utf8(const vemo::String& text);
std::string utf8(const std::wstring& text);
std::string describe(const vemo::CException& error);
// The description of the error the call raises; "<no error>" when it raises none.
std::string errorTextOf(const std::function<void()>& call);

// Every file and folder below the root, by its relative path ("/" at the end of a
// folder's), with the bytes of each file; links are listed, not entered.
typedef std::map<std::string, std::string> Tree;
std::string bytesOf(const std::filesystem::path& file);
Tree treeOf(const std::filesystem::path& root);

// The URI of a Windows path (a folder URI when the path ends with a backslash).
vemo::P<vemo::IURI> uriOf(const std::filesystem::path& path);
vemo::P<vemo::IURI> uriOf(const std::string& text);
// The texts of the URIs an enumeration delivers.
std::vector<std::string> uriTexts(vemo::IConstEnum* uris);
// The Windows path of a URI, as UTF-8.
std::string pathOf(const vemo::IURI* uri);

// A copy in blocks of 64 KB that calls the progress routine after each block, as
// Windows does (Wine's CopyFileExW never calls it); after steppingCopyFailsAfterBlocks
// blocks, when not negative, it stops with ERROR_DISK_FULL and leaves what it wrote, as a
// drive that fills up does. A cancel removes the new file, as Windows does.
extern int steppingCopyFailsAfterBlocks;
BOOL WINAPI steppingCopy(const wchar_t* from, const wchar_t* to, LPPROGRESS_ROUTINE progress,
                         void* data, BOOL* cancel, DWORD flags);

// Answers each report with what the test chose and counts the reports.
class ProgressListener : public vemo::CObject, public vemo::ICopyProgressListener {
 public:
  explicit ProgressListener(std::function<bool(int64_t, int64_t)> answer)
      : m_answer(std::move(answer)) {}
  bool onProgress(int64_t bytesDone, int64_t bytesTotal) override {
    ++calls;
    lastDone = bytesDone;
    lastTotal = bytesTotal;
    return m_answer(bytesDone, bytesTotal);
  }
  int calls = 0;
  int64_t lastDone = -1;
  int64_t lastTotal = -1;

 private:
  std::function<bool(int64_t, int64_t)> m_answer;
};

// The system's text for a Windows error code, as UTF-8.
std::string systemMessage(DWORD code);

// True under Wine, whose kernel names the Unix file of a Windows path.
bool isWine();
// Under Wine, the same item spelt through the drive Z:, which maps the Unix root; the
// empty path elsewhere or when there is no such drive.
std::filesystem::path unixRootAliasOf(const std::filesystem::path& path);
// A symbolic link to a folder, made with "ln -s" on the Unix side under Wine, else with
// the Windows call, and removed again at the end of its scope (before the temporary
// folder that holds it, whose removal would follow it). Wine can remove such a link only
// on the Unix side.
class FolderLink {
 public:
  FolderLink(const std::filesystem::path& link, const std::filesystem::path& target);
  ~FolderLink();
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;
  // False when the system refused to make it.
  bool made() const { return m_made; }

 private:
  std::filesystem::path m_link;
  bool m_made;
};

// Removes a folder link made as FolderLink makes it, wherever it is now.
void removeFolderLink(const std::filesystem::path& link);

// The windows of the message-window class that belong to the calling thread.
std::vector<HWND> messageWindowsOfThisThread();

// The display names of the items in the recycle bin.
std::vector<std::wstring> recycleBinNames();
// Removes the items of that name from the recycle bin for good, so that a test leaves
// the bin as it found it; true when one was found.
bool purgeFromRecycleBin(const std::wstring& name);

}  // namespace winfstest

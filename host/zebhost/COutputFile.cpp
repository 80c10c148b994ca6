/*
 * Lets a conversion write under a temporary name beside its target, so that the target appears or
 * changes only on success. The constructor reserves the name with an empty file, commit() moves
 * the finished file into place, and the destructor deletes whatever was not committed. If an
 * environment variable names a note file, it holds the temporary path in the meantime.
 */
#include "host/zebhost/COutputFile.h"

#include <windows.h>

#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/FileChecks.h"
#include "host/zebhost/ShownNames.h"
#include "vemo/win32/WinHandle.h"

namespace zeb2 {
namespace zebhost {

const wchar_t COutputFile::kTemporarySuffix[] = L".zebhost-part";
const char COutputFile::kFinishedMark[] = ":finished";

namespace {

const wchar_t kNoteVariable[] = L"ZEBHOST_PARTIAL_NOTE";

// Folders count names in UTF-16 units here and in UTF-8 bytes on a Unix file system.
size_t unitsOf(const std::wstring& name) { return name.size(); }
size_t bytesOf(const std::wstring& name) { return narrow(name).size(); }

// Both counts must fit: 100 Japanese characters are 100 units but 300 bytes.
bool fits(const std::wstring& name) {
  return unitsOf(name) <= COutputFile::kMaxNameLength &&
         bytesOf(name) <= COutputFile::kMaxNameLength;
}

// Replaces the note's content with the text (none: empties it).
void writeNote(const std::string& text) {
  const wchar_t* note = _wgetenv(kNoteVariable);
  if (!note || !*note) return;
  vemo::win32::WinHandle file(CreateFileW(note, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  // A note that cannot be opened or written is passed over and does not stop the conversion.
  if (file && !text.empty()) {
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

}  // namespace

std::wstring COutputFile::temporaryNameFor(const std::wstring& name, unsigned attempt) {
  // The first attempt has no number; the second for a.opus gives "a.opus.2.zebhost-part".
  const std::wstring tag = attempt > 1 ? L"." + std::to_wstring(attempt) : L"";
  std::wstring plain = name + tag + kTemporarySuffix;
  // Shortening aims only at the final name's own length, so it cannot help when that name does not
  // fit either.
  if (fits(plain) || !fits(name)) return plain;
  // Shortened from the end, whole characters at a time, until it is no longer than
  // the final name in either count.
  std::wstring stem = name;
  while (!stem.empty()) {
    size_t cut = stem.size() - 1;
    // An emoji takes two units; cutting one would leave half a character.
    if (cut > 0 && IS_LOW_SURROGATE(stem[cut]) && IS_HIGH_SURROGATE(stem[cut - 1])) --cut;
    stem.erase(cut);
    std::wstring shortened = stem + L"~" + tag + kTemporarySuffix;
    if (unitsOf(shortened) <= unitsOf(name) && bytesOf(shortened) <= bytesOf(name)) {
      return shortened;
    }
  }
  return plain;
}

COutputFile::COutputFile(const std::wstring& path, const std::vector<std::wstring>& inputs)
    : m_path(path) {
  checkOutputPath(path, inputs);
  // "out\a.opus" splits into "out\" and "a.opus"; without a separator the folder is empty and the
  // path stays relative.
  size_t slash = path.find_last_of(L"\\/");
  size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
  const std::wstring folder = path.substr(0, nameStart);
  const std::wstring name = path.substr(nameStart);
  // Starts as "exists" to enter the loop. Only a taken name leads to another attempt; other errors
  // end it.
  DWORD failure = ERROR_FILE_EXISTS;
  for (unsigned attempt = 1; attempt <= kMaxAttempts && failure == ERROR_FILE_EXISTS; ++attempt) {
    m_temporaryPath = folder + temporaryNameFor(name, attempt);
    // CREATE_NEW refuses an existing file, so nobody else's is overwritten.
    vemo::win32::WinHandle file(CreateFileW(m_temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    failure = file ? ERROR_SUCCESS : GetLastError();
  }
  if (failure != ERROR_SUCCESS) {
    throw CZebHostError("cannot write " + shownName(path) + ": " + openFailureText(failure));
  }
  showPathAs(m_temporaryPath, shownName(path));
  writeNote(narrow(m_temporaryPath));
}

// Call this once the output objects are gone, as commit() and the destructor both empty the note.
void COutputFile::markRunFinished() { writeNote(kFinishedMark); }

COutputFile::~COutputFile() {
  if (!m_committed) DeleteFileW(m_temporaryPath.c_str());
  writeNote("");
}

void COutputFile::commit() {
  // If the move fails, m_committed stays false and the destructor still removes the temporary
  // file.
  if (!MoveFileExW(m_temporaryPath.c_str(), m_path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    throw CZebHostError("cannot write " + shownName(m_path) + ": " +
                        openFailureText(GetLastError()));
  }
  m_committed = true;
  writeNote("");
}

}  // namespace zebhost
}  // namespace zeb2

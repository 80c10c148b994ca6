#pragma once
#include <string>
#include <vector>

namespace zeb2 {
namespace zebhost {

// An output file written under a temporary name beside its final one and renamed only
// when the conversion has succeeded: a failed or interrupted conversion leaves no
// partial file, and an earlier file of that name stays until it is replaced. The
// temporary file is always a new one, made by this run alone: a second run writing the
// same output at the same time, or a file left by a crashed run, is never truncated,
// renamed into place or deleted by this one.
//
// When the environment names a note file (ZEBHOST_PARTIAL_NOTE, set by the wrapper
// script), the temporary file's path is kept in it while the file exists, so that the
// script can remove the file after the program was killed outright; a run that ends
// with success says so in the note last (markRunFinished()), so that the script can
// tell it from a program that Wine ended with status 0 part way.
class COutputFile {
 public:
  // Writes the finished mark into the note, if there is one.
  static void markRunFinished();
  // The note's content once the run has finished: no path begins with it.
  static const char kFinishedMark[];

  // Checks the output (see checkOutputPath()) and creates the temporary file, so that a
  // folder that cannot be written fails before any work; throws CZebHostError.
  explicit COutputFile(const std::wstring& path, const std::vector<std::wstring>& inputs = {});
  // Deletes the temporary file unless it was committed.
  ~COutputFile();
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Where to write; closed before commit().
  const std::wstring& temporaryPath() const { return m_temporaryPath; }
  // Moves the temporary file to the final name, replacing what is there; throws
  // CZebHostError when it cannot.
  void commit();

  // The temporary file's name for a final name: never longer than the final name where
  // the suffix would push it past the longest name a folder holds. Attempts after the
  // first carry their number, for when another run's temporary file has the name.
  static std::wstring temporaryNameFor(const std::wstring& name, unsigned attempt = 1);

  // How many names are tried before the temporary file is given up.
  static const unsigned kMaxAttempts = 100;

  static const wchar_t kTemporarySuffix[];
  static const size_t kMaxNameLength = 255;

 private:
  std::wstring m_path;
  std::wstring m_temporaryPath;
  bool m_committed = false;
};

}  // namespace zebhost
}  // namespace zeb2

/*
 * Loads the plug-in module, opens its readers and writers and turns their failures into messages
 * for the user. The plug-in explains itself in the host's log, so each operation takes a mark
 * first and afterwards reads just the entries added since. Entries are sorted into failures and
 * warnings by their text. A mark is a position in the log, so the log must not be cleared while
 * one is in use.
 */
#include "host/zebhost/CHostSession.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "host/SettingsRecords.h"
#include "host/TextConversion.h"
#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/FileChecks.h"
#include "host/zebhost/ShownNames.h"
#include "vemo/CURI.h"
#include "vemo/Cast.h"
#include "zeb2/audio/CAudioChunk.h"

namespace zeb2 {
namespace zebhost {

const char CHostSession::kDataCutEntry[] = "op_read returned '-137'";

namespace {

const wchar_t kModuleName[] = L"zeb2_opus.dll";

// The reader's entry for a file that holds no Opus stream.
const char kNotOggOpusEntry[] = "op_open_callbacks returned '-132'";
const char kNotOggOpusText[] = "not an Ogg Opus file";

// The reader's entry for a hole in the data, which it reads past.
bool isWarningEntry(const std::string& text) {
  // The closing quote matters: without it a code such as -30 would match as well.
  return text.find("op_read returned '-3'") != std::string::npos;
}

// What the plug-in writes to the host's log when a library call or an open fails.
bool isFailureEntry(const std::string& text) {
  // A hole's entry also contains "returned '", so it has to be sorted out first. Below, both
  // spellings are searched because find() is case-sensitive; the small one is what the host's
  // logException() writes.
  if (isWarningEntry(text)) return false;
  return text.find("returned '") != std::string::npos ||
         text.find("Exception") != std::string::npos || text.find("exception") != std::string::npos;
}

// The result is the host's own std::string, so a message built from it no longer needs the
// module's exception.
std::string describe(const vemo::CException& error) {
  return withShownNames(host::toUtf8(error.getName()) + ": " +
                        host::toUtf8(error.getDescription()));
}

// The module names the file by its URI: messages show the user's name for it instead.
vemo::P<vemo::IURI> shownFileUri(const std::wstring& path) {
  vemo::P<vemo::IURI> uri = CHostSession::fileUri(path);
  // Registers the same encoded text that fileUri() puts in the URI, so that it matches what the
  // module quotes.
  showTextAs(host::toUtf8(CHostSession::fileUriText(path)), shownName(path));
  return uri;
}

}  // namespace

// The module is declared first in the class and so destroyed last: the plug-in object, whose code
// lies in the module, is released before it.
CHostSession::CHostSession() : m_module(modulePath()), m_host(vemo::make<host::CStandInHost>()) {
  m_plugin = m_module.createPlugin(m_host.get());
  if (!m_plugin) throw CZebHostError("the plug-in module made no plug-in object");
}

std::wstring CHostSession::modulePath() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  // The returned length leaves out the terminator, so this cuts the unused rest of the buffer.
  path.resize(length);
  return (std::filesystem::path(path).parent_path() / kModuleName).wstring();
}

vemo::P<vemo::IURI> CHostSession::fileUri(const std::wstring& path) {
  return vemo::make<vemo::CURI>(fileUriText(path));
}

vemo::String CHostSession::fileUriText(const std::wstring& path) {
  std::wstring absolute = std::filesystem::absolute(path).wstring();
  // Changed before encoding, while the separators are still plain: D:\music\a.opus is
  // D:/music/a.opus by then.
  std::replace(absolute.begin(), absolute.end(), L'\\', L'/');
  vemo::String encoded = vemo::CURI::percentEncode(
      vemo::String::fromWChar(absolute.c_str(), static_cast<int>(absolute.size())),
      vemo::CURI::kPathAllowed);
  return vemo::String(L"file:///") + encoded;
}

vemo::P<common::IAudioSource> CHostSession::openSource(const std::wstring& path,
                                                       const WavFormat& wanted) {
  checkInputFile(path);
  // Taken before the reader is made, so the messages below can quote entries from its creation as
  // well as its opening.
  size_t mark = logMark();
  common::AudioSourceSettings settings =
      host::makeSourceSettings(wanted.sampleRate, wanted.channels, wanted.bytesPerSample);
  vemo::P<common::ISource> source;
  m_plugin->createSource(source, shownFileUri(path).get(), common::kKindSource, 0, &settings);
  common::IAudioSource* audio = vemo::cast<common::IAudioSource>(source);
  if (!audio)
    throw CZebHostError(shownName(path) + ": the plug-in made no reader" +
                        entriesSince(mark, Entries::All));
  try {
    audio->open();
  } catch (const vemo::CException& error) {
    throw CZebHostError(shownName(path) + ": cannot open: " + describe(error) + reasonSince(mark));
  }
  // Opening can also fail without an exception, so the state is checked as well.
  if (!audio->isOpen()) {
    // The log shows this common mistake, which gets a short message without the log lines.
    if (loggedSince(mark, kNotOggOpusEntry)) {
      throw CZebHostError("cannot read " + shownName(path) + ": " + kNotOggOpusText);
    }
    throw CZebHostError(shownName(path) + ": the reader refused the file" + reasonSince(mark));
  }
  return audio;
}

vemo::P<common::IAudioFormat> CHostSession::openFormat(const std::wstring& path,
                                                       const WavFormat& input, int bitrate,
                                                       const std::wstring& shownPath) {
  const std::string name = shownName(shownPath.empty() ? path : shownPath);
  size_t mark = logMark();
  common::AudioFormatSettings settings =
      host::makeFormatSettings(input.sampleRate, input.channels, input.bytesPerSample);
  vemo::P<common::IFormat> format;
  m_plugin->createFormat(format, shownFileUri(path).get(), common::kKindFormat, 0, &settings);
  common::IAudioFormat* audio = vemo::cast<common::IAudioFormat>(format);
  if (!audio)
    throw CZebHostError(name + ": the plug-in made no writer" + entriesSince(mark, Entries::All));
  audio->setBitrate(bitrate, 0, 0);
  // Unlike in openSource(), an exception from open() leaves as it is, so callers need run() around
  // this method to get a host error.
  audio->open();
  if (!audio->isOpen()) {
    throw CZebHostError(name + ": the writer did not open" + reasonSince(mark));
  }
  return audio;
}

vemo::P<audio::IAudioChunk> CHostSession::makeChunk(double time, const void* data, int bytes) {
  // Taken from the same memory manager that the plug-in gets from the host.
  vemo::P<vemo::IMemoryBlock> block = m_host->memory()->allocate(bytes);
  block->assign(data, bytes);
  return vemo::make<audio::CAudioChunk>(time, block.get());
}

// The count is also the index of the next entry: with 5 entries the mark is 5 and the first new
// one is entries[5].
size_t CHostSession::logMark() const { return m_host->log()->entries().size(); }

bool CHostSession::loggedSince(size_t mark, const std::string& text) const {
  std::vector<host::CRecordingHostLog::Entry> entries = m_host->log()->entries();
  for (size_t i = mark; i < entries.size(); ++i) {
    if (entries[i].text.find(text) != std::string::npos) return true;
  }
  return false;
}

void CHostSession::checkLogSince(size_t mark, const std::string& what) const {
  std::string failures = entriesSince(mark, Entries::Failures);
  // The failures text begins with a line break, so the log lines stand below the message.
  if (!failures.empty()) throw CZebHostError(what + " failed" + failures);
}

// When the action succeeds the log is not looked at; logged failures that raised nothing need
// checkLogSince().
void CHostSession::run(const std::string& what, const std::function<void()>& action) const {
  size_t mark = logMark();
  try {
    action();
  } catch (const CZebHostError&) {
    // Passed on unchanged: the message is already fit for the user, and a CInterruptedError keeps
    // its type, so callers can tell it from a failure.
    throw;
  } catch (const vemo::CException& error) {
    throw CZebHostError(what + " failed: " + describe(error) + reasonSince(mark));
  } catch (const std::exception& error) {
    throw CZebHostError(what + " failed: " + error.what() + reasonSince(mark));
  }
}

std::string CHostSession::warningsSince(size_t mark) const {
  return entriesSince(mark, Entries::Warnings);
}

std::string CHostSession::entriesSince(size_t mark, Entries which) const {
  std::vector<host::CRecordingHostLog::Entry> entries = m_host->log()->entries();
  std::string text;
  for (size_t i = mark; i < entries.size(); ++i) {
    if (which == Entries::Failures && !isFailureEntry(entries[i].text)) continue;
    if (which == Entries::Warnings && !isWarningEntry(entries[i].text)) continue;
    // Each entry brings its own line break, so the result can be appended to any message, and an
    // empty result means no entry matched.
    text += "\n  plug-in log: " + withShownNames(entries[i].text);
  }
  return text;
}

std::string CHostSession::reasonSince(size_t mark) const {
  std::string failures = entriesSince(mark, Entries::Failures);
  // A refusal with no failure entry still shows what the plug-in said.
  return failures.empty() ? entriesSince(mark, Entries::All) : failures;
}

}  // namespace zebhost
}  // namespace zeb2

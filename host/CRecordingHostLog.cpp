/*
 * Keeps log entries in the order they arrive, for tests and error messages to read back later.
 * Both logging calls turn their text into UTF-8 first and then meet in record(), which appends and
 * may echo. One mutex guards the list, the level and the echo flag.
 */
#include "host/CRecordingHostLog.h"

#include <cstdio>

#include "host/TextConversion.h"
#include "vemo/CException.h"

namespace zeb2 {
namespace host {

// The level is only stored and handed back: record() keeps entries of every level.
int CRecordingHostLog::getLevel() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_level;
}

void CRecordingHostLog::write(int level, const vemo::String& text) { record(level, toUtf8(text)); }

// The reserved number takes the place of the entry's level.
void CRecordingHostLog::logException(int reserved, const vemo::CException& error) {
  record(reserved, "exception: " + toUtf8(error.getDescription()));
}

void CRecordingHostLog::record(int level, const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.push_back(Entry{level, text});
  // Echoing under the lock keeps the lines on standard error in the same order as the list.
  if (m_echo) std::fprintf(stderr, "[host log %d] %s\n", level, text.c_str());
}

void CRecordingHostLog::setLevel(int level) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_level = level;
}

void CRecordingHostLog::setEcho(bool echo) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_echo = echo;
}

// Returns a copy, so the caller can walk it without the lock while others go on writing.
std::vector<CRecordingHostLog::Entry> CRecordingHostLog::entries() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_entries;
}

bool CRecordingHostLog::contains(const std::string& text) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const Entry& entry : m_entries) {
    if (entry.text.find(text) != std::string::npos) return true;
  }
  return false;
}

void CRecordingHostLog::clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.clear();
}

}  // namespace host
}  // namespace zeb2

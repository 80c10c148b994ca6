#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "vemo/CObject.h"
#include "zeb2/common/IHostLog.h"

namespace zeb2 {
namespace host {

// The stand-in host's log: records every entry as (level, UTF-8 text) and can echo
// the entries to standard error.
class CRecordingHostLog : public vemo::CObject, public common::IHostLog {
 public:
  struct Entry {
    int level;
    std::string text;
  };

  int getLevel() override;
  void write(int level, const vemo::String& text) override;
  void logException(int reserved, const vemo::CException& error) override;

  void setLevel(int level);
  void setEcho(bool echo);
  std::vector<Entry> entries() const;
  // Whether any entry contains the text.
  bool contains(const std::string& text) const;
  void clear();

 private:
  void record(int level, const std::string& text);

  mutable std::mutex m_mutex;
  std::vector<Entry> m_entries;
  int m_level = 3;
  bool m_echo = false;
};

}  // namespace host
}  // namespace zeb2

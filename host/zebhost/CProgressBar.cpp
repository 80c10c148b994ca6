#include "host/zebhost/CProgressBar.h"

#include <io.h>

#include <algorithm>

namespace zeb2 {
namespace zebhost {

const double CProgressBar::kMinSeconds = 5.0;

namespace {
const int kBarWidth = 40;
}

CProgressBar::CProgressBar(const std::string& label, double totalSeconds, std::FILE* out)
    : CProgressBar(label, totalSeconds, out, isTerminal(out)) {}

CProgressBar::CProgressBar(const std::string& label, double totalSeconds, std::FILE* out,
                           bool terminal)
    : m_label(label),
      m_totalSeconds(totalSeconds),
      m_out(out),
      m_shown(terminal && totalSeconds > kMinSeconds) {}

bool CProgressBar::isTerminal(std::FILE* out) { return _isatty(_fileno(out)) != 0; }

CProgressBar::~CProgressBar() {
  // A bar left by an error still ends its line before the message.
  if (m_shown && m_percent >= 0) std::fputc('\n', m_out);
}

void CProgressBar::update(double secondsDone) {
  if (!m_shown) return;
  int percent = static_cast<int>(100.0 * secondsDone / m_totalSeconds);
  draw(std::max(0, std::min(100, percent)));
}

void CProgressBar::finish() {
  if (!m_shown) return;
  draw(100);
  std::fputc('\n', m_out);
  m_shown = false;
}

std::string CProgressBar::line(const std::string& label, int percent) {
  int filled = percent * kBarWidth / 100;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(kBarWidth - filled), '.');
  return label + " [" + bar + "] " + std::to_string(percent) + "%";
}

void CProgressBar::draw(int percent) {
  if (percent == m_percent) return;
  m_percent = percent;
  // One write for the whole line: the C runtime writes an unbuffered stream (stderr) a
  // character at a time otherwise, each a system call.
  const std::string text = "\r" + line(m_label, percent);
  std::fwrite(text.data(), 1, text.size(), m_out);
  std::fflush(m_out);
}

}  // namespace zebhost
}  // namespace zeb2

#pragma once
#include <cstdio>
#include <string>

namespace zeb2 {
namespace zebhost {

// A one-line progress bar on standard error, shown only for conversions long enough
// to be waited for and only on a terminal (redirected output gets no carriage
// returns); redrawn when the shown percentage changes.
class CProgressBar {
 public:
  CProgressBar(const std::string& label, double totalSeconds, std::FILE* out = stderr);
  // As if out were a terminal or not.
  CProgressBar(const std::string& label, double totalSeconds, std::FILE* out, bool terminal);
  ~CProgressBar();

  void update(double secondsDone);
  // Draws 100 % and ends the line; later updates draw nothing.
  void finish();
  bool isShown() const { return m_shown; }
  // The line as drawn for a percentage, without the carriage return.
  static std::string line(const std::string& label, int percent);
  static bool isTerminal(std::FILE* out);

  static const double kMinSeconds;

 private:
  void draw(int percent);

  std::string m_label;
  double m_totalSeconds;
  std::FILE* m_out;
  bool m_shown;
  int m_percent = -1;
};

}  // namespace zebhost
}  // namespace zeb2

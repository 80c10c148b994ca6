#pragma once
#include <string>
#include <vector>

namespace zeb2 {
namespace zebhost {

enum class Command { RoundTrip, Encode, Decode, Info, Compare, Help };

// Everything a run of the program was asked to do; values not given keep these defaults.
struct Options {
  Command command = Command::RoundTrip;
  std::wstring input;
  std::wstring output;
  int bitrate = 128000;
  int sampleRate = 48000;
  int channels = 0;  // 0: as many as the file has
  int bytesPerSample = 2;
  double seekSeconds = 0.0;
  int maxLag = 2400;       // compare: frames tried either way when lining up
  int lagTolerance = -1;   // compare: largest shift that passes; -1 any
  double minSnrDb = -1e9;  // compare: lowest ratio that passes
};

// Parses the arguments after the program name; throws CZebHostError with a message
// fit for the user (the usage text follows it where that helps).
class CCommandLine {
 public:
  static Options parse(const std::vector<std::wstring>& arguments);

  static const char kUsage[];

 private:
  static Command commandOf(const std::wstring& word);
  static size_t fileCount(Command command);
  static void applyOption(Command command, const std::wstring& name, const std::wstring& value,
                          Options& options);
};

}  // namespace zebhost
}  // namespace zeb2

/*
 * Turns the program's arguments into Options, or throws CZebHostError with text for the user. The
 * first argument picks the command, the rest is searched for a help request, and only then are
 * options and file names read. Two tables drive this: one maps words to commands and file counts,
 * the other ties each option to its command and setter. A new option needs a row there and a
 * mention in the usage text.
 */
#include "host/zebhost/CCommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/WavFormat.h"

namespace zeb2 {
namespace zebhost {

const char CCommandLine::kUsage[] =
    "usage:\n"
    "  zebhost                      round trip of a generated stereo signal\n"
    "  zebhost encode IN.wav OUT.opus [--bitrate N]     IN.wav of 1 or 2 channels\n"
    "  zebhost decode IN.opus OUT.wav [--rate R] [--channels C] [--bytes B] [--seek S]\n"
    "                               --seek S starts S whole seconds in\n"
    "  zebhost info FILE.opus\n"
    "  zebhost compare REF.wav TEST.wav [--max-lag N] [--lag-tolerance N] [--min-snr DB]\n";

namespace {

// A year: far past the end of any file, far below where whole numbers stop being exact.
const double kMaxSeekSeconds = 365.0 * 24 * 3600;

// A command may have several rows, as Help does. fileCount() takes the first one that matches, so
// rows of the same command must agree on the number of files.
struct CommandName {
  const wchar_t* word;
  Command command;
  size_t files;
};

const wchar_t kHelpOption[] = L"--help";
const wchar_t kShortHelpOption[] = L"-h";

bool isHelpOption(const std::wstring& argument) {
  return argument == kHelpOption || argument == kShortHelpOption;
}

const CommandName kCommands[] = {
    {L"encode", Command::Encode, 2},      {L"decode", Command::Decode, 2},
    {L"info", Command::Info, 1},          {L"compare", Command::Compare, 2},
    {L"help", Command::Help, 0},          {kHelpOption, Command::Help, 0},
    {kShortHelpOption, Command::Help, 0},
};

// Being noreturn lets commandOf() end in this call without returning a value.
[[noreturn]] void usageError(const std::string& message) {
  throw CZebHostError(message + "\n" + CCommandLine::kUsage);
}

long wholeNumber(const std::wstring& name, const std::wstring& text, long low, long high) {
  // wcstol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  wchar_t* end = nullptr;
  long value = std::wcstol(text.c_str(), &end, 10);
  // Empty text needs its own test, as it would otherwise parse as 0 with nothing left over. For
  // "12k" the end pointer stops at the "k", which refuses it.
  if (text.empty() || *end != L'\0' || errno == ERANGE || value < low || value > high) {
    usageError(narrow(name) + " wants a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not '" + narrow(text) + "'");
  }
  return value;
}

double decimalNumber(const std::wstring& name, const std::wstring& text, double low) {
  wchar_t* end = nullptr;
  double value = std::wcstod(text.c_str(), &end);
  // Written as a negated comparison so that "nan" is refused too: every comparison with NaN is
  // false.
  if (text.empty() || *end != L'\0' || !(value >= low)) {
    char lowText[32];
    std::snprintf(lowText, sizeof lowText, "%g", low);
    usageError(narrow(name) + " wants a number of at least " + lowText + ", not '" + narrow(text) +
               "'");
  }
  return value;
}

// The reader seeks to whole seconds: a fraction is refused rather than dropped.
double wholeSeconds(const std::wstring& name, const std::wstring& text) {
  double value = decimalNumber(name, text, 0.0);
  // 12 passes and 12.5 differs from its floor. Infinity equals its own floor, so it is the upper
  // bound that refuses "inf".
  if (value != std::floor(value) || value > kMaxSeekSeconds) {
    // As a long the limit prints as 31536000, without the decimals std::to_string gives a double.
    usageError(narrow(name) + " takes whole seconds from 0 to " +
               std::to_string(static_cast<long>(kMaxSeekSeconds)) + ", not '" + narrow(text) + "'");
  }
  return value;
}

// Which option belongs to which command, and what it sets.
const struct {
  // The name goes on to the setter so that its error message can quote the option.
  const wchar_t* name;
  Command command;
  void (*apply)(const std::wstring& name, const std::wstring& value, Options& options);
} kOptionRules[] = {
    {L"--bitrate", Command::Encode,
     [](const std::wstring& n, const std::wstring& v, Options& o) {
       // The range is checked while the value is still a long, so the cast to int loses nothing.
       o.bitrate = static_cast<int>(wholeNumber(n, v, 500, 10000000));
     }},
    {L"--rate", Command::Decode,
     [](const std::wstring& n, const std::wstring& v, Options& o) {
       o.sampleRate = static_cast<int>(wholeNumber(n, v, 1000, kMaxSampleRate));
     }},
    {L"--channels", Command::Decode,
     [](const std::wstring& n, const std::wstring& v, Options& o) {
       o.channels = static_cast<int>(wholeNumber(n, v, 1, 8));
     }},
    {L"--bytes", Command::Decode,
     [](const std::wstring& n, const std::wstring& v, Options& o) {
       o.bytesPerSample = static_cast<int>(wholeNumber(n, v, 1, 4));
     }},
    {L"--seek", Command::Decode,
     [](const std::wstring& n, const std::wstring& v, Options& o) {
       o.seekSeconds = wholeSeconds(n, v);
     }},
    {L"--max-lag", Command::Compare,
     [](const std::wstring& n, const std::wstring& v, Options& o) {
       o.maxLag = static_cast<int>(wholeNumber(n, v, 0, 96000));
     }},
    {L"--lag-tolerance", Command::Compare,
     [](const std::wstring& n, const std::wstring& v, Options& o) {
       // The default of -1 cannot be typed: leaving the option out is how any shift is accepted.
       o.lagTolerance = static_cast<int>(wholeNumber(n, v, 0, 96000));
     }},
    {L"--min-snr", Command::Compare,
     [](const std::wstring& n, const std::wstring& v, Options& o) {
       o.minSnrDb = decimalNumber(n, v, -1000.0);
     }},
};

}  // namespace

Options CCommandLine::parse(const std::vector<std::wstring>& arguments) {
  Options options;
  // RoundTrip has no word in the command table; giving no arguments is the way to ask for it.
  if (arguments.empty()) return options;
  options.command = commandOf(arguments[0]);
  if (options.command == Command::Help) return options;
  // Help asked for anywhere is help, as with any command-line tool.
  for (size_t i = 1; i < arguments.size(); ++i) {
    // Searched before any option is read, so "encode --bitrate -h" shows the help instead of
    // complaining about the bitrate.
    if (isHelpOption(arguments[i])) {
      options.command = Command::Help;
      return options;
    }
  }
  std::vector<std::wstring> files;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    // A lone "--" and anything with a single dash fall through to the file names.
    if (argument.size() > 2 && argument.compare(0, 2, L"--") == 0) {
      // "--name=value" as one argument, or the value in the next.
      size_t equals = argument.find(L'=');
      // Only the first "=" splits. "--rate=" passes an empty value, which the number parsers
      // refuse.
      if (equals != std::wstring::npos) {
        applyOption(options.command, argument.substr(0, equals), argument.substr(equals + 1),
                    options);
        continue;
      }
      // The next argument is the value whatever it looks like, which is what lets "--min-snr -20"
      // work.
      if (i + 1 >= arguments.size()) usageError(narrow(argument) + " needs a value");
      applyOption(options.command, argument, arguments[i + 1], options);
      ++i;
    } else {
      files.push_back(argument);
    }
  }
  // Help has already returned and every other command in the table takes one or two files, so
  // files[0] exists once this check passes.
  if (files.size() != fileCount(options.command)) {
    usageError(narrow(arguments[0]) + " takes " + std::to_string(fileCount(options.command)) +
               " file name(s), " + std::to_string(files.size()) + " given");
  }
  options.input = files[0];
  if (files.size() > 1) options.output = files[1];
  return options;
}

Command CCommandLine::commandOf(const std::wstring& word) {
  for (const CommandName& name : kCommands) {
    if (word == name.word) return name.command;
  }
  usageError("unknown command '" + narrow(word) + "'");
}

size_t CCommandLine::fileCount(Command command) {
  for (const CommandName& name : kCommands) {
    if (name.command == command) return name.files;
  }
  // Reached for a command without a table row, such as RoundTrip, which parse() never asks about.
  return 0;
}

// An option given twice keeps its last value, since each call overwrites the field.
void CCommandLine::applyOption(Command command, const std::wstring& name, const std::wstring& value,
                               Options& options) {
  for (const auto& rule : kOptionRules) {
    if (name != rule.name) continue;
    // A known option under the wrong command, such as "decode --bitrate 64000", gets a clearer
    // message than an unknown one.
    if (rule.command != command) usageError(narrow(name) + " does not apply to this command");
    rule.apply(name, value, options);
    return;
  }
  usageError("unknown option " + narrow(name));
}

}  // namespace zebhost
}  // namespace zeb2

// What the command line asks for, and the messages for what it gets wrong.
#include <gtest/gtest.h>

#include "host/zebhost/CCommandLine.h"
#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/Commands.h"

using namespace zeb2::zebhost;

// Each case passes its arguments to CCommandLine::parse and compares the returned Options with an
// expected set field by field. parse gets no program name, so the first argument is the command.
TEST(CommandLine, ArgumentsGiveOptions) {
  struct Case {
    const char* what;
    std::vector<std::wstring> arguments;
    Options expected;
  };
  // Starts from a default Options, so a field that neither the parameters nor change sets must
  // come back from parse at its default. The auto parameter lets each case pass its own lambda.
  auto with = [](Command command, std::wstring input, std::wstring output, auto change) {
    Options options;
    options.command = command;
    options.input = input;
    options.output = output;
    change(options);
    return options;
  };
  // For cases whose options all stay at their defaults.
  auto same = [](Options&) {};
  // A help flag wins wherever it stands: "decode a.opus -h b.wav" expects Help with empty input
  // and output, so the file names already read are dropped. The bare word help is a command only
  // in first place; after info it is the input file.
  const Case cases[] = {
      {"no arguments: the round trip", {}, Options()},
      {"help", {L"help"}, with(Command::Help, L"", L"", same)},
      {"--help", {L"--help"}, with(Command::Help, L"", L"", same)},
      {"encode with the default bitrate",
       {L"encode", L"in.wav", L"out.opus"},
       with(Command::Encode, L"in.wav", L"out.opus", same)},
      {"encode with a bitrate",
       {L"encode", L"in.wav", L"out.opus", L"--bitrate", L"64000"},
       with(Command::Encode, L"in.wav", L"out.opus", [](Options& o) { o.bitrate = 64000; })},
      {"options before the files",
       {L"encode", L"--bitrate", L"96000", L"in.wav", L"out.opus"},
       with(Command::Encode, L"in.wav", L"out.opus", [](Options& o) { o.bitrate = 96000; })},
      {"decode with defaults",
       {L"decode", L"a.opus", L"b.wav"},
       with(Command::Decode, L"a.opus", L"b.wav", same)},
      {"decode with every option",
       {L"decode", L"a.opus", L"b.wav", L"--rate", L"22050", L"--channels", L"6", L"--bytes", L"3",
        L"--seek", L"2"},
       with(Command::Decode, L"a.opus", L"b.wav",
            [](Options& o) {
              // All four values differ from one another, so a value stored in the wrong field
              // shows up.
              o.sampleRate = 22050;
              o.channels = 6;
              o.bytesPerSample = 3;
              o.seekSeconds = 2.0;
            })},
      {"Windows paths with spaces",
       {L"info", L"Z:\\tmp\\my file.opus"},
       with(Command::Info, L"Z:\\tmp\\my file.opus", L"", same)},
      {"--name=value",
       {L"decode", L"a.opus", L"b.wav", L"--rate=22050", L"--seek=3", L"--channels", L"1"},
       with(Command::Decode, L"a.opus", L"b.wav",
            [](Options& o) {
              // Both spellings may be mixed in one call: --rate and --seek carry their value after
              // "=", --channels takes the next argument.
              o.sampleRate = 22050;
              o.seekSeconds = 3.0;
              o.channels = 1;
            })},
      {"a command's --help", {L"encode", L"--help"}, with(Command::Help, L"", L"", same)},
      {"-h among the files",
       {L"decode", L"a.opus", L"-h", L"b.wav"},
       with(Command::Help, L"", L"", same)},
      {"help spelled as a file name stays a file",
       {L"info", L"help"},
       with(Command::Info, L"help", L"", same)},
      {"compare with limits",
       {L"compare", L"r.wav", L"t.wav", L"--min-snr", L"12.5", L"--lag-tolerance", L"3",
        L"--max-lag", L"100"},
       with(Command::Compare, L"r.wav", L"t.wav",
            [](Options& o) {
              o.minSnrDb = 12.5;
              o.lagTolerance = 3;
              o.maxLag = 100;
            })},
  };
  for (const Case& c : cases) {
    // An exception from parse would end the whole test here, and the cases after it would not run.
    Options parsed = CCommandLine::parse(c.arguments);
    const Options& e = c.expected;
    // The comparison names each field by hand, so a field added to Options goes unchecked until it
    // gets a line here. EXPECT lets one run report every field that differs.
    EXPECT_EQ(parsed.command, e.command) << c.what;
    EXPECT_EQ(parsed.input, e.input) << c.what;
    EXPECT_EQ(parsed.output, e.output) << c.what;
    EXPECT_EQ(parsed.bitrate, e.bitrate) << c.what;
    EXPECT_EQ(parsed.sampleRate, e.sampleRate) << c.what;
    EXPECT_EQ(parsed.channels, e.channels) << c.what;
    EXPECT_EQ(parsed.bytesPerSample, e.bytesPerSample) << c.what;
    EXPECT_DOUBLE_EQ(parsed.seekSeconds, e.seekSeconds) << c.what;
    EXPECT_EQ(parsed.maxLag, e.maxLag) << c.what;
    EXPECT_EQ(parsed.lagTolerance, e.lagTolerance) << c.what;
    EXPECT_DOUBLE_EQ(parsed.minSnrDb, e.minSnrDb) << c.what;
  }
}

// Every case must make parse throw a CZebHostError whose text holds the case's message and the
// usage help.
TEST(CommandLine, MistakesAreExplained) {
  struct Case {
    const char* what;
    std::vector<std::wstring> arguments;
    // Only a part of the error text, searched for anywhere in it, so a case may leave out the
    // range or the quoted value.
    const char* message;
  };
  // Similar mistakes get different messages. A trailing --bitrate "needs a value", while
  // "--bitrate=" has an empty one and fails as a number, quoted as ''. For --seek, -1 and soon
  // fail as numbers of at least 0; 10.7 and inf pass that step and fail the whole-seconds range.
  const Case cases[] = {
      {"unknown command", {L"play", L"a.opus"}, "unknown command 'play'"},
      {"missing output file", {L"encode", L"in.wav"}, "encode takes 2 file name(s), 1 given"},
      {"one file too many", {L"info", L"a.opus", L"b.opus"}, "info takes 1 file name(s), 2 given"},
      {"option without a value",
       {L"encode", L"a.wav", L"b.opus", L"--bitrate"},
       "--bitrate needs a value"},
      {"bitrate not a number",
       {L"encode", L"a.wav", L"b.opus", L"--bitrate", L"fast"},
       "--bitrate wants a whole number from 500 to 10000000, not 'fast'"},
      {"trailing letters",
       {L"decode", L"a.opus", L"b.wav", L"--rate", L"44100Hz"},
       "--rate wants a whole number"},
      {"zero channels",
       {L"decode", L"a.opus", L"b.wav", L"--channels", L"0"},
       "--channels wants a whole number from 1 to 8, not '0'"},
      {"five bytes a sample",
       {L"decode", L"a.opus", L"b.wav", L"--bytes", L"5"},
       "--bytes wants a whole number from 1 to 4"},
      {"negative seek",
       {L"decode", L"a.opus", L"b.wav", L"--seek", L"-1"},
       "--seek wants a number of at least 0, not '-1'"},
      {"seek that is no number",
       {L"decode", L"a.opus", L"b.wav", L"--seek", L"soon"},
       "--seek wants a number of at least 0, not 'soon'"},
      {"seek to a fraction of a second",
       {L"decode", L"a.opus", L"b.wav", L"--seek", L"10.7"},
       "--seek takes whole seconds from 0 to 31536000, not '10.7'"},
      {"seek to infinity",
       {L"decode", L"a.opus", L"b.wav", L"--seek", L"inf"},
       "--seek takes whole seconds from 0 to 31536000, not 'inf'"},
      {"signal ratio that is no number",
       {L"compare", L"a.wav", L"b.wav", L"--min-snr", L"high"},
       "--min-snr wants a number of at least -1000, not 'high'"},
      {"option of another command",
       {L"encode", L"a.wav", L"b.opus", L"--rate", L"8000"},
       "--rate does not apply to this command"},
      {"--name= without a value",
       {L"encode", L"a.wav", L"b.opus", L"--bitrate="},
       "--bitrate wants a whole number from 500 to 10000000, not ''"},
      {"--name=value of an unknown option",
       {L"decode", L"a.opus", L"b.wav", L"--speed=2"},
       "unknown option --speed"},
      {"unknown option",
       {L"decode", L"a.opus", L"b.wav", L"--speed", L"2"},
       "unknown option --speed"},
  };
  for (const Case& c : cases) {
    try {
      CCommandLine::parse(c.arguments);
      // Reached only when parse returns without throwing; the failure is recorded and the loop
      // goes on.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const CZebHostError& error) {
      // find gives npos when the message is absent, so anything else means it was found. The full
      // text is printed to show what came instead.
      EXPECT_NE(error.text().find(c.message), std::string::npos) << c.what << ": " << error.text();
      EXPECT_NE(error.text().find("usage:"), std::string::npos) << c.what;
    }
  }
}

// The parser accepts bitrates from 500 to 10000000, wider than the writer's 6000 to 510000, so the
// note tells the user when the encoded rate differs from the requested one.
TEST(EncodeReport, ClampedBitratesAndShortFilesReadSensibly) {
  struct NoteCase {
    int requested;
    const char* note;
  };
  // Both ends of the parser's range give a note, and both ends of the writer's range give none:
  // the limits themselves count as inside.
  const NoteCase notes[] = {
      {500, "note: the writer takes 6000 to 510000 bit/s; --bitrate 500 encoded at 6000 bit/s\n"},
      {6000, ""},
      {128000, ""},
      {510000, ""},
      {10000000,
       "note: the writer takes 6000 to 510000 bit/s; --bitrate 10000000 encoded at 510000 "
       "bit/s\n"},
  };
  for (const NoteCase& c : notes) EXPECT_EQ(bitrateNote(c.requested), c.note) << c.requested;
  // 16000 bytes are 128000 bits; over 2 seconds that is 64000 bit/s, shown as 64.0 kbit/s.
  EXPECT_EQ(bitrateText(16000, 2.0), "64.0 kbit/s");
  EXPECT_EQ(bitrateText(16000, 1.0), "128.0 kbit/s");
  // One sample at 44100 Hz: 955 bytes would come out at 336924 kbit/s, a figure that says nothing
  // about the encoding, so words replace it.
  EXPECT_EQ(bitrateText(955, 1.0 / 44100), "too short to state a bit rate");
  // With zero length the rate would be 0 divided by 0, so this case too must end in the words and
  // not in a number.
  EXPECT_EQ(bitrateText(0, 0.0), "too short to state a bit rate");
}

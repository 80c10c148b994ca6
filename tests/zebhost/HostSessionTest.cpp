// The command-line host driving the real module: conversions both ways and the
// messages for files and formats the plug-in refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ZebHostTestSupport.h"
#include "host/TextConversion.h"
#include "host/zebhost/CHostSession.h"
#include "host/zebhost/CInterruption.h"
#include "host/zebhost/COutputFile.h"
#include "host/zebhost/CSignalMatch.h"
#include "host/zebhost/CWavReader.h"
#include "host/zebhost/CWavWriter.h"
#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/Commands.h"
#include "host/zebhost/PcmSamples.h"
#include "vemo/CFileNotFoundError.h"

using namespace zeb2::zebhost;
using zebhost_test::TempFolder;

namespace {

// Gives a whole number of frames at each rate used here, for example 33075 at 22050 Hz, so decoded
// lengths can be compared exactly.
const double kSignalSeconds = 1.5;

// Returns the signal as it was before rounding to the sample width. A comparison with decoded
// audio therefore includes the rounding error, which is largest for 8-bit files.
std::vector<float> writeSignal(const std::wstring& path, const WavFormat& format) {
  std::vector<float> signal =
      makeTestSignal(format.sampleRate, format.channels, kSignalSeconds, 0.3f);
  CWavWriter wav(path, format);
  std::vector<uint8_t> pcm = floatToPcm(signal, format.bytesPerSample);
  wav.write(pcm.data(), pcm.size());
  wav.close();
  return signal;
}

Options encodeOptions(const std::wstring& input, const std::wstring& output) {
  Options options;
  options.command = Command::Encode;
  options.input = input;
  options.output = output;
  return options;
}

// Sets rate, channels and width explicitly, so these decodes do not depend on the host's defaults.
Options decodeOptions(const std::wstring& input, const std::wstring& output,
                      const WavFormat& wanted) {
  Options options;
  options.command = Command::Decode;
  options.input = input;
  options.output = output;
  options.sampleRate = wanted.sampleRate;
  options.channels = wanted.channels;
  options.bytesPerSample = wanted.bytesPerSample;
  return options;
}

// Takes a plain function pointer, so the actions cannot capture anything and receive the folder as
// an argument. The name of the exception goes before its description, which makes an unexpected
// type visible in the output of a failed check.
std::string failureOf(void (*action)(const TempFolder& folder), const TempFolder& folder) {
  try {
    action(folder);
  } catch (const vemo::CException& error) {
    return zeb2::host::toUtf8(error.getName()) + ": " + zeb2::host::toUtf8(error.getDescription());
  }
  return "<no failure>";
}

}  // namespace

// A percent sign in a file name has to be encoded as well: left alone, "%c\" would be read as the
// start of an escape when the URI is decoded.
TEST(HostSession, FilePathsBecomeEncodedFileUris) {
  vemo::P<vemo::IURI> uri = CHostSession::fileUri(L"Z:\\tmp\\a b%c\\x.opus");
  EXPECT_EQ(zeb2::host::toUtf8(uri->toASCIIString()), "file:///Z:/tmp/a%20b%25c/x.opus");
}

TEST(HostSession, EncodedFilesDecodeToTheirInput) {
  struct Case {
    const char* what;
    WavFormat input;
    WavFormat decoded;
    bool compareContent;
  };
  // Content is compared where rate and channel count stay the same. A change of width does no
  // harm, since both sides are compared as floats, but resampling or remixing leaves no sample to
  // set against its original; for those cases format and length are checked.
  const Case cases[] = {
      {"stereo 48 kHz 16-bit", {48000, 2, 2}, {48000, 2, 2}, true},
      {"mono 8 kHz 8-bit", {8000, 1, 1}, {8000, 1, 2}, true},
      {"stereo 44.1 kHz 24-bit read as 22.05 kHz", {44100, 2, 3}, {22050, 2, 2}, false},
      {"mono 16 kHz 32-bit read as stereo", {16000, 1, 4}, {16000, 2, 2}, false},
  };
  TempFolder folder(L"session");
  for (const Case& c : cases) {
    std::wstring input = folder.file(L"in.wav");
    std::wstring encoded = folder.file(L"out.opus");
    std::wstring decoded = folder.file(L"back.wav");
    std::vector<float> signal = writeSignal(input, c.input);
    ASSERT_EQ(runEncode(encodeOptions(input, encoded)), 0) << c.what;
    ASSERT_EQ(runDecode(decodeOptions(encoded, decoded, c.decoded)), 0) << c.what;
    CWavReader back(decoded);
    EXPECT_TRUE(back.format() == c.decoded) << c.what;
    // Every frame of input is kept and nothing is added.
    EXPECT_EQ(back.frameCount(), kSignalSeconds * c.decoded.sampleRate) << c.what;
    if (!c.compareContent) continue;
    std::vector<uint8_t> pcm = back.readAll();
    std::vector<float> output = pcmToFloat(pcm.data(), pcm.size(), c.decoded.bytesPerSample);
    // The search reaches 480 frames either way, far beyond the 2 that are allowed, so a larger
    // delay is reported as such. Opus is lossy, which is why 10 dB is enough here.
    SignalMatch match = CSignalMatch(480).compare(signal, output, c.input.channels);
    EXPECT_LE(std::abs(match.lag), 2) << c.what;
    EXPECT_GE(match.snrDb, 10.0) << c.what;
  }
}

// Each case triggers its refusal through the same entry points as the command line. Fragments are
// matched because the full messages contain the path of the temporary folder.
TEST(HostSession, RefusalsSayWhy) {
  struct Case {
    const char* what;
    void (*action)(const TempFolder& folder);
    std::vector<const char*> fragments;
  };
  const Case cases[] = {
      {"encoding a missing WAV file",
       [](const TempFolder& f) {
         runEncode(encodeOptions(f.file(L"absent.wav"), f.file(L"o.opus")));
       },
       {"cannot read ", "absent.wav: no such file"}},
      {"decoding a missing file",
       [](const TempFolder& f) {
         runDecode(decodeOptions(f.file(L"absent.opus"), f.file(L"o.wav"), {48000, 2, 2}));
       },
       {"no such file", "absent.opus"}},
      {"decoding a WAV file",
       [](const TempFolder& f) {
         writeSignal(f.file(L"plain.wav"), {8000, 1, 2});
         runDecode(decodeOptions(f.file(L"plain.wav"), f.file(L"o.wav"), {48000, 2, 2}));
       },
       {"cannot read ", "plain.wav: not an Ogg Opus file"}},
      {"encoding three channels",
       [](const TempFolder& f) {
         // Three channels make a valid WAV file, so writing it succeeds and the refusal comes from
         // the encode command.
         writeSignal(f.file(L"three.wav"), {48000, 3, 2});
         runEncode(encodeOptions(f.file(L"three.wav"), f.file(L"o.opus")));
       },
       {"encode takes 1 or 2 channels; ", "three.wav has 3"}},
      {"encoding into a missing folder",
       [](const TempFolder& f) {
         writeSignal(f.file(L"fine.wav"), {48000, 2, 2});
         runEncode(encodeOptions(f.file(L"fine.wav"), f.file(L"no-such-folder\\o.opus")));
       },
       {"cannot write ", "o.opus: its folder does not exist"}},
  };
  TempFolder folder(L"refusals");
  for (const Case& c : cases) {
    std::string failure = failureOf(c.action, folder);
    for (const char* fragment : c.fragments) {
      EXPECT_NE(failure.find(fragment), std::string::npos) << c.what << ": " << failure;
    }
  }
}

// The interruption is requested before the command starts, so the outcome does not depend on
// timing: the command has to notice the request, throw CInterruptedError and leave the earlier
// output in place.
TEST(HostSession, AnInterruptedConversionEndsAsInterruptedAndLeavesNothing) {
  TempFolder folder(L"interrupted");
  const std::wstring wav = folder.file(L"in.wav");
  const std::wstring opus = folder.file(L"in.opus");
  writeSignal(wav, {48000, 2, 2});
  // The input for the decode case has to be made now, while no interruption is pending.
  runEncode(encodeOptions(wav, opus));
  const std::vector<uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  const struct {
    const char* what;
    std::function<int()> run;
    std::wstring output;  // empty: none
  } cases[] = {
      {"encode", [&] { return runEncode(encodeOptions(wav, folder.file(L"out.opus"))); },
       folder.file(L"out.opus")},
      {"decode",
       [&] {
         return runDecode(decodeOptions(opus, folder.file(L"out.wav"), {48000, 2, 2}));
       },
       folder.file(L"out.wav")},
      {"compare",
       [&] {
         Options options;
         options.command = Command::Compare;
         options.input = wav;
         // For compare, this option names the second file to read and not a file to write, so the
         // case lists no output to check.
         options.output = folder.file(L"copy.wav");
         std::filesystem::copy_file(wav, options.output,
                                    std::filesystem::copy_options::overwrite_existing);
         return runCompare(options);
       },
       L""},
  };
  for (const auto& c : cases) {
    if (!c.output.empty()) zebhost_test::writeBytes(c.output, earlier);
    CInterruption::setRequested(true);
    std::string failure = "<no failure>";
    try {
      c.run();
    } catch (const CInterruptedError& error) {
      // Stands before the general handler, which marks any other error as not being an
      // interruption and so makes the comparison below fail.
      failure = error.text();
    } catch (const vemo::CException& error) {
      failure = "<not an interruption> " + zeb2::host::toUtf8(error.getDescription());
    }
    // The request is shared by the whole process. It is withdrawn before the checks, because a
    // later conversion in this or another test would otherwise end at once.
    CInterruption::setRequested(false);
    EXPECT_EQ(failure, CInterruptedError::kText) << c.what;
    if (c.output.empty()) continue;
    EXPECT_EQ(zebhost_test::readBytes(c.output), earlier) << c.what << ": the earlier file stays";
    EXPECT_FALSE(std::filesystem::exists(c.output + COutputFile::kTemporarySuffix)) << c.what;
  }
}

TEST(HostSession, RoundTripOfTheGeneratedSignalPasses) { EXPECT_EQ(runRoundTrip(), 0); }

// Each change keeps the audio recognisable to a listener, yet compare has to return 1 for it. The
// unchanged signal must return 0, which shows that the limits are not simply too strict.
TEST(HostSession, CompareFailsForSwappedShiftedOrQuieterAudio) {
  struct Case {
    const char* what;
    void (*change)(std::vector<float>& stereo);
    int exitCode;
  };
  const Case cases[] = {
      {"the same audio", [](std::vector<float>&) {}, 0},
      {"swapped channels",
       [](std::vector<float>& s) {
         for (size_t i = 0; i < s.size(); i += 2) std::swap(s[i], s[i + 1]);
       },
       1},
      {"one frame late",
       [](std::vector<float>& s) {
         // One frame is two samples, one per channel. A single zero would shift the interleaving
         // and swap the channels as well.
         s.insert(s.begin(), {0.0f, 0.0f});
       },
       1},
      {"half as loud",
       [](std::vector<float>& s) {
         // The difference from the reference is then half the signal, a ratio of 20·log10(2),
         // about 6 dB, which is well under the 20 dB asked for.
         for (float& x : s) x *= 0.5f;
       },
       1},
  };
  TempFolder folder(L"compare");
  const WavFormat format{16000, 2, 2};
  std::vector<float> reference = writeSignal(folder.file(L"ref.wav"), format);
  for (const Case& c : cases) {
    std::vector<float> test = reference;
    c.change(test);
    {
      // The writer is not closed by hand here, so its destructor at the end of this block has to
      // complete the file before runCompare reads it.
      CWavWriter wav(folder.file(L"test.wav"), format);
      std::vector<uint8_t> pcm = floatToPcm(test, format.bytesPerSample);
      wav.write(pcm.data(), pcm.size());
    }
    // The limits go through the real command-line parser. A lag tolerance of 0 makes a shift of
    // one frame a failure, while the search range of 100 still lets the shift be found.
    Options options =
        CCommandLine::parse({L"compare", folder.file(L"ref.wav"), folder.file(L"test.wav"),
                             L"--min-snr", L"20", L"--lag-tolerance", L"0", L"--max-lag", L"100"});
    EXPECT_EQ(runCompare(options), c.exitCode) << c.what;
  }
}

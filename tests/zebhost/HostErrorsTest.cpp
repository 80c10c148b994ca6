// The command-line host against files and requests the plug-in cannot serve as asked:
// channel counts the converters lack, errors raised inside the module, chained files,
// holes in the data, and what is left on disk when a command fails.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZebHostTestSupport.h"
#include "host/TextConversion.h"
#include "host/zebhost/CHostSession.h"
#include "host/zebhost/COutputFile.h"
#include "host/zebhost/CWavReader.h"
#include "host/zebhost/CWavWriter.h"
#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/ChannelChoice.h"
#include "host/zebhost/Commands.h"
#include "host/zebhost/FileChecks.h"
#include "host/zebhost/OpusFileHeader.h"
#include "host/zebhost/PcmSamples.h"
#include "tests/opus/OpusTestSupport.h"

using namespace zeb2::zebhost;
using zebhost_test::readBytes;
using zebhost_test::TempFolder;
using zebhost_test::writeBytes;

namespace {

// Frames per channel, not samples. DecodeDeliversTheChannelCountsTheConvertersMake expects this
// same count back from the decoded WAV for each channel count it accepts.
const int kFileFrames = 24000;  // half a second at 48 kHz
// Content put at an output path before a run. Reading the same seven bytes back afterwards proves
// that a refused or abandoned run left the file alone. Tests that never decode also use it as the
// content of a file that just has to exist.
const std::vector<uint8_t> kEarlierOutput = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};

// An Ogg Opus file of tones, one frequency a channel.
std::vector<uint8_t> opusFile(int channels, int serial, int frames = kFileFrames) {
  // Channel 0 gets 300 Hz, channel 1 gets 410 Hz and so on up to 1070 Hz for the eighth, so no two
  // channels carry the same tone.
  std::vector<double> frequencies;
  for (int c = 0; c < channels; ++c) frequencies.push_back(300.0 + 110.0 * c);
  return opustest::encodeOggOpus(opustest::tones(frequencies, 48000, frames), channels, serial);
}

// Sample rate and sample width stay at whatever Options starts with. A channel count of 0 leaves
// the choice to the host.
Options decodeOptions(const std::wstring& input, const std::wstring& output, int channels) {
  Options options;
  options.command = Command::Decode;
  options.input = input;
  options.output = output;
  options.channels = channels;
  return options;
}

// The text of the host's own error from the action, or what else happened.
template <class Action>
std::string hostErrorOf(Action action) {
  // The handler for the host's own error stands first, and any other vemo::CException is returned
  // with a prefix that tells it apart. An exception of another type is not caught here and leaves
  // the helper. Callers compare with "<no failure>" to require success.
  try {
    action();
  } catch (const CZebHostError& error) {
    return error.text();
  } catch (const vemo::CException& error) {
    return "<not the host's own error> " + zeb2::host::toUtf8(error.getDescription());
  }
  return "<no failure>";
}

bool contains(const std::string& text, const std::string& fragment) {
  return text.find(fragment) != std::string::npos;
}

// The pages of an Ogg stream as byte ranges.
std::vector<std::vector<uint8_t>> splitPages(const std::vector<uint8_t>& bytes) {
  // Walks the stream by the sizes in its page headers. A header has 27 bytes, the last of which
  // counts the segments; that many size bytes follow, and their sum is the length of the body.
  // With two segments of 255 and 10 bytes the page takes 27 + 2 + 265 = 294 bytes. The input has
  // to be a well-formed stream that begins at a page boundary, as neither the page mark nor the
  // end of a body is checked.
  std::vector<std::vector<uint8_t>> pages;
  // Fewer than 27 bytes left cannot hold a header, so the walk stops there; empty input gives no
  // pages.
  for (size_t at = 0; at + 27 <= bytes.size();) {
    size_t size = 27 + bytes[at + 26];
    for (int s = 0; s < bytes[at + 26]; ++s) size += bytes[at + 27 + s];
    pages.emplace_back(bytes.begin() + at, bytes.begin() + at + size);
    at += size;
  }
  return pages;
}

}  // namespace

// Runs whole decodes and checks both outcomes: an accepted count must show in the WAV header, and
// a refused one must leave the earlier output as it was, with a message that names the counts on
// offer.
TEST(HostErrors, DecodeDeliversTheChannelCountsTheConvertersMake) {
  struct Case {
    const char* what;
    int fileChannels;
    int requested;  // 0: the default
    int delivered;  // 0: refused
    const char* message;
  };
  // The first refusal of each kind is matched by its long text, later ones by the part that
  // differs. Seven channels are refused whatever is requested, since no conversion starts from
  // that count, while eight can still be brought down to 2 or 6.
  const Case cases[] = {
      {"mono by default", 1, 0, 1, nullptr},
      {"5.0 by default", 5, 0, 6, nullptr},
      {"5.1 by default", 6, 0, 6, nullptr},
      {"7.1 by default", 8, 0, 6, nullptr},
      {"7.1 as stereo", 8, 2, 2, nullptr},
      {"quad kept", 4, 0, 4, nullptr},
      {"6.1 by default", 7, 0, 0,
       "the plug-in cannot decode 7-channel audio; it reads 1, 2, 3, 4, 5, 6 or 8 channels"},
      {"6.1 as stereo", 7, 2, 0, "the plug-in cannot decode 7-channel audio"},
      {"7.1 as 7.1", 8, 8, 0,
       "the plug-in cannot deliver 8 channel(s) from 8-channel audio; --channels may be 2 or 6"},
      {"7.1 as mono", 8, 1, 0, "--channels may be 2 or 6"},
      {"quad as mono", 4, 1, 0, "--channels may be 2, 4 or 6"},
      {"5.0 as mono", 5, 1, 0, "--channels may be 2 or 6"},
      {"stereo as 7.1", 2, 8, 0, "--channels may be 1, 2, 3 or 6"},
  };
  TempFolder folder(L"channels");
  const std::wstring input = folder.file(L"in.opus");
  const std::wstring output = folder.file(L"out.wav");
  for (const Case& c : cases) {
    // Both files are written anew in each pass: the output of an accepted case would otherwise
    // stand in for the earlier file of the next one.
    writeBytes(input, opusFile(c.fileChannels, 7));
    writeBytes(output, kEarlierOutput);
    std::string failure =
        hostErrorOf([&] { runDecode(decodeOptions(input, output, c.requested)); });
    // Checked before the cases part, because the temporary file has to be gone after a success,
    // where it was renamed, as well as after a refusal.
    EXPECT_FALSE(std::filesystem::exists(output + L".zebhost-part")) << c.what;
    if (c.delivered == 0) {
      EXPECT_TRUE(contains(failure, c.message)) << c.what << ": " << failure;
      EXPECT_EQ(readBytes(output), kEarlierOutput) << c.what << ": the earlier file stays";
      continue;
    }
    EXPECT_EQ(failure, "<no failure>") << c.what;
    // The reader lives until the end of the pass, so its hold on the file is gone before the next
    // pass writes to the same path.
    CWavReader wav(output);
    EXPECT_EQ(wav.format().channels, c.delivered) << c.what;
    // The count must equal the 24000 frames that went into the encoder, so any padding the codec
    // adds at either end has to be cut, and the channel conversion may not change the length.
    EXPECT_EQ(wav.frameCount(), static_cast<uint32_t>(kFileFrames)) << c.what;
  }
}

// Goes through CHostSession instead of runDecode, whose choice of channels would refuse this
// request before the module saw it. The message must carry the label given to run, the module's
// own error text and the lines the plug-in logged.
TEST(HostErrors, ErrorsRaisedInsideTheModuleBecomeTheHostsOwn) {
  TempFolder folder(L"moduleerror");
  const std::wstring input = folder.file(L"eight.opus");
  writeBytes(input, opusFile(8, 3));
  CHostSession session;
  // Asked for directly, the pair the converters lack fails at the first request.
  std::string failure = hostErrorOf([&] {
    session.run("decoding eight.opus", [&] {
      // Eight channels are asked of an eight-channel file, the combination that runDecode turns
      // down with a list of counts.
      vemo::P<zeb2::common::IAudioSource> source = session.openSource(input, {48000, 8, 2});
      vemo::P<zeb2::audio::IAudioChunk> chunk;
      source->getNextAudioChunk(chunk);
    });
  });
  EXPECT_TRUE(contains(failure,
                       "decoding eight.opus failed: Error: CSampleRateConverter: no suitable "
                       "ChannelConversion found for 8 -> 8"))
      << failure;
  EXPECT_TRUE(contains(failure, "plug-in log: COpusSource:")) << failure;
}

// Builds a chained file by encoding two WAV files with the host itself and joining the results,
// then decodes it with no channel count requested.
TEST(HostErrors, ChainedFilesDecodeWholeAtTheirLargestChannelCount) {
  TempFolder folder(L"chain");
  struct Link {
    int channels;
    int rate;
    double seconds;
  };
  // The links differ in channel count and in rate, and the smaller count comes first, so a decoder
  // that settles on the first link's format would give mono.
  const Link links[] = {{1, 44100, 0.7}, {2, 16000, 0.5}};
  std::vector<uint8_t> chained;
  // Expected length at 48 kHz, the rate the decoded file is counted in: 0.7 s gives 33600 frames
  // and 0.5 s gives 24000, together 57600, whatever rate each link was recorded at.
  uint32_t frames48 = 0;
  for (const Link& link : links) {
    std::wstring wav = folder.file(L"link.wav");
    std::wstring opus = folder.file(L"link.opus");
    {
      // The block ends the writer's life before runEncode opens the same path. The names link.wav
      // and link.opus are used again for the second link, so nothing may still hold them.
      CWavWriter writer(wav, {link.rate, link.channels, 2});
      std::vector<uint8_t> pcm =
          floatToPcm(makeTestSignal(link.rate, link.channels, link.seconds, 0.3f), 2);
      writer.write(pcm.data(), pcm.size());
      writer.close();
    }
    Options encode;
    encode.command = Command::Encode;
    encode.input = wav;
    encode.output = opus;
    ASSERT_EQ(runEncode(encode), 0);
    std::vector<uint8_t> bytes = readBytes(opus);
    // Ogg streams are chained by plain concatenation, so no page has to be rewritten.
    chained.insert(chained.end(), bytes.begin(), bytes.end());
    frames48 += static_cast<uint32_t>(link.seconds * 48000);
  }
  const std::wstring input = folder.file(L"chained.opus");
  const std::wstring output = folder.file(L"chained.wav");
  writeBytes(input, chained);
  // The header reader has to look past the first link: the list holds one channel count per link
  // in file order, and the default channel count is chosen from all of them.
  EXPECT_EQ(readOpusFileHeader(input).linkChannels, (std::vector<int>{1, 2}));
  ASSERT_EQ(runDecode(decodeOptions(input, output, 0)), 0);
  CWavReader wav(output);
  EXPECT_EQ(wav.format().channels, 2) << "not mixed down to the first link's mono";
  EXPECT_EQ(wav.frameCount(), frames48) << "both links, each at its full length";
}

// Cuts one whole page out of the middle of a four-second file, so that the pages left are intact
// and the page numbering jumps by one.
TEST(HostErrors, AHoleInTheDataIsReadPastWithoutFailing) {
  TempFolder folder(L"hole");
  std::vector<std::vector<uint8_t>> pages = splitPages(opusFile(2, 5, 4 * 48000));
  // An Ogg Opus stream opens with its header pages. With at least seven pages the one dropped has
  // index 3 or more, which keeps the cut in the audio.
  ASSERT_GT(pages.size(), 6u);
  std::vector<uint8_t> holed;
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p == pages.size() / 2) continue;
    holed.insert(holed.end(), pages[p].begin(), pages[p].end());
  }
  const std::wstring input = folder.file(L"holed.opus");
  const std::wstring output = folder.file(L"holed.wav");
  writeBytes(input, holed);
  ASSERT_EQ(runDecode(decodeOptions(input, output, 2)), 0);
  CWavReader wav(output);
  // The file held 192000 frames and the cut lies at its middle page. Decoding that stopped at the
  // hole would yield about half of that, so more than 96000 frames shows that reading went on
  // behind it.
  EXPECT_GT(wav.frameCount(), 2u * 48000) << "the audio on both sides of the hole";
}

// Follows the life of a COutputFile: data goes to temporaryPath, commit moves it to the final
// name, and an object that ends without commit deletes what it wrote. The earlier file therefore
// stays readable up to the moment of the commit.
TEST(HostErrors, AnOutputFileAppearsOnlyWhenCommitted) {
  TempFolder folder(L"output");
  const std::wstring path = folder.file(L"result.wav");
  writeBytes(path, kEarlierOutput);
  {
    COutputFile file(path);
    // The bytes are written through the path, not through the object, just as an encoder or WAV
    // writer would do it.
    writeBytes(file.temporaryPath(), {1, 2, 3});
    EXPECT_EQ(readBytes(path), kEarlierOutput) << "untouched while written";
  }
  EXPECT_EQ(readBytes(path), kEarlierOutput) << "a file never committed replaces nothing";
  EXPECT_FALSE(std::filesystem::exists(path + L".zebhost-part")) << "and is deleted";
  {
    COutputFile file(path);
    writeBytes(file.temporaryPath(), {1, 2, 3});
    file.commit();
  }
  EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(std::filesystem::exists(path + L".zebhost-part"));
  COutputFile missing(folder.file(L"never-written.wav"));
  // With the temporary file gone there is nothing to rename, and commit must report that as an
  // error instead of returning as if the output existed.
  std::filesystem::remove(missing.temporaryPath());
  EXPECT_THROW(missing.commit(), CZebHostError);
}

TEST(HostErrors, AnotherRunsTemporaryFileIsNeitherTruncatedNorTakenNorDeleted) {
  // Two runs writing one output at once, or a file a crashed run left: each run writes,
  // renames and deletes a temporary file of its own only.
  TempFolder folder(L"tworuns");
  const std::wstring path = folder.file(L"shared.opus");
  // This is the name a run would try first, so the file placed here forces COutputFile to pick
  // another.
  const std::wstring othersPartial = path + L".zebhost-part";
  const std::vector<uint8_t> othersBytes = {9, 8, 7, 6};
  writeBytes(othersPartial, othersBytes);
  {
    // Ends without a commit, so its cleanup runs while the other run's file lies beside it; the
    // cleanup may touch just the name this object took.
    COutputFile file(path);
    EXPECT_NE(file.temporaryPath(), othersPartial);
    EXPECT_EQ(readBytes(othersPartial), othersBytes) << "not truncated";
  }
  EXPECT_EQ(readBytes(othersPartial), othersBytes) << "not deleted by a run that failed";
  {
    // Both objects are alive at once and aim at one final name. Each commit replaces the whole
    // file, so the result is {1} after the first and {2} after the second, and no mixture of the
    // two.
    COutputFile first(path);
    COutputFile second(path);
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    writeBytes(first.temporaryPath(), {1});
    writeBytes(second.temporaryPath(), {2});
    first.commit();
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{1}));
    second.commit();
  }
  EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{2})) << "the last run to finish, whole";
  EXPECT_EQ(readBytes(othersPartial), othersBytes) << "never renamed into place";
}

// The refusals come from the constructor of COutputFile, so a command learns of them before it has
// converted anything. The second argument lists the input files, which the output may not be.
TEST(HostErrors, OutputsThatCannotOrMustNotBeWrittenAreRefusedFirst) {
  TempFolder folder(L"outputcheck");
  const std::wstring input = folder.file(L"in.opus");
  writeBytes(input, kEarlierOutput);
  writeBytes(folder.file(L"locked.wav"), kEarlierOutput);
  SetFileAttributesW(folder.file(L"locked.wav").c_str(), FILE_ATTRIBUTE_READONLY);
  std::filesystem::create_directory(folder.file(L"folder.wav"));
  // The input appears once as given and once with a detour through a folder that does not exist
  // and in capitals, so a plain comparison of the two texts would miss it.
  const struct {
    const char* what;
    std::wstring output;
    const char* message;  // empty: accepted
  } cases[] = {
      {"a new file", folder.file(L"new.wav"), ""},
      {"the input itself", input, "in.opus is the input file "},
      {"the input spelled otherwise", folder.file(L"sub\\..\\IN.OPUS"), "is the input file "},
      {"a read-only file", folder.file(L"locked.wav"), "cannot replace "},
      {"a folder", folder.file(L"folder.wav"), "folder.wav: it is a folder"},
      {"in a missing folder", folder.file(L"nowhere\\new.wav"),
       "new.wav: its folder does not exist"},
  };
  for (const auto& c : cases) {
    // The accepted case is never committed either, which is why new.wav must not exist at the end.
    std::string failure = hostErrorOf([&] { COutputFile file(c.output, {input}); });
    if (*c.message == '\0') {
      EXPECT_EQ(failure, "<no failure>") << c.what;
    } else {
      EXPECT_TRUE(contains(failure, c.message)) << c.what << ": " << failure;
    }
  }
  // Without a list of inputs the check for a read-only target still applies. This looks at the end
  // of the message, the table above at its beginning.
  EXPECT_TRUE(contains(hostErrorOf([&] { COutputFile file(folder.file(L"locked.wav")); }),
                       "locked.wav: the file is read-only"));
  EXPECT_EQ(readBytes(input), kEarlierOutput) << "the input is untouched";
  EXPECT_EQ(readBytes(folder.file(L"locked.wav")), kEarlierOutput);
  EXPECT_FALSE(std::filesystem::exists(folder.file(L"new.wav")));
  // Windows refuses to delete a read-only file, so the attribute is taken off again before the
  // folder is cleared away.
  SetFileAttributesW(folder.file(L"locked.wav").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Windows looks names up without regard to case, drops trailing dots and spaces and reserves
// device names, so a path can reach something other than what it spells. checkSpelling must refuse
// such paths for reading and writing alike and leave ordinary names alone.
TEST(HostErrors, NamesWindowsWouldTakeForOtherEntriesAreRefused) {
  TempFolder folder(L"spelling");
  writeBytes(folder.file(L"keep.wav"), kEarlierOutput);
  std::filesystem::create_directory(folder.file(L"sub"));
  // One unit over the limit of 255, to pin the boundary. The name below stays under it in UTF-16
  // units and breaks it in UTF-8 bytes alone (127 × 2 + 2 = 256), so both lengths have to be
  // measured.
  const std::wstring longName = std::wstring(252, L'n') + L".wav";  // 256 units
  // 256 UTF-8 bytes in a name of 129 UTF-16 units.
  const std::wstring wideName = std::wstring(127, L'\u00e9') + L".w";
  // A name of another case is worded by its use: for writing, the danger is replacing the existing
  // file; for reading, the file as spelled is simply not there. A device name counts with a space
  // or extensions behind it, but nulx and com0 are ordinary names.
  const struct {
    const char* what;
    std::wstring name;
    FileUse use;
    const char* message;  // empty: accepted
  } cases[] = {
      {"an existing file as spelled", L"keep.wav", FileUse::Write, ""},
      {"a new file", L"new.wav", FileUse::Write, ""},
      {"a name Windows takes out by ..", L"Nowhere\\..\\keep.wav", FileUse::Write, ""},
      {"a file of another case", L"KEEP.wav", FileUse::Write,
       "Windows would take the name KEEP.wav for the existing keep.wav"},
      {"a folder of another case", L"SUB\\new.wav", FileUse::Write,
       "Windows would take the folder name SUB for the existing sub"},
      {"an input of another case", L"Keep.WAV", FileUse::Read,
       "no such file (Windows would take the name Keep.WAV for keep.wav)"},
      {"a trailing dot", L"keep.wav.", FileUse::Write, "it ends in a dot or a space"},
      {"a trailing space", L"keep.wav ", FileUse::Read, "it ends in a dot or a space"},
      {"dots and spaces", L"keep.wav. . .", FileUse::Write, "it ends in a dot or a space"},
      {"a folder ending in a dot", L"sub.\\new.wav", FileUse::Write, "it ends in a dot or a space"},
      {"a tab", L"a\tb.wav", FileUse::Read, "no control characters"},
      {"a newline", L"a\nb.wav", FileUse::Write, "no control characters"},
      {"a wildcard", L"k*.wav", FileUse::Read, "none of \" * < > ? |"},
      {"256 UTF-16 units", longName, FileUse::Read, "longer than 255 bytes"},
      {"256 UTF-8 bytes", wideName, FileUse::Write, "longer than 255 bytes"},
      {"a device's name", L"nul.wav", FileUse::Write, "(Windows takes it for its device nul)"},
      {"a device's name with a space", L"AUX .opus", FileUse::Read, "for its device AUX)"},
      {"a device's name with two extensions", L"com1.x.wav", FileUse::Write,
       "for its device com1)"},
      {"a console's name", L"CONIN$", FileUse::Read, "for its device CONIN$)"},
      {"a name that begins as a device's", L"nulx.wav", FileUse::Write, ""},
      {"a port that is no device", L"com0.wav", FileUse::Read, ""},
  };
  for (const auto& c : cases) {
    const std::wstring path = folder.file(c.name);
    std::string failure = hostErrorOf([&] { checkSpelling(path, c.use); });
    if (*c.message == '\0') {
      EXPECT_EQ(failure, "<no failure>") << c.what;
      continue;
    }
    EXPECT_TRUE(contains(failure, c.message)) << c.what << ": " << failure;
    const char* start = c.use == FileUse::Read ? "cannot read " : "cannot write ";
    // Searching backwards from position 0 can match at the start alone, so this requires each
    // refusal to begin with the verb for its use and the full path as given.
    EXPECT_EQ(failure.rfind(start + narrow(path), 0), 0u) << c.what << ": " << failure;
  }
  // Wine finds a long name by the short name it makes for it too.
  const std::wstring longName83 = folder.file(L"averylongfilename.wav");
  writeBytes(longName83, kEarlierOutput);
  std::wstring shortPath(MAX_PATH, L'\0');
  // The call returns the length without the closing zero, and the string is cut to it. On failure
  // it returns 0, which leaves an empty string for the assertion below to catch.
  shortPath.resize(GetShortPathNameW(longName83.c_str(), &shortPath[0], MAX_PATH));
  ASSERT_FALSE(shortPath.empty());
  const std::wstring shortName = folder.file(shortPath.substr(shortPath.find_last_of(L'\\') + 1));
  // Were the two names equal, no short name would have been made and the check below would prove
  // nothing.
  ASSERT_NE(shortName, longName83);
  EXPECT_TRUE(contains(hostErrorOf([&] { checkSpelling(shortName, FileUse::Write); }),
                       "for the existing averylongfilename.wav"))
      << narrow(shortName);
  // The long form of a path is checked as the path.
  const std::wstring longForm = L"\\\\?\\" + folder.file(L"keep.wav");
  EXPECT_EQ(hostErrorOf([&] { checkSpelling(longForm, FileUse::Read); }), "<no failure>");
  EXPECT_TRUE(contains(hostErrorOf([&] { checkSpelling(longForm + L".", FileUse::Write); }),
                       "it ends in a dot or a space"));
  EXPECT_EQ(
      hostErrorOf([&] { checkSpelling(L"\\\\?\\" + folder.file(L"nul.wav"), FileUse::Write); }),
      "<no failure>")
      << "the long form names the file";
  EXPECT_TRUE(
      contains(hostErrorOf([&] { openInputFile(folder.file(L"KEEP.WAV")); }), "no such file"))
      << "every reader checks the spelling";
  EXPECT_TRUE(contains(hostErrorOf([&] { COutputFile file(folder.file(L"Keep.wav")); }),
                       "for the existing keep.wav"))
      << "every output checks the spelling";
  // By now several spellings that lead to this file have been tried, two of them through the
  // classes that open files, and its content must be unchanged.
  EXPECT_EQ(readBytes(folder.file(L"keep.wav")), kEarlierOutput);
}

// takeUnixIdentities reads one variable per argument, numbered like argv, so ZEBHOST_UNIX_ID_1
// belongs to argv[1] and the program's name has none. Once taken, these identities overrule what
// Windows says about two paths.
TEST(HostErrors, UnixIdentitiesDecideWhichArgumentsAreOneFile) {
  TempFolder folder(L"identity");
  const std::wstring one = folder.file(L"one.wav");
  const std::wstring other = folder.file(L"other.wav");
  const std::wstring link = folder.file(L"link.wav");
  const std::wstring unnamed = folder.file(L"unnamed.wav");
  for (const std::wstring& path : {one, other, unnamed}) writeBytes(path, kEarlierOutput);
  ASSERT_TRUE(CreateHardLinkW(link.c_str(), one.c_str(), nullptr));
  // Has to run before the identities are taken: the same pair gets the opposite answer afterwards.
  EXPECT_TRUE(isSameFile(one, link)) << "without Unix identities, Windows' own decides";
  EXPECT_FALSE(isSameFile(one, other));
  // Two files of two Unix file systems with one inode number, and one file under two
  // names, as the wrapper script reports them.
  _wputenv(L"ZEBHOST_UNIX_ID_1=44:2");
  _wputenv(L"ZEBHOST_UNIX_ID_2=45:2");
  _wputenv(L"ZEBHOST_UNIX_ID_3=44:7");
  _wputenv(L"ZEBHOST_UNIX_ID_4=44:7");
  std::vector<std::wstring> arguments = {L"zebhost", one, link, other, unnamed};
  // The pointers lead into the strings of arguments, so that vector must not grow or change until
  // the call is over.
  std::vector<wchar_t*> argv;
  for (std::wstring& argument : arguments) argv.push_back(&argument[0]);
  takeUnixIdentities(static_cast<int>(argv.size()), argv.data());
  // Setting a variable to nothing removes it, so later tests do not see it. The checks below still
  // hold, so the identities are kept from the call and not read again from the environment.
  for (const wchar_t* name : {L"ZEBHOST_UNIX_ID_1=", L"ZEBHOST_UNIX_ID_2=", L"ZEBHOST_UNIX_ID_3=",
                              L"ZEBHOST_UNIX_ID_4="}) {
    _wputenv(name);
  }
  // Windows still sees one hard-linked file here, but 44:2 and 45:2 share just the inode. The next
  // pair is the reverse: two files to Windows, one identity 44:7.
  EXPECT_FALSE(isSameFile(one, link)) << "other devices";
  EXPECT_TRUE(isSameFile(other, unnamed)) << "one device and inode";
  EXPECT_FALSE(isSameFile(one, other));
}

TEST(HostErrors, FilesThatWillNotOpenSayWhy) {
  // The causes a user can act on each have words of their own; a permission problem is
  // never reported as a missing file.
  const struct {
    // Two different codes stand for a full disk and share one text. A code without words of its
    // own falls back to its number, as ERROR_CRC does with 23.
    DWORD code;
    const char* text;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "no such file"},
      {ERROR_PATH_NOT_FOUND, "no such folder"},
      {ERROR_INVALID_NAME, "the name is not valid here"},
      {ERROR_ACCESS_DENIED, "permission denied"},
      {ERROR_SHARING_VIOLATION, "the file is in use by another program"},
      {ERROR_DISK_FULL, "the disk is full"},
      {ERROR_HANDLE_DISK_FULL, "the disk is full"},
      {ERROR_CRC, "Windows error 23"},
  };
  for (const auto& c : cases) EXPECT_EQ(openFailureText(c.code), c.text) << c.code;
}

// The suffix has 13 characters, so a name of 242 just fits into 255 and is kept whole. A longer
// one loses its last 14 characters to make room for "~" and the suffix: 250 becomes 236 + 1 + 13 =
// 250, the length of the final name.
TEST(HostErrors, TemporaryNamesFitWhereverTheFinalNameFits) {
  const struct {
    const char* what;
    std::wstring name;
    std::wstring temporary;
  } cases[] = {
      {"short", L"out.wav", L"out.wav.zebhost-part"},
      {"242 characters", std::wstring(238, L'a') + L".wav",
       std::wstring(238, L'a') + L".wav.zebhost-part"},
      {"250 characters", std::wstring(246, L'a') + L".wav",
       std::wstring(236, L'a') + L"~.zebhost-part"},
      {"255 characters", std::wstring(255, L'b'), std::wstring(241, L'b') + L"~.zebhost-part"},
      // 125 two-byte characters: 250 UTF-8 bytes, which the suffix would push past 255;
      // the shortened name is no longer in characters nor in bytes.
      {"two-byte characters", std::wstring(125, L'\u00e9'),
       std::wstring(111, L'\u00e9') + L"~.zebhost-part"},
      {"already too long", std::wstring(300, L'c'), std::wstring(300, L'c') + L".zebhost-part"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(COutputFile::temporaryNameFor(c.name), c.temporary) << c.what;
  }
  // Later attempts carry their number and still fit.
  EXPECT_EQ(COutputFile::temporaryNameFor(L"out.wav", 2), L"out.wav.2.zebhost-part");
  // The number lengthens the ending to 16 characters and "~" makes it 17, so 255 - 17 = 238
  // characters of the name remain.
  EXPECT_EQ(COutputFile::temporaryNameFor(std::wstring(255, L'b'), 37),
            std::wstring(238, L'b') + L"~.37.zebhost-part");
}

// One count has to serve every link of a chain. By default that is the largest link's own count
// where the others can be brought to it, and otherwise the largest count they have in common.
TEST(HostErrors, ChannelChoiceForChainsAndUnknownFiles) {
  struct Case {
    const char* what;
    std::vector<int> links;
    int requested;
    int chosen;
  };
  // Quad can become 2, 4 or 6 but mono cannot become 4, which leaves 2 and 6, and 6 is taken. With
  // no link known there is nothing to check against, so a request for 5 passes unchanged.
  const Case cases[] = {
      {"no link known: stereo", {}, 0, 2},
      {"no link known: as requested", {}, 5, 5},
      {"mono then stereo", {1, 2}, 0, 2},
      {"stereo then 5.1", {2, 6}, 0, 6},
      {"quad then mono: the largest count both make", {4, 1}, 0, 6},
      {"7.1 then stereo", {8, 2}, 0, 6},
      {"7.1 then stereo as stereo", {8, 2}, 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseChannels(c.links, c.requested), c.chosen) << c.what;
  }
  EXPECT_EQ(deliverableChannels({4, 1}), (std::vector<int>{2, 6}));
  EXPECT_EQ(countsText({2}), "2");
  EXPECT_EQ(countsText({2, 6}), "2 or 6");
  // One link that cannot be converted is enough to refuse the chain, even though the stereo link
  // alone would be fine.
  EXPECT_THROW(chooseChannels({2, 7}, 0), CZebHostError);
}

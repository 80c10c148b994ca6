/*
 * Runs the program's commands: WAV to Ogg Opus, Ogg Opus to WAV, a description of an Opus file, a
 * comparison of two WAV files, and a round trip that chains both conversions and compares what
 * comes out with what went in. encodeFile and decodeFile do the conversions inside
 * CHostSession::run and return result records, which the run functions print. Both write to a
 * COutputFile's temporary path, mark the log before the plug-in is opened, check the log after it
 * is closed and commit last, so an exception on the way skips the commit. runCompare and
 * runRoundTrip return 1 on a mismatch; the other commands return 0 or throw.
 */
#include "host/zebhost/Commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/TextConversion.h"
#include "host/zebhost/CHostSession.h"
#include "host/zebhost/CInterruption.h"
#include "host/zebhost/COutputFile.h"
#include "host/zebhost/CProgressBar.h"
#include "host/zebhost/CSignalMatch.h"
#include "host/zebhost/CTempFolder.h"
#include "host/zebhost/CWavReader.h"
#include "host/zebhost/CWavWriter.h"
#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/ChannelChoice.h"
#include "host/zebhost/FileChecks.h"
#include "host/zebhost/OpusFileHeader.h"
#include "host/zebhost/PcmSamples.h"
#include "host/zebhost/ShownNames.h"
#include "zeb2/common/CZEBEOFError.h"
#include "zeb2/opus/COpusFormat.h"

namespace zeb2 {
namespace zebhost {

namespace {

// Chunks handed to the writer: 100 ms, as a player's host would.
const int kChunksPerSecond = 10;

// The generated signal of the round trip, and what it must survive.
const int kRoundTripRate = 44100;
const int kRoundTripChannels = 2;
// At 44100 Hz this makes 176400 frames for each channel.
const double kRoundTripSeconds = 4.0;
const float kRoundTripAmplitude = 0.3f;
const double kRoundTripMinSnrDb = 10.0;
// In frames, either way: a best alignment of -2 or 2 passes, 3 does not.
const int kRoundTripLagTolerance = 2;

// encodeFile fills this by position in braces, so a new or moved field must be matched there.
struct EncodeResult {
  WavFormat format;
  uint32_t frames = 0;
  uintmax_t bytes = 0;
  std::string warning;  // the input's data chunk was cut short
};

// The writer's channel counts.
const int kMinEncodeChannels = 1;
const int kMaxEncodeChannels = 2;

// duration is the whole file's, even after a seek. framesExpected is worked out from that duration
// less the seek, framesWritten is counted from the chunks; runDecode notes a difference but does
// not fail on it.
struct DecodeResult {
  WavFormat format;
  double duration = 0.0;
  uint32_t framesExpected = 0;
  uint32_t framesWritten = 0;
  std::string warnings;  // the plug-in's entries for holes it read past
};

// Below a second the headers outweigh the audio: no bit rate is stated.
const double kMinBitrateSeconds = 1.0;

std::string formatText(const WavFormat& format) {
  return std::to_string(format.sampleRate) + " Hz, " + std::to_string(format.channels) +
         " channel(s), " + std::to_string(format.bytesPerSample * 8) + "-bit";
}

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", value);
  return text;
}

// Reads the WAV file block by block and hands each block to the plug-in's writer. Throws on a
// refused input, a plug-in failure or a user's interruption, and in each case before the commit.
EncodeResult encodeFile(CHostSession& session, const std::wstring& input,
                        const std::wstring& output, int bitrate) {
  CWavReader wav(input);
  EncodeResult result{wav.format(), wav.frameCount(), 0, wav.truncationWarning()};
  const WavFormat& format = wav.format();
  // Checked before the output file object exists, so a refused input does not touch the output.
  if (format.channels < kMinEncodeChannels || format.channels > kMaxEncodeChannels) {
    throw CZebHostError("encode takes " + std::to_string(kMinEncodeChannels) + " or " +
                        std::to_string(kMaxEncodeChannels) + " channels; " + shownName(input) +
                        " has " + std::to_string(format.channels));
  }
  COutputFile file(output, {input});
  // Taken before the format is opened, so that entries logged while opening count in the check
  // below too.
  size_t mark = session.logMark();
  vemo::P<common::IAudioFormat> writer =
      session.openFormat(file.temporaryPath(), format, bitrate, output);
  // At 44100 Hz a block is 4410 frames, or 17640 bytes in 16-bit stereo. The lower bound of 1
  // keeps a rate under 10 Hz from giving an empty block, with which the loop could read nothing.
  uint32_t blockFrames = static_cast<uint32_t>(std::max(1, format.sampleRate / kChunksPerSecond));
  std::vector<uint8_t> block(static_cast<size_t>(blockFrames) * format.bytesPerFrame());
  CProgressBar progress("encode", static_cast<double>(wav.frameCount()) / format.sampleRate);
  uint32_t done = 0;
  // A read of 0 frames ends the loop. The last block may be short, so the chunk's size comes from
  // the frames read and not from the block's size.
  while (uint32_t frames = wav.read(block.data(), blockFrames)) {
    CInterruption::throwIfRequested();
    // Worked out anew from the frame count instead of adding up block lengths, so rounding does
    // not pile up over a long file. After one block of 4410 frames at 44100 Hz it is 0.1.
    double time = static_cast<double>(done) / format.sampleRate;
    writer->writeAudioChunk(
        session.makeChunk(time, block.data(), static_cast<int>(frames * format.bytesPerFrame())));
    done += frames;
    progress.update(static_cast<double>(done) / format.sampleRate);
  }
  // Closing comes before the log check so that entries made while the writer finishes are seen,
  // and the reference is dropped before the commit so that this function no longer holds the
  // writer then.
  writer->close();
  writer = nullptr;
  progress.finish();
  session.checkLogSince(mark, "encoding " + shownName(output));
  CInterruption::throwIfRequested();
  file.commit();
  // Asked of the final path, which is why it has to follow the commit.
  result.bytes = std::filesystem::file_size(output);
  return result;
}

// The channel counts of the file's links; none when the file does not begin like an
// Ogg Opus file (the reader then says what is wrong with it).
std::vector<int> linkChannelsOf(const std::wstring& path) {
  try {
    return readOpusFileHeader(path).linkChannels;
  } catch (const vemo::CException&) {
    // With an empty list chooseChannels takes the request or 2, so decodeFile goes on to open the
    // source, and the error shown comes from there.
    return {};
  }
}

// Where the decoding of a file stood when its data ended early.
struct DecodePosition {
  // The references are borrowed: decodeFile builds this as a temporary that lasts just for the
  // call to copyChunks.
  const CHostSession& session;
  size_t mark;  // the log's entries before the reading began
  const std::wstring& input;
  // Where the reader was sought to, so that a reported time counts from the file's beginning and
  // not from the seek.
  double startSeconds;
};

// Copies every chunk the reader delivers to the WAV file.
uint32_t copyChunks(common::IAudioSource* source, const WavFormat& format, uint32_t expected,
                    CWavWriter& wav, const DecodePosition& position) {
  CProgressBar progress("decode", static_cast<double>(expected) / format.sampleRate);
  uint32_t written = 0;
  size_t frameBytes = static_cast<size_t>(format.bytesPerFrame());
  for (;;) {
    // Declared inside the loop so that each pass starts with an empty pointer; one that is still
    // empty after the call ends the loop below.
    vemo::P<audio::IAudioChunk> chunk;
    try {
      // Reading can end in three ways: the end-of-file error and an empty chunk are both the
      // normal end, while other errors leave the function. The end-of-file handler has to stand
      // before the general one, or the normal end could be treated as a failure.
      source->getNextAudioChunk(chunk);
    } catch (const common::CZEBEOFError&) {
      break;
    } catch (const vemo::CException&) {
      // Only an error that goes with a data-cut entry logged since the mark is reworded; others
      // pass on unchanged. With a start of 10 s and 88200 frames written at 44100 Hz, the message
      // says 12.000 s.
      if (!position.session.loggedSince(position.mark, CHostSession::kDataCutEntry)) throw;
      double reached = position.startSeconds + static_cast<double>(written) / format.sampleRate;
      throw CZebHostError("cannot decode " + shownName(position.input) +
                          ": the file ends in the middle of its data after " + seconds(reached));
    }
    if (!chunk) break;
    CInterruption::throwIfRequested();
    // Whole frames only: a chunk of 10 bytes with 4-byte frames counts as 2 frames, and 8 bytes
    // are written. This keeps the frame count and the WAV data in step.
    size_t frames = static_cast<size_t>(chunk->getSize()) / frameBytes;
    wav.write(chunk->getData(), frames * frameBytes);
    written += static_cast<uint32_t>(frames);
    progress.update(static_cast<double>(written) / format.sampleRate);
  }
  progress.finish();
  return written;
}

// A seek to the end or past it has nothing to read: refused, with the file's length.
void checkSeek(const std::wstring& input, double seekSeconds, double duration) {
  // A seek of 0 passes even when the duration is 0, so an empty file can still be decoded. For a
  // file of 12.5 s, a seek to 12 passes and one to 13 is refused.
  if (seekSeconds < duration || seekSeconds <= 0.0) return;
  char length[32];
  std::snprintf(length, sizeof length, "%.1f s", duration);
  char seek[32];
  std::snprintf(seek, sizeof seek, "%.0f s", seekSeconds);
  throw CZebHostError("cannot seek to " + std::string(seek) + " in " + shownName(input) +
                      ": the file is " + length + " long");
}

// A WAV file holds 4 GB of audio at most: a longer decode is refused before it starts.
void checkWavSize(const std::wstring& input, uint64_t frames, const WavFormat& format) {
  // Multiplied in 64 bits, as a 32-bit product could wrap and slip under the limit. 16-bit stereo
  // at 44100 Hz takes 176400 bytes a second, so the limit comes after more than six hours.
  const uint64_t bytes = frames * static_cast<uint64_t>(format.bytesPerFrame());
  if (bytes <= CWavWriter::kMaxDataBytes) return;
  throw CZebHostError("cannot decode " + shownName(input) + ": " +
                      seconds(static_cast<double>(frames) / format.sampleRate) + " of " +
                      formatText(format) + " audio make " + std::to_string(bytes) +
                      " bytes, more than the " + std::to_string(CWavWriter::kMaxDataBytes) +
                      " a WAV file holds");
}

// Decodes the file, from seekSeconds on, into a WAV file. wanted is taken by value because its
// channel count, where 0 means none was requested, is replaced by the one chosen.
DecodeResult decodeFile(CHostSession& session, const std::wstring& input,
                        const std::wstring& output, WavFormat wanted, double seekSeconds) {
  // Refused before anything is written.
  checkInputFile(input);
  // Settled before the output file and the source are created, since both the plug-in's format and
  // the WAV file's frame size depend on it. It throws when the request does not fit the links.
  wanted.channels = chooseChannels(linkChannelsOf(input), wanted.channels);
  COutputFile file(output, {input});
  DecodeResult result;
  result.format = wanted;
  // Precedes openSource for the same reason as in encodeFile; copyChunks also searches the log
  // from this mark to recognise data that was cut short.
  size_t mark = session.logMark();
  vemo::P<common::IAudioSource> source = session.openSource(input, wanted);
  result.duration = source->getDuration();
  checkSeek(input, seekSeconds, result.duration);
  // The reader seeks to whole seconds; the command line takes no others.
  double start = std::trunc(seekSeconds);
  if (start > 0.0) source->seek(start);
  // For 12.5 s and a start of 10 s at 44100 Hz this gives 110250 frames. Rounding, not truncating,
  // keeps a product that falls just under a whole number from losing a frame.
  const uint64_t frames =
      static_cast<uint64_t>(std::llround((result.duration - start) * wanted.sampleRate));
  checkWavSize(input, frames, wanted);
  // Narrowed only after checkWavSize has limited the size.
  result.framesExpected = static_cast<uint32_t>(frames);
  {
    // The inner block ends the writer's life before the commit, so the temporary file is no longer
    // in use by it when the output is put in place.
    CWavWriter wav(file.temporaryPath(), wanted);
    result.framesWritten =
        copyChunks(source.get(), wanted, result.framesExpected, wav, {session, mark, input, start});
    wav.close();
  }
  // Closed before the log is checked, so that entries made while closing are included.
  source->close();
  session.checkLogSince(mark, "decoding " + shownName(input));
  result.warnings = session.warningsSince(mark);
  CInterruption::throwIfRequested();
  file.commit();
  return result;
}

// The WAV file's frames as a span read a block at a time; a user's interruption ends
// the reading.
FrameSpan spanOf(CWavReader& wav) {
  FrameSpan span;
  span.frames = wav.frameCount();
  // The span keeps a reference to the reader, so the reader has to outlive it; in runCompare both
  // readers are locals that last until the comparison is done.
  span.read = [&wav](int64_t first, int64_t count, std::vector<float>& samples) {
    CInterruption::throwIfRequested();
    const WavFormat& format = wav.format();
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * format.bytesPerFrame());
    // Seeks on every call, so blocks may be asked for in any order and more than once.
    wav.seekFrame(static_cast<uint32_t>(first));
    wav.read(bytes.data(), static_cast<uint32_t>(count));
    samples = pcmToFloat(bytes.data(), bytes.size(), format.bytesPerSample);
  };
  return span;
}

void warnOf(const std::string& warning) {
  if (!warning.empty()) std::fprintf(stderr, "zebhost: warning: %s\n", warning.c_str());
}

// Loads the whole file at once, unlike spanOf, which suits the round trip's few seconds of audio.
// format is an output and is overwritten.
std::vector<float> readSamples(const std::wstring& path, WavFormat& format) {
  CWavReader wav(path);
  format = wav.format();
  std::vector<uint8_t> data = wav.readAll();
  return pcmToFloat(data.data(), data.size(), format.bytesPerSample);
}

std::string snrText(double snr) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dB", snr);
  return text;
}

void printMatch(const SignalMatch& match) {
  std::printf("  length difference: %lld frames\n", static_cast<long long>(match.lengthDifference));
  std::printf("  best alignment: %d frames\n", match.lag);
  std::printf("  SNR after alignment: %s (worst channel %s; per channel:",
              snrText(match.snrDb).c_str(), snrText(match.worstSnrDb).c_str());
  for (double snr : match.channelSnrDb) {
    // kSilentChannel is a marker and not a measurement, so it is compared exactly and printed as a
    // word.
    if (snr == SignalMatch::kSilentChannel) {
      std::printf(" silent");
    } else {
      std::printf(" %.1f", snr);
    }
  }
  std::printf(")\n");
}

// Whether the match passes the limits; prints why not.
bool matchPasses(const SignalMatch& match, double minSnrDb, int lagTolerance) {
  // Both limits are tested even if the first one fails, so that the user sees each reason in one
  // run.
  bool passes = true;
  // A negative tolerance switches the alignment check off.
  if (lagTolerance >= 0 && std::abs(match.lag) > lagTolerance) {
    std::printf("MISMATCH: shifted by %d frames (at most %d allowed)\n", match.lag, lagTolerance);
    passes = false;
  }
  // The worst channel has to pass as well, so a good overall figure cannot hide one bad channel:
  // with a limit of 10 dB, 15 dB overall and 6 dB in the worst channel fail.
  if (match.snrDb < minSnrDb || match.worstSnrDb < minSnrDb) {
    std::printf("MISMATCH: SNR below %.1f dB\n", minSnrDb);
    passes = false;
  }
  return passes;
}

// Whether the output is as long as the input; prints why not. The SNR is measured where
// the two overlap only, so an output that lost audio (or holds none) matches there.
bool lengthMatches(const SignalMatch& match) {
  if (match.lengthDifference == 0) return true;
  std::printf("MISMATCH: the output is %lld frames %s than the input\n",
              static_cast<long long>(std::llabs(match.lengthDifference)),
              match.lengthDifference < 0 ? "shorter" : "longer");
  return false;
}

}  // namespace

std::string bitrateNote(int requested) {
  // The clamp here serves the message alone: runEncode passes the requested value on to encodeFile
  // unchanged. It has to agree with the range the writer uses, hence the writer's own constants.
  const int used =
      std::max(opus::COpusFormat::kMinBitrate, std::min(requested, opus::COpusFormat::kMaxBitrate));
  if (used == requested) return "";
  char text[160];
  std::snprintf(text, sizeof text,
                "note: the writer takes %d to %d bit/s; --bitrate %d encoded at %d bit/s\n",
                opus::COpusFormat::kMinBitrate, opus::COpusFormat::kMaxBitrate, requested, used);
  return text;
}

std::string bitrateText(uintmax_t bytes, double seconds) {
  // Written as a negated comparison so that a duration that is not a number is caught too, along
  // with zero, before the division. 64000 bytes over 4 s give 128.0 kbit/s.
  if (!(seconds >= kMinBitrateSeconds)) return "too short to state a bit rate";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f kbit/s", bytes * 8.0 / seconds / 1000.0);
  return text;
}

int runEncode(const Options& options) {
  CHostSession session;
  EncodeResult result;
  // The result is filled in through the captured reference, and the report comes after run
  // returns, so a conversion that throws prints no success line.
  session.run("encoding " + shownName(options.output), [&] {
    result = encodeFile(session, options.input, options.output, options.bitrate);
  });
  warnOf(result.warning);
  std::fputs(bitrateNote(options.bitrate).c_str(), stdout);
  double duration = static_cast<double>(result.frames) / result.format.sampleRate;
  std::printf("encoded %s (%s, %u frames, %s) to %s: %ju bytes, %s\n",
              shownName(options.input).c_str(), formatText(result.format).c_str(), result.frames,
              seconds(duration).c_str(), shownName(options.output).c_str(), result.bytes,
              bitrateText(result.bytes, duration).c_str());
  return 0;
}

// The report uses result.format and not wanted, because the channel count may have been chosen
// during decoding.
int runDecode(const Options& options) {
  CHostSession session;
  WavFormat wanted{options.sampleRate, options.channels, options.bytesPerSample};
  DecodeResult result;
  session.run("decoding " + shownName(options.input), [&] {
    result = decodeFile(session, options.input, options.output, wanted, options.seekSeconds);
  });
  std::printf("decoded %s (%s) to %s: %s, %u frames\n", shownName(options.input).c_str(),
              seconds(result.duration).c_str(), shownName(options.output).c_str(),
              formatText(result.format).c_str(), result.framesWritten);
  // A difference is a note and not a failure: the exit code stays 0.
  if (result.framesWritten != result.framesExpected) {
    std::printf("note: the reader delivered %u frames for a stated duration of %u frames\n",
                result.framesWritten, result.framesExpected);
  }
  if (!result.warnings.empty()) {
    std::fprintf(stderr, "zebhost: warning: the reader read past holes in the data%s\n",
                 result.warnings.c_str());
  }
  return 0;
}

int runInfo(const Options& options) {
  // Read without the plug-in and first, so a file whose header cannot be read is refused before a
  // session is created.
  OpusFileHeader header = readOpusFileHeader(options.input);
  std::string delivers;
  int channels = 2;  // only to open the reader for the duration
  try {
    channels = chooseChannels(header.linkChannels, 0);
    delivers = std::to_string(channels) + " channel(s) by default; --channels may be " +
               countsText(deliverableChannels(header.linkChannels));
  } catch (const CZebHostError& error) {
    // A file the plug-in cannot deliver is still described: the reason takes the place of the
    // channel counts, and the reader is opened with 2 channels.
    delivers = "nothing: " + error.text();
  }
  CHostSession session;
  double duration = 0.0;
  session.run("reading " + shownName(options.input), [&] {
    WavFormat wanted{options.sampleRate, channels, options.bytesPerSample};
    vemo::P<common::IAudioSource> source = session.openSource(options.input, wanted);
    duration = source->getDuration();
    source->close();
  });
  std::printf("%s\n", shownName(options.input).c_str());
  std::printf("  duration: %s\n", seconds(duration).c_str());
  std::printf("  file: %d channel(s), mapping family %d, input rate %d Hz, pre-skip %d\n",
              header.channels, header.mappingFamily, header.inputRate, header.preSkip);
  if (header.linkChannels.size() > 1) {
    std::printf("  links: %zu, with %s channel(s)\n", header.linkChannels.size(),
                countsText(header.linkChannels).c_str());
  }
  std::printf("  the plug-in delivers: %s\n", delivers.c_str());
  return 0;
}

int runCompare(const Options& options) {
  // options.output names the second input here; nothing is written to it. Both files are opened
  // before they are tested for being the same, so an unreadable one is reported as such first.
  CWavReader referenceWav(options.input);
  CWavReader testWav(options.output);
  if (isSameFile(options.input, options.output)) {
    throw CZebHostError(shownName(options.input) + " and " + shownName(options.output) +
                        " are the same file; compare takes two");
  }
  const WavFormat& referenceFormat = referenceWav.format();
  const WavFormat& testFormat = testWav.format();
  warnOf(referenceWav.truncationWarning());
  warnOf(testWav.truncationWarning());
  // The sample width may differ, since spanOf turns both files into floats; a different rate or
  // channel count would set unrelated samples against each other.
  if (referenceFormat.channels != testFormat.channels ||
      referenceFormat.sampleRate != testFormat.sampleRate) {
    throw CZebHostError("cannot compare " + formatText(referenceFormat) + " with " +
                        formatText(testFormat));
  }
  SignalMatch match = CSignalMatch(options.maxLag)
                          .compare(spanOf(referenceWav), spanOf(testWav), referenceFormat.channels);
  std::printf("compared %s with %s (%s)\n", shownName(options.input).c_str(),
              shownName(options.output).c_str(), formatText(referenceFormat).c_str());
  printMatch(match);
  // A difference in length is printed but does not fail the command, unlike in runRoundTrip.
  return matchPasses(match, options.minSnrDb, options.lagTolerance) ? 0 : 1;
}

int runRoundTrip() {
  // Declared before the session, so it is destroyed after it, once the plug-in is done with the
  // files inside.
  CTempFolder folder(L"roundtrip");
  std::wstring input = folder.file(L"signal.wav");
  std::wstring encoded = folder.file(L"signal.opus");
  std::wstring decoded = folder.file(L"decoded.wav");
  WavFormat format{kRoundTripRate, kRoundTripChannels, 2};
  std::vector<float> signal =
      makeTestSignal(format.sampleRate, format.channels, kRoundTripSeconds, kRoundTripAmplitude);
  {
    // The block closes the WAV file before its size is asked for and encodeFile reads it.
    CWavWriter wav(input, format);
    std::vector<uint8_t> pcm = floatToPcm(signal, format.bytesPerSample);
    wav.write(pcm.data(), pcm.size());
    wav.close();
  }
  std::printf("test signal: %s, %s, two sweeps, %ju bytes of WAV\n", formatText(format).c_str(),
              seconds(kRoundTripSeconds).c_str(), std::filesystem::file_size(input));
  CHostSession session;
  // Supplies the command line's default bit rate and largest lag, so the round trip runs with what
  // a user gets without options.
  Options defaults;
  EncodeResult encodedResult;
  session.run("encoding " + shownName(encoded),
              [&] { encodedResult = encodeFile(session, input, encoded, defaults.bitrate); });
  std::printf("encoded through the plug-in at %d bit/s: %ju bytes of Ogg Opus\n", defaults.bitrate,
              encodedResult.bytes);
  DecodeResult decodedResult;
  // Asks for the input's own format, so both sides of the comparison have the same rate and
  // channel count.
  session.run("decoding " + shownName(encoded),
              [&] { decodedResult = decodeFile(session, encoded, decoded, format, 0.0); });
  std::printf(
      "decoded through the plug-in: %s, %u frames (reader's duration %s, %d channel(s) "
      "in the file)\n",
      formatText(decodedResult.format).c_str(), decodedResult.framesWritten,
      seconds(decodedResult.duration).c_str(), readOpusFileHeader(encoded).channels);
  WavFormat decodedFormat;
  std::vector<float> output = readSamples(decoded, decodedFormat);
  // Compares with the generated floats and not with the WAV file made from them, so the loss from
  // 16-bit samples is part of the measured SNR.
  SignalMatch match = CSignalMatch(defaults.maxLag).compare(signal, output, format.channels);
  std::printf("input against output:\n");
  printMatch(match);
  bool passes = matchPasses(match, kRoundTripMinSnrDb, kRoundTripLagTolerance);
  // lengthMatches stands on the left so that it runs, and prints its reason, even when the match
  // has already failed.
  passes = lengthMatches(match) && passes;
  std::printf("%s\n", passes ? "round trip OK" : "round trip FAILED");
  return passes ? 0 : 1;
}

}  // namespace zebhost
}  // namespace zeb2

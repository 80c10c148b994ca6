#include "vemo/win32/TempFiles.h"

#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "vemo/CError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMersenneTwisterRandomNumberGenerator.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CStreamError.h"
#include "vemo/CStringFormat.h"
#include "vemo/CURI.h"
#include "vemo/Cast.h"
#include "vemo/IFileObject.h"
#include "vemo/IPathes.h"
#include "vemo/IStreamManager.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/Mutex.h"
#include "vemo/WideText.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

const char kUniqueFileNameFormat[] = "%s%08X%s";
const char kUniqueFolderNameFormat[] = "%s%08X%s/";
const char kCreateUniqueFileFailedKey[] = "vemo.CSystem.CreateUniqueFileFailed";
const char kCreateUniqueFileFailedText[] = "Error creating unique file name.";
const char kCreateUniqueFolderFailedKey[] = "vemo.CSystem.CreateUniqueFolderFailed";
const char kCreateUniqueFolderFailedText[] = "Error creating unique folder name.";

namespace {

const char kErrorDescPlaceholder[] = "%ERRORDESC%";
const char kErrorDescriptionSuffix[] = " %ERRORDESC%";
const char kFolderNotMadeText[] = "The folder was not created.";
const char kFolder[] = "folder";
const char kSource[] = "source";
const char kMakeLocalCopyMethod[] = "makeLocalCopy";
const char kAlternativeNameFormat[] = "%s-%d%s";
const uint32_t kAlternativeNumberLimit = 100000;
const char kNoInStreamText[] = "could not open in stream for local filecopy: uri: %s";
const char kNoOutStreamText[] = "could not open target out stream for local filecopy: uri: %s";
const char kStalledInStreamText[] = "could not read from in stream for local filecopy: uri: %s";
const int kCopyBufferSize = 0xFFFF;
const char kCreateUniqueFileMethod[] = "createUniqueFile";
const char kCreateUniqueFolderMethod[] = "createUniqueFolder";

// Characters no file name may hold, beside the control characters; a path keeps "/".
const wchar_t kInvalidFileNameCharacters[] = L"<>:\"/\\|?*\t\n\r";
const wchar_t kInvalidPathCharacters[] = L"<>:\"\\|?*\t\n\r";
const int kFirstPrintable = 32;
const int kDelete = 127;

String formatName(const char* format, const String& prefix, uint32_t number, const String& suffix) {
  CStringFormat name{String(format)};
  name.doString(prefix).doInt(number, false).doString(suffix);
  return name.getResult();
}

String formatText(const char* format, const String& argument) {
  CStringFormat text{String(format)};
  text.doString(argument);
  return text.getResult();
}

// The name as a reference resolved against the folder.
P<IURI> resolvedIn(const IURI* folder, const String& name) {
  return make<CURI>(*folder, CURI(String(null), name));
}

String failureDescription(const char* key, const char* defaultText) {
  return localize(String(key), String(defaultText)) + kErrorDescriptionSuffix;
}

bool createNewFile(const String& path) {
  WinHandle file(CreateFileW(toWideText(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(file);
}

// The alternative name of a local copy: the name's part before its first "." and its
// part from the last ".", joined by a hyphen and a number below 100000.
String alternativeName(const String& name, CMersenneTwisterRandomNumberGenerator& random) {
  const std::wstring text = toWideText(name);
  const size_t firstDot = text.find(L'.');
  const size_t lastDot = text.rfind(L'.');
  const String base = fromWideText(text.substr(0, firstDot));
  const String extension =
      lastDot == std::wstring::npos ? String("") : fromWideText(text.substr(lastDot));
  const uint32_t number = (random.next() >> 1) % kAlternativeNumberLimit;
  CStringFormat alternative{String(kAlternativeNameFormat)};
  alternative.doString(base).doInt(number).doString(extension);
  return alternative.getResult();
}

// How a copy of a stream ended.
enum CopyEnd { kCopied, kCancelled, kStalled };

// Copies the stream until its end, the listener's cancel or, for a stream that keeps
// delivering nothing without ending, the pacing's limit of empty reads in a row.
CopyEnd copyStream(IInStream& input, IOutStream& output, ICopyProgressListener* progress,
                   const LocalCopyPacing& pacing) {
  std::vector<char> buffer(kCopyBufferSize);
  int idleReads = 0;
  while (!input.isEOF()) {
    const int count = input.read(buffer.data(), kCopyBufferSize);
    if (progress && count > 0 && !progress->onProgress(input.getPosition(), input.getSize())) {
      return kCancelled;
    }
    if (count == 0) {
      if (++idleReads >= pacing.idleReadLimit) return kStalled;
      Sleep(static_cast<DWORD>(pacing.idleWaitMs));
      continue;
    }
    idleReads = 0;
    output.write(buffer.data(), count);
  }
  return kCopied;
}

// Closes the output of an unfinished copy and deletes what it wrote.
void discardPartialCopy(ISystem& facade, P<IOutStream>& output, IURI* target) {
  output->close();
  output = nullptr;
  facade.deleteFile(target);
}

// The same while an error of the copy is on its way out: that error is the one the
// caller hears, so a failure of the clean-up itself is dropped.
void discardPartialCopyQuietly(ISystem& facade, P<IOutStream>& output, IURI* target) {
  try {
    if (output) output->close();
  } catch (...) {
  }
  output = nullptr;
  try {
    facade.deleteFile(target);
  } catch (...) {
  }
}

// Whether a code point may stand in a name (or a path) as it is.
bool isValidCharacter(int c, const wchar_t* invalid) {
  if (c < kFirstPrintable || c == kDelete) return false;
  return c > 0xFFFF || wcschr(invalid, static_cast<wchar_t>(c)) == nullptr;
}

// One walk over the code points; drivePosition is the index of a colon that stays, -1
// when none does.
String makeValid(const String& text, const String& replacement, const wchar_t* invalid,
                 int drivePosition) {
  const std::wstring units = toWideText(text);
  std::wstring result;
  int index = 0;
  for (size_t at = 0; at < units.size(); ++index) {
    int c = units[at];
    size_t width = 1;
    if (c >= 0xD800 && c < 0xDC00 && at + 1 < units.size() && units[at + 1] >= 0xDC00 &&
        units[at + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[at + 1] - 0xDC00);
      width = 2;
    }
    const bool keptColon = c == ':' && index == drivePosition;
    if (keptColon || isValidCharacter(c, invalid)) {
      result.append(units, at, width);
    } else if (replacement.isNull()) {
      result += toWideText(CURI::percentEncodeCodePoint(c));
    } else {
      result += toWideText(replacement);
    }
    at += width;
  }
  const size_t first = result.find_first_not_of(L' ');
  if (first == std::wstring::npos) return String("");
  return fromWideText(result.substr(first, result.find_last_not_of(L' ') - first + 1));
}

// Whether Windows takes the name for a device, whatever its extension: the part before
// the first "." names one of the reserved devices, blanks at its end not counted.
bool isReservedDeviceName(const String& name) {
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  static const wchar_t kNumberedDevices[][4] = {L"COM", L"LPT"};
  static const wchar_t kDeviceDigits[] = L"0123456789\u00B9\u00B2\u00B3";
  std::wstring base = toWideText(name);
  base = base.substr(0, base.find(L'.'));
  base.erase(base.find_last_not_of(L' ') + 1);
  for (wchar_t& c : base) c = static_cast<wchar_t>(towupper(c));
  for (const wchar_t* device : kDevices) {
    if (base == device) return true;
  }
  for (const wchar_t* device : kNumberedDevices) {
    if (base.size() == 4 && base.compare(0, 3, device) == 0 && wcschr(kDeviceDigits, base[3]))
      return true;
  }
  return false;
}

enum NamePart { kPrefix, kSuffix };

// A prefix or suffix of a unique name stands in the name as it is: one that could make
// the name leave its folder, or that no file name can hold, is refused. So is a prefix
// that makes the name a device's ("NUL." opens the device, not a new file), and a suffix
// ending in a dot or a blank, which Windows drops, so the file would not bear the name.
void checkNamePart(const String& part, NamePart role, const char* method) {
  const std::wstring text = toWideText(part.isNull() ? String("") : part);
  bool valid = text != L"." && text != L"..";
  for (wchar_t c : text) valid = valid && isValidCharacter(c, kInvalidFileNameCharacters);
  if (role == kPrefix) {
    valid = valid && !(text.find(L'.') != std::wstring::npos && isReservedDeviceName(part));
  } else {
    valid = valid && (text.empty() || (text.back() != L'.' && text.back() != L' '));
  }
  if (!valid) throw CInvalidArgError(String(role == kPrefix ? "prefix" : "suffix"), String(method));
}

// The name resolved in the folder, which it must not leave.
P<IURI> uniqueNameIn(const IURI* folder, const char* format, const String& prefix,
                     const String& suffix, const char* method) {
  P<IURI> uri = resolvedIn(folder, formatName(format, prefix, nextUniqueNameNumber(), suffix));
  if (!getPathes()->isURIWithin(uri, folder))
    throw CInvalidArgError(String(kFolder), String(method));
  return uri;
}

bool isUsableFolder(const IURI* folder) {
  return folder && !folder->isEmpty() && folder->isFolder() && !folder->isRelative();
}

String orEmpty(const String& text) { return text.isNull() ? String("") : text; }

// The path of a relative reference without one leading "/".
String withoutLeadingSlash(const IURI* reference) {
  const String path = orEmpty(reference->getPath());
  return path->startsWith("/") ? path.substring(1) : path;
}

}  // namespace

uint32_t nextUniqueNameNumber() {
  static Mutex drawLock;
  MutexLock lock(drawLock);
  return getRandomNumberGenerator()->next();
}

P<IURI> createUniqueFile(ISystem& facade, const IURI* folder, const String& prefix,
                         const String& suffix) {
  checkNamePart(prefix, kPrefix, kCreateUniqueFileMethod);
  checkNamePart(suffix, kSuffix, kCreateUniqueFileMethod);
  requireObject(folder, kFolder, kCreateUniqueFileMethod);
  IURI* folderURI = const_cast<IURI*>(folder);
  if (!facade.folderExists(folderURI)) facade.createFolder(folderURI, false);
  DWORD lastError = 0;
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    P<IURI> uri =
        uniqueNameIn(folder, kUniqueFileNameFormat, prefix, suffix, kCreateUniqueFileMethod);
    if (createNewFile(facade.uriToPath(uri, false))) return uri;
    lastError = GetLastError();
  }
  throwWin32Error(lastError,
                  failureDescription(kCreateUniqueFileFailedKey, kCreateUniqueFileFailedText));
}

P<IURI> createUniqueFolder(ISystem& facade, const IURI* folder, const String& prefix,
                           const String& suffix) {
  checkNamePart(prefix, kPrefix, kCreateUniqueFolderMethod);
  checkNamePart(suffix, kSuffix, kCreateUniqueFolderMethod);
  requireObject(folder, kFolder, kCreateUniqueFolderMethod);
  // What went wrong with the last name tried, told when no name could be used.
  String lastCause(kFolderNotMadeText);
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    P<IURI> uri =
        uniqueNameIn(folder, kUniqueFolderNameFormat, prefix, suffix, kCreateUniqueFolderMethod);
    try {
      facade.createFolderPath(uri, true);
      // A parent that could not be made ends the path silently: only a folder that
      // exists now is a result.
      if (facade.folderExists(uri)) return uri;
      lastCause = String(kFolderNotMadeText);
    } catch (const CMethodNotImplementedError&) {
      // No name helps where the facade cannot make folders at all.
      throw;
    } catch (const CException& error) {
      lastCause = error.getDescription();
    } catch (...) {
      // Whatever went wrong, the next name is tried.
      lastCause = String(kFolderNotMadeText);
    }
  }
  if (lastCause.isNull() || lastCause.isEmpty()) lastCause = String(kFolderNotMadeText);
  throw CError(failureDescription(kCreateUniqueFolderFailedKey, kCreateUniqueFolderFailedText)
                   .replace(String(kErrorDescPlaceholder), lastCause));
}

P<IURI> createTempFile(ISystem& facade, IArray& tempFiles, IMutex& listLock, const String& prefix,
                       const String& suffix) {
  P<IURI> file = createUniqueFile(facade, facade.getTempFolder(), prefix, suffix);
  MutexLock lock(&listLock);
  tempFiles.add(file);
  return file;
}

P<IURI> createTempFolder(ISystem& facade, const String& prefix, const String& suffix) {
  return createUniqueFolder(facade, facade.getTempFolder(), prefix, suffix);
}

void deleteTempFiles(ISystem& facade, IArray& tempFiles, IMutex& listLock) {
  std::vector<P<IBase>> recorded;
  {
    MutexLock lock(&listLock);
    for (int i = 0; i < tempFiles.getCount(); ++i) recorded.push_back(tempFiles.get(i));
  }
  for (const P<IBase>& entry : recorded) {
    IURI* file = cast<IURI>(entry.get());
    if (file && facade.fileExists(file)) facade.deleteFile(file);
  }
  MutexLock lock(&listLock);
  for (const P<IBase>& entry : recorded) tempFiles.remove(entry.get());
}

P<IURI> makeLocalCopy(ISystem& facade, const IURI* folder, const IURI* source,
                      ICopyProgressListener* progress, IFileSystemManager* manager,
                      const LocalCopyPacing& pacing) {
  requireObject(source, kSource, kMakeLocalCopyMethod);
  // A local source is answered as it is: the folder is needed only for a copy.
  if (source->getScheme().equals("file")) return make<CURI>(*source);
  requireObject(folder, kFolder, kMakeLocalCopyMethod);
  CMersenneTwisterRandomNumberGenerator random;
  facade.createFolder(const_cast<IURI*>(folder), false);
  IFileSystemManager& fileSystems = manager ? *manager : *getFileSystemManager();
  P<IFileObject> fileObject = fileSystems.getFileObject(source);
  if (!fileObject) return nullptr;
  const String name = makeValidFileName(fileObject->getName(), String("_"));
  // A source named as a device ("CON.txt") is copied under another name: the name
  // itself would open the device.
  P<IURI> target =
      resolvedIn(folder, isReservedDeviceName(name) ? alternativeName(name, random) : name);
  while (facade.fileExists(target)) target = resolvedIn(folder, alternativeName(name, random));

  IURI* sourceURI = const_cast<IURI*>(source);
  P<IInStream> input = openInStream(sourceURI, IStreamFactory::kShareRead);
  if (!input) throw CError(formatText(kNoInStreamText, source->toASCIIString()));
  P<IOutStream> output =
      openOutStream(target, IStreamFactory::kShareNone, IStreamFactory::kCreateAlways, false);
  if (!output) throw CError(formatText(kNoOutStreamText, target->toASCIIString()));
  CopyEnd end = kCopied;
  try {
    end = copyStream(*input, *output, progress, pacing);
  } catch (...) {
    discardPartialCopyQuietly(facade, output, target);
    throw;
  }
  if (end == kCopied) return target;
  // A cancelled or abandoned copy leaves no partial file behind.
  discardPartialCopy(facade, output, target);
  if (end == kStalled) {
    throw CStreamError(formatText(kStalledInStreamText, source->toASCIIString()), source);
  }
  return nullptr;
}

String makeValidFileName(const String& name, const String& replacement) {
  return makeValid(name, replacement, kInvalidFileNameCharacters, -1);
}

String makeValidPath(const String& path, const String& replacement, bool allowDriveColon) {
  const int drivePosition = path->startsWith("/") ? 2 : 1;
  return makeValid(path, replacement, kInvalidPathCharacters, allowDriveColon ? drivePosition : -1);
}

P<IURI> rebaseURI(const IURI* uri, const IURI* sourceFolder, const IURI* targetFolder) {
  if (!uri || uri->isEmpty()) return nullptr;
  if (!uri->isRelative() && !isUsableFolder(sourceFolder)) return nullptr;
  if (!isUsableFolder(targetFolder)) return nullptr;
  P<IURI> rebased = uri->clone();
  if (!rebased->isRelative()) rebased->relativize(*sourceFolder);
  if (!rebased->isRelative()) return nullptr;

  const String sourceScheme = sourceFolder ? orEmpty(sourceFolder->getScheme()) : String("");
  if (targetFolder->isScheme(String("file")) &&
      !sourceScheme.equalsIgnoreCase(orEmpty(targetFolder->getScheme()))) {
    const String path = makeValidPath(withoutLeadingSlash(rebased), String(null), false)
                            .replace(String("%"), String("_"));
    rebased = make<CURI>(String(null), path);
  }
  if ((targetFolder->isScheme(String("wpd")) || targetFolder->isScheme(String("wmd"))) &&
      targetFolder->hasFragment()) {
    rebased = make<CURI>(String(null), withoutLeadingSlash(rebased), String(null), String(null),
                         String(null), String(null), targetFolder->getFragment());
  }
  rebased->resolve(*targetFolder);
  // A reference that climbs out of the target folder, or onto another host, names
  // nothing in it.
  if (!getPathes()->isURIWithin(rebased, targetFolder)) return nullptr;
  return rebased;
}

}  // namespace win32
}  // namespace vemo

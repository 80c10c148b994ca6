// The facade's valid file names and paths, files with names nobody else uses, and
// URIs moved from one folder to another.
#include <windows.h>

#include <cstdio>
#include <string>

#include "vemo/CMersenneTwisterRandomNumberGenerator.h"
#include "vemo/CURI.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/WideText.h"
#include "vemo/win32/CSystem.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

namespace {

// Characters no file name may hold; a path keeps the slash as its separator.
const wchar_t kInvalidFileNameCharacters[] = L"<>:\"/\\|?*\t\n\r";
const wchar_t kInvalidPathCharacters[] = L"<>:\"\\|?*\t\n\r";
const int kFirstValidCharacter = 32;
const int kDeleteCharacter = 127;
const int kUniqueNameAttempts = 10000;
const char kUniqueFileFailedKey[] = "vemo.CSystem.CreateUniqueFileFailed";
const char kUniqueFileFailedText[] = "Error creating unique file name.";

bool isHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Replaces every character of the text that is below a blank, the delete character or
// one of the invalid ones; a null replacement writes the character's UTF-8 escapes.
// colonPosition, when not -1, is the one index where a colon is kept.
String replaceInvalidCharacters(const String& text, const String& replacement,
                                const wchar_t* invalid, int colonPosition) {
  const std::wstring units = toWideText(text);
  const std::wstring replacementUnits = toWideText(replacement);
  std::wstring result;
  int index = 0;
  for (size_t i = 0; i < units.size(); ++i, ++index) {
    int codePoint = units[i];
    const bool pair =
        isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1]);
    if (pair) codePoint = 0x10000 + ((units[i] - 0xD800) << 10) + (units[i + 1] - 0xDC00);
    const bool inSet = codePoint < 0x10000 && wcschr(invalid, static_cast<wchar_t>(codePoint));
    bool valid = codePoint >= kFirstValidCharacter && codePoint != kDeleteCharacter && !inSet;
    if (codePoint == L':' && index == colonPosition) valid = true;
    if (valid) {
      result += units[i];
      if (pair) result += units[i + 1];
    } else if (replacement.isNull()) {
      result += toWideText(CURI::percentEncodeCodePoint(codePoint));
    } else {
      result += replacementUnits;
    }
    if (pair) ++i;
  }
  return fromWideText(result).trim(' ');
}

// A folder URI a rebased URI can be placed under: not empty, a folder, absolute.
bool isRebaseFolder(const IURI* folder) {
  return folder && !folder->isEmpty() && folder->isFolder() && !folder->isRelative();
}

// The decoded path as Windows reads it, backslashes as separators, without dot segments.
String normalisedPath(const IURI& uri) {
  String path = uri.getPath();
  if (path.isNull()) return String();
  return CURI::removeDotSegments(path.replace(String("\\"), String("/")));
}

// True when the URI names the folder itself or something in it.
bool liesUnder(const IURI& uri, const IURI& folder) {
  if (!uri.getScheme().equalsIgnoreCase(folder.getScheme())) return false;
  const String host = uri.getHost();
  const String folderHost = folder.getHost();
  if (host.isNull() != folderHost.isNull()) return false;
  if (!host.isNull() && !host.equalsIgnoreCase(folderHost)) return false;
  const std::wstring path = toWideText(normalisedPath(uri));
  const std::wstring folderPath = toWideText(normalisedPath(folder));
  return path.compare(0, folderPath.size(), folderPath) == 0;
}

String withoutLeadingSlash(const String& path) {
  if (path.getLength() > 0 && path.charAt(0) == '/') return path.substring(1);
  return path;
}

std::wstring uniqueName(const String& prefix, uint32_t value, const String& suffix) {
  wchar_t digits[9];
  swprintf(digits, 9, L"%08X", value);
  return toWideText(prefix) + digits + toWideText(suffix);
}

}  // namespace

String CSystem::makeValidFileName(const String& name, const String& replacement) {
  return replaceInvalidCharacters(name, replacement, kInvalidFileNameCharacters, -1);
}

String CSystem::makeValidPath(const String& path, const String& replacement, bool allowDriveColon) {
  const bool rooted = path.getLength() > 0 && path.charAt(0) == '/';
  const int drivePosition = allowDriveColon ? (rooted ? 2 : 1) : -1;
  return replaceInvalidCharacters(path, replacement, kInvalidPathCharacters, drivePosition);
}

P<IURI> CSystem::createUniqueFile(IURI* folder, const String& prefix, const String& suffix) {
  if (!folderExists(folder)) createFolder(folder, false);
  DWORD lastError = 0;
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    const uint32_t value = getRandomNumberGenerator()->next();
    P<CURI> uri = make<CURI>(String(null), fromWideText(uniqueName(prefix, value, suffix)));
    uri->resolve(*folder);
    WinHandle file(CreateFileW(toWideText(uriToPath(uri.get(), false)).c_str(),
                               GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return uri;
    lastError = GetLastError();
  }
  throwWin32Error(lastError, localize(String(kUniqueFileFailedKey), String(kUniqueFileFailedText)) +
                                 " %ERRORDESC%");
}

P<IURI> CSystem::createTempFile(const String& prefix, const String& suffix) {
  P<IURI> folder = getTempFolder();
  P<IURI> file = createUniqueFile(folder.get(), prefix, suffix);
  m_tempFiles->add(file.get());
  return file;
}

void CSystem::deleteTempFiles() {
  for (int i = 0; i < m_tempFiles->getCount(); ++i) {
    IURI* file = dynamic_cast<IURI*>(m_tempFiles->get(i));
    if (file && fileExists(file)) deleteFile(file);
  }
  m_tempFiles->clearAll();
}

P<IURI> CSystem::rebaseURI(IURI* uri, IURI* sourceFolder, IURI* targetFolder) {
  if (!uri || uri->isEmpty()) return P<IURI>();
  if (!uri->isRelative() && !isRebaseFolder(sourceFolder)) return P<IURI>();
  if (!isRebaseFolder(targetFolder)) return P<IURI>();
  P<IURI> rebased = uri->clone();
  if (!rebased->isRelative()) {
    rebased->relativize(*sourceFolder);
    if (!rebased->isRelative()) return P<IURI>();
  }
  const String sourceScheme = sourceFolder ? sourceFolder->getScheme() : String(null);
  const String targetScheme = targetFolder->getScheme();
  const bool schemesDiffer = sourceScheme.isNull() || !sourceScheme.equalsIgnoreCase(targetScheme);
  if (targetFolder->isScheme(String("file")) && schemesDiffer) {
    // Names of another scheme become valid file names; escapes of invalid characters
    // are kept readable with "_" for "%".
    String path = makeValidPath(withoutLeadingSlash(rebased->getPath()), String(null), false);
    rebased = make<CURI>(String(null), path.replace(String("%"), String("_")));
  } else if ((targetFolder->isScheme(String("wpd")) || targetFolder->isScheme(String("wmd"))) &&
             targetFolder->hasFragment()) {
    rebased = make<CURI>(String(null), withoutLeadingSlash(rebased->getPath()), String(null),
                         String(null), String(null), String(null), targetFolder->getFragment());
  }
  rebased->resolve(*targetFolder);
  // A reference that climbs out of the target folder, or names another host, is refused.
  if (!liesUnder(*rebased, *targetFolder)) return P<IURI>();
  return rebased;
}

}  // namespace win32
}  // namespace vemo

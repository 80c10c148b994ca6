// The facade's valid file names and paths, and files with names nobody else uses.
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

}  // namespace win32
}  // namespace vemo

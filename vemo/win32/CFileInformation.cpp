#include "vemo/win32/CFileInformation.h"

#include <cstdlib>
#include <memory>

#include "vemo/IFileTimes.h"
#include "vemo/IPathes.h"
#include "vemo/ISystem.h"
#include "vemo/WideText.h"
#include "vemo/win32/CDiskIOStream.h"

namespace vemo {
namespace win32 {

const wchar_t* const CFileInformation::kTextNames[8] = {
    L"CompanyName", L"LegalCopyright", L"LegalTrademarks", L"OriginalFilename",
    L"ProductName", L"ProductVersion", L"FileDescription", L"InternalName"};

namespace {

struct Translation {
  WORD language;
  WORD codePage;
};

const char kReadAction[] = "Error reading the information of the file '%URI%'";

struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};

}  // namespace

CFileInformation::VersionResource CFileInformation::readVersionResource(const String& path) {
  VersionResource resource;
  for (String& text : resource.texts) text = String("");
  String widePath = String::toWCharZ(path);
  const wchar_t* file = static_cast<const wchar_t*>(widePath.getData());
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(file, &handle);
  if (size == 0) return resource;
  std::unique_ptr<void, FreeBlock> block(std::malloc(size));
  if (!block || !GetFileVersionInfoW(file, handle, size, block.get())) return resource;

  void* value = nullptr;
  UINT length = 0;
  // The record is read only when the resource holds all of it; a shorter value would be
  // read from whatever follows it in the block.
  if (!VerQueryValueW(block.get(), L"\\", &value, &length) || !value ||
      length < sizeof(VS_FIXEDFILEINFO))
    return resource;
  resource.fileVersion = make<CFileVersion>(static_cast<const VS_FIXEDFILEINFO*>(value));

  if (!VerQueryValueW(block.get(), L"\\VarFileInfo\\Translation", &value, &length) || !value ||
      length < sizeof(Translation))
    return resource;
  // Only the first translation is read: a text it lacks stays empty.
  Translation first = *static_cast<const Translation*>(value);
  for (int i = 0; i < 8; ++i) {
    wchar_t query[64];
    wsprintfW(query, L"\\StringFileInfo\\%04x%04x\\%s", first.language, first.codePage,
              kTextNames[i]);
    void* text = nullptr;
    UINT textLength = 0;
    if (VerQueryValueW(block.get(), query, &text, &textLength) && text)
      resource.texts[i] = String::fromWChar(static_cast<const wchar_t*>(text));
  }
  return resource;
}

CFileInformation::CFileInformation(const IURI* uri) {
  const String path = uriToWindowsPath(uri, false);
  // The version look-up opens the file by its name: a device's name would open the
  // device, and a serial port would be waited for without end.
  refuseDeviceName(toWideText(path), kReadAction, uri);
  VersionResource resource = readVersionResource(path);
  for (int i = 0; i < 8; ++i) m_texts[i] = resource.texts[i];
  m_fileVersion = resource.fileVersion;
  P<ISystem>& system = getSystem();
  m_fileSize = system->getFileSize(const_cast<IURI*>(uri));
  m_fileTimes = system->getFileTimes(const_cast<IURI*>(uri));
}

P<CVersion> CFileInformation::getFileVersion() const { return m_fileVersion; }

P<IFileTimes> CFileInformation::getFileTimes() const { return m_fileTimes; }

}  // namespace win32
}  // namespace vemo

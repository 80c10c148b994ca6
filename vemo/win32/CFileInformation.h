#pragma once
#include "vemo/CObject.h"
#include "vemo/IFileInformation.h"
#include "vemo/IURI.h"
#include "vemo/win32/CFileVersion.h"

namespace vemo {
namespace win32 {

// The version-resource texts, fixed file version, size and times of one file, taken
// once when the object is made.
class CFileInformation : public CObject, public IFileInformation {
 public:
  // The texts of a version resource, in the order of the interface.
  static const wchar_t* const kTextNames[8];

  // Reads the file's version resource and asks the system facade for its size and times;
  // a missing file raises the facade's CFileNotFoundError.
  explicit CFileInformation(const IURI* uri);

  String getCompanyName() const override { return m_texts[0]; }
  String getLegalCopyright() const override { return m_texts[1]; }
  String getLegalTrademarks() const override { return m_texts[2]; }
  String getOriginalFilename() const override { return m_texts[3]; }
  String getProductName() const override { return m_texts[4]; }
  String getProductVersion() const override { return m_texts[5]; }
  String getFileDescription() const override { return m_texts[6]; }
  String getInternalName() const override { return m_texts[7]; }
  bool hasFileVersion() const override { return bool(m_fileVersion); }
  P<CVersion> getFileVersion() const override;
  int64_t getFileSize() const override { return m_fileSize; }
  P<IFileTimes> getFileTimes() const override;

  // The version-resource part alone: texts of the first translation and the fixed file
  // version (null when there is none).
  struct VersionResource {
    String texts[8];
    P<CFileVersion> fileVersion;
  };
  static VersionResource readVersionResource(const String& windowsPath);

 private:
  String m_texts[8];
  P<CFileVersion> m_fileVersion;
  int64_t m_fileSize = 0;
  P<IFileTimes> m_fileTimes;
};

}  // namespace win32
}  // namespace vemo

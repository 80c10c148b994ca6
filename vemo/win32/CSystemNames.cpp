// The facade's temporary and unique files and folders, local copies, valid file names
// and paths, and URIs moved from one folder to another, answered by the temporary-file
// services.
#include "vemo/win32/CSystem.h"
#include "vemo/win32/TempFiles.h"

namespace vemo {
namespace win32 {

P<IURI> CSystem::createTempFile(const String& prefix, const String& suffix) {
  return win32::createTempFile(*this, *m_tempFiles, *m_lock, prefix, suffix);
}

void CSystem::deleteTempFiles() { win32::deleteTempFiles(*this, *m_tempFiles, *m_lock); }

P<IURI> CSystem::createUniqueFile(IURI* folder, const String& prefix, const String& suffix) {
  return win32::createUniqueFile(*this, folder, prefix, suffix);
}

P<IURI> CSystem::createTempFolder(const String& prefix, const String& suffix) {
  return win32::createTempFolder(*this, prefix, suffix);
}

P<IURI> CSystem::createUniqueFolder(IURI* folder, const String& prefix, const String& suffix) {
  return win32::createUniqueFolder(*this, folder, prefix, suffix);
}

P<IURI> CSystem::makeLocalCopy(IURI* folder, IURI* source, ICopyProgressListener* progress) {
  return win32::makeLocalCopy(*this, folder, source, progress, m_choices.manager,
                              m_choices.localCopyPacing);
}

String CSystem::makeValidFileName(const String& name, const String& replacement) {
  return win32::makeValidFileName(name, replacement);
}

String CSystem::makeValidPath(const String& path, const String& replacement, bool allowDriveColon) {
  return win32::makeValidPath(path, replacement, allowDriveColon);
}

P<IURI> CSystem::rebaseURI(IURI* uri, IURI* sourceFolder, IURI* targetFolder) {
  return win32::rebaseURI(uri, sourceFolder, targetFolder);
}

}  // namespace win32
}  // namespace vemo

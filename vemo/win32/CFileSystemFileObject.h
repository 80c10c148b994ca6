#pragma once
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/win32/CFindRecordFileObject.h"

namespace vemo {
namespace win32 {

// The file object of one file, folder or drive root on disk, read once when it is made.
class CFileSystemFileObject : public CFindRecordFileObject {
 public:
  // A path that cannot be found, or that holds a wildcard, raises CFileNotFoundError
  // naming the URI.
  explicit CFileSystemFileObject(const IURI* uri);

  P<IURI> getURI() override;
  // The description the file types manager has for the URI's extension; the null
  // string when it knows none.
  String getTypeDescription() override;

 private:
  // The record of a drive root: its attributes, the volume's label and the size and
  // times of the volume device, 0 when the device gives none.
  void readDriveRoot(const IURI* uri, const String& path);
  // The record the directory search gives for the path.
  void readEntry(const IURI* uri, const String& path);

  P<IURI> m_uri;
};

}  // namespace win32
}  // namespace vemo

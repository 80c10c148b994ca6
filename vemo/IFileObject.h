#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// One file, folder or shell item of a file system. Times are signed 64-bit
// microseconds since 1900-01-01 00:00 UTC.
class IFileObject : public virtual IBase {
 public:
  static constexpr int kKindFile = 0;
  static constexpr int kKindFolder = 1;
  // Attribute flags; other bits are ignored when written.
  static constexpr int kAttributeHidden = 1;
  static constexpr int kAttributeReadOnly = 2;

  // kKindFile or kKindFolder.
  virtual int getKind() = 0;
  virtual bool isFile() = 0;
  virtual bool isFolder() = 0;
  // The object has children that a cursor can list.
  virtual bool isContainer() = 0;
  // The object is a folder of the file system or contains such folders.
  virtual bool isFileSystemAncestor() = 0;
  // The name to show.
  virtual String getName() = 0;
  virtual uint64_t getSize() = 0;
  virtual int64_t getLastAccessTime() = 0;
  virtual int64_t getLastWriteTime() = 0;
  virtual int64_t getCreationTime() = 0;
  virtual void setCreationTime(int64_t time) = 0;
  virtual int getAttributes() = 0;
  virtual void setAttributes(int attributes) = 0;
  virtual P<IURI> getURI() = 0;
  // The icon in its open state (an open folder) when open is set; null when there is none.
  virtual P<IURI> getIconURI(bool open) = 0;
  // The text naming the type; the null string when there is none.
  virtual String getTypeDescription() = 0;
};

}  // namespace vemo

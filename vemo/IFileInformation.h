#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

class CVersion;
class IFileTimes;

// What is known of one file beyond its name: the texts of its version resource, its
// fixed file version, its size and its times. Taken once; the object never changes.
class IFileInformation : public virtual IBase {
 public:
  virtual String getCompanyName() const = 0;
  virtual String getLegalCopyright() const = 0;
  virtual String getLegalTrademarks() const = 0;
  virtual String getOriginalFilename() const = 0;
  virtual String getProductName() const = 0;
  virtual String getProductVersion() const = 0;
  virtual String getFileDescription() const = 0;
  virtual String getInternalName() const = 0;
  virtual bool hasFileVersion() const = 0;
  // Null when the file has no fixed file version.
  virtual P<CVersion> getFileVersion() const = 0;
  virtual int64_t getFileSize() const = 0;
  virtual P<IFileTimes> getFileTimes() const = 0;
};

}  // namespace vemo

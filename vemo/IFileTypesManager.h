#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/IFileType.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// Offered each file type of an enumeration; not reference counted.
class IFileTypeEnumCallback {
 public:
  // True to go on, false to stop.
  virtual bool onFileType(IFileType* type, intptr_t userValue) = 0;

 protected:
  ~IFileTypeEnumCallback() = default;
};

// The file types the system registers.
class IFileTypesManager : public virtual IBase {
 public:
  // Offers every type to the callback (which may be null); false when it stopped.
  virtual bool enumerateFileTypes(IFileTypeEnumCallback* callback, intptr_t userValue) = 0;
  // The type of an extension given with its "."; null when the system has none.
  virtual P<IFileType> getFileType(const String& extension) = 0;
  // The type of the file or folder the URI names; null when the system has none.
  virtual P<IFileType> getFileTypeForURI(const IURI* uri) = 0;
};

// The process-wide file types manager, made on first use.
P<IFileTypesManager>& getFileTypesManager();
P<IFileTypesManager>* createFileTypesManager(P<IFileTypesManager>* out);

}  // namespace vemo

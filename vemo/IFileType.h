#pragma once
#include "vemo/IBase.h"
#include "vemo/IEnum.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// What the system knows about a kind of file: its name, extensions, icon and the
// application that opens it.
class IFileType : public virtual IBase {
 public:
  // "winsysicon:INDEX" when the type has a system image list index, else its own icon
  // URI, which may be null.
  virtual P<IURI> getIconURI() = 0;
  virtual String getDescription() = 0;
  // The extensions (strings with their leading "."), in the order they were added.
  virtual P<IEnum> getExtensions() = 0;
  virtual String getApplicationName() = 0;
  // May be null.
  virtual P<IURI> getExecutableURI() = 0;
};

}  // namespace vemo

#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/IURI.h"
#include "vemo/P.h"

namespace vemo {

// What every stream offers: position and size in bytes from the start of the data,
// the closed state and the URI the stream was opened for.
class IStreamBase : public virtual IBase {
 public:
  virtual int64_t getPosition() = 0;
  virtual int64_t getSize() = 0;
  virtual bool isClosed() = 0;
  // Closing a closed stream again has no effect.
  virtual void close() = 0;
  // The stream's own copy of its URI; null when it has none.
  virtual P<IURI> getURI() = 0;
};

}  // namespace vemo

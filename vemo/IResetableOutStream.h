#pragma once
#include "vemo/IOutStream.h"
#include "vemo/IStreamMarker.h"
#include "vemo/P.h"

namespace vemo {

// An output stream that can go back (or forward) to a remembered position.
class IResetableOutStream : public virtual IOutStream {
 public:
  // A new marker at the current position.
  virtual P<IStreamMarker> createMarker() = 0;
  // Moves to the marker's position; a marker of another stream class raises CCastError.
  virtual void reset(IStreamMarker* marker) = 0;
};

}  // namespace vemo

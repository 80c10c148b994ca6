#pragma once
#include "vemo/IBase.h"

namespace vemo {

class IDataOutStream;
class IDataInStream;

// An object that writes itself to a typed data stream and reads itself back.
class ISerializable : public virtual IBase {
 public:
  virtual void serialize(IDataOutStream* out) = 0;
  // Reads back exactly what serialize wrote; true on success.
  virtual bool deserialize(IDataInStream* in) = 0;
};

}  // namespace vemo

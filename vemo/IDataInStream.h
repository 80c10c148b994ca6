#pragma once
#include <cstdint>

#include "vemo/IInStream.h"

namespace vemo {

class String;

// The typed binary reader that ISerializable::deserialize takes: the reading
// counterpart of IDataOutStream, in the same little-endian format and the same order of
// operations. The library itself ships no implementation.
class IDataInStream : public virtual IInStream {
 public:
  virtual int8_t readInt8() = 0;
  virtual int16_t readInt16() = 0;
  virtual int32_t readInt32() = 0;
  virtual int64_t readInt64() = 0;
  virtual uint8_t readUInt8() = 0;
  virtual uint16_t readUInt16() = 0;
  virtual uint32_t readUInt32() = 0;
  virtual uint64_t readUInt64() = 0;
  virtual double readDouble() = 0;
  virtual float readFloat() = 0;
  virtual bool readBool() = 0;
  virtual int32_t readLong() = 0;
  virtual uint32_t readULong() = 0;
  // A 32-bit byte length, then that many UTF-8 bytes.
  virtual void readString(String& out) = 0;
};

}  // namespace vemo

#pragma once
#include <cstdint>

#include "vemo/IOutStream.h"
#include "vemo/ISerializable.h"
#include "vemo/IURI.h"
#include "vemo/String.h"

namespace vemo {

// Writes typed values as bytes: the system's serialisation format. Multi-byte values
// are little-endian with no alignment and nothing between values; texts are a 32-bit
// count followed by their code units, with no terminator.
class IDataOutStream : public virtual IOutStream {
 public:
  virtual void writeInt8(int8_t value) = 0;
  virtual void writeInt16(int16_t value) = 0;
  virtual void writeInt32(int32_t value) = 0;
  virtual void writeInt64(int64_t value) = 0;
  virtual void writeUInt8(uint8_t value) = 0;
  virtual void writeUInt16(uint16_t value) = 0;
  virtual void writeUInt32(uint32_t value) = 0;
  virtual void writeUInt64(uint64_t value) = 0;
  virtual void writeLong(int32_t value) = 0;
  virtual void writeULong(uint32_t value) = 0;
  // The UTF-8 byte count, then the UTF-8 bytes.
  virtual void writeString(const String& text) = 0;
  // The UTF-16 unit count, then the units.
  virtual void writeWString(const String& text) = 0;
  virtual void writeFloat(float value) = 0;
  virtual void writeDouble(double value) = 0;
  virtual void writeBool(bool value) = 0;
  // writeBool(object is null); then the object's own output and the end marker 123456.
  virtual void writeObject(ISerializable* object) = 0;
  // writeBool(uri is null); then writeString of its ASCII text.
  virtual void writeURI(IURI* uri) = 0;
};

}  // namespace vemo

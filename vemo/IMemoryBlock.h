#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/ISerializable.h"

namespace vemo {

// A reference-counted, resizable run of bytes: size bytes in use out of capacity bytes
// allocated. Blocks take no lock; their owner guards them.
class IMemoryBlock : public virtual ISerializable, public virtual IBase {
 public:
  // Reallocates (plain blocks) or moves to a larger size class (cached blocks); a
  // capacity below the size cuts the size.
  virtual void setCapacity(int capacity) = 0;
  // Grows the capacity to at least the given one; never shrinks.
  virtual void reserve(int capacity) = 0;
  virtual int getCapacity() const = 0;
  // Bytes between the old and the new size keep what the buffer held.
  virtual void setSize(int size) = 0;
  virtual int getSize() const = 0;
  virtual void fill(uint8_t value) = 0;
  virtual uint8_t* getData() = 0;
  virtual const uint8_t* getData() const = 0;
  // The source must not be this block's own bytes (resizing may move them).
  virtual void assign(const void* bytes, int count) = 0;
  // Size difference when the sizes differ, else -1, 0 or 1 by unsigned bytes.
  virtual int compare(const IMemoryBlock* other) const = 0;
  virtual bool startsWith(const IMemoryBlock* other) const = 0;
  virtual void remove(int offset, int count) = 0;
  virtual void appendBlock(const IMemoryBlock* other) = 0;
  virtual void append(const void* bytes, int count) = 0;
  // Copies borrowed bytes into a buffer of the block's own.
  virtual void ensureOwnData() = 0;
};

}  // namespace vemo

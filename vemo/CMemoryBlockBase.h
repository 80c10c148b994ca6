#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IMemoryBlock.h"

namespace vemo {

// What every memory block shares: the buffer pointer, capacity and size, and every
// operation but the three that allocate (setCapacity, assign, ensureOwnData), which the
// plain and the cached block each do their own way.
class CMemoryBlockBase : public CObject, public IMemoryBlock {
 public:
  void reserve(int capacity) override;
  int getCapacity() const override { return m_capacity; }
  void setSize(int size) override;
  int getSize() const override { return m_size; }
  void fill(uint8_t value) override;
  uint8_t* getData() override { return m_data; }
  const uint8_t* getData() const override { return m_data; }
  int compare(const IMemoryBlock* other) const override;
  bool startsWith(const IMemoryBlock* other) const override;
  void remove(int offset, int count) override;
  void appendBlock(const IMemoryBlock* other) override;
  void append(const void* bytes, int count) override;

  // Serialised form: the size as little-endian int32, then the bytes.
  void serialize(IDataOutStream* out) override;
  bool deserialize(IDataInStream* in) override;

 protected:
  CMemoryBlockBase() : m_data(nullptr), m_capacity(0), m_size(0) {}

  uint8_t* m_data;
  int32_t m_capacity;
  int32_t m_size;
};

}  // namespace vemo

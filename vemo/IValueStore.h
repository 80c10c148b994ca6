#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/IConstEnum.h"
#include "vemo/IInStream.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/IOutStream.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// One node of a tree of persistent settings: named, typed values and named child
// stores. Storing under an existing key replaces the value, whatever its type. The
// found argument of the loads may be null; a back end that sets it makes it true when
// the value exists.
class IValueStore : public virtual IBase {
 public:
  // Open modes: bit 0 asks for read access, bit 1 for write access. Bit 1 given to
  // openStore also creates a missing child store.
  static const int kModeRead = 1;
  static const int kModeWrite = 2;
  static const int kModeReadWrite = 3;

  // Replaces the whole content by what the stream holds.
  virtual void load(IInStream* stream) = 0;
  // Writes the whole content to the stream.
  virtual void store(IOutStream* stream) = 0;
  virtual int getMode() = 0;

  virtual void storeString(const String& key, const String& value) = 0;
  virtual void storeInt(const String& key, int32_t value) = 0;
  virtual void storeInt64(const String& key, int64_t value) = 0;
  virtual void storeBool(const String& key, bool value) = 0;
  virtual void storeDouble(const String& key, double value) = 0;
  virtual void storeBinaryBlock(const String& key, IMemoryBlock* block) = 0;
  virtual void storeBinary(const String& key, const void* data, int size) = 0;

  virtual String loadString(const String& key, const String& defaultValue,
                            bool* found = nullptr) = 0;
  virtual int32_t loadInt(const String& key, int32_t defaultValue, bool* found = nullptr) = 0;
  virtual int64_t loadInt64(const String& key, int64_t defaultValue, bool* found = nullptr) = 0;
  virtual bool loadBool(const String& key, bool defaultValue, bool* found = nullptr) = 0;
  virtual double loadDouble(const String& key, double defaultValue, bool* found = nullptr) = 0;
  // The bytes, or the default block (which may be null).
  virtual P<IMemoryBlock> loadBinary(const String& key, IMemoryBlock* defaultValue,
                                     bool* found = nullptr) = 0;

  // The child store; with the write bit in mode a missing child is created, otherwise
  // a missing child gives null.
  virtual P<IValueStore> openStore(const String& name, int mode) = 0;
  virtual bool hasValue(const String& key) = 0;
  virtual bool hasStore(const String& name) = 0;
  // Enumerations of IString names.
  virtual P<IConstEnum> getValueNames() = 0;
  virtual P<IConstEnum> getStoreNames() = 0;
  virtual void removeValue(const String& key) = 0;
  // Removes the child store with everything in it.
  virtual void removeStore(const String& name) = 0;
  // Makes the changes persistent. A file store writes its whole file anew and puts it in
  // the old one's place in one step, so a reader in another process sees the old file or
  // the new one, never a mix. Two processes that commit one file do not merge their
  // changes: the last commit wins, with a whole file of its own content.
  virtual void commit() = 0;
  // Re-reads the persistent form, dropping what was not committed.
  virtual void refresh() = 0;
  // Copies every value and, recursively, every child store into the target.
  virtual void assignTo(IValueStore* target) = 0;
};

}  // namespace vemo

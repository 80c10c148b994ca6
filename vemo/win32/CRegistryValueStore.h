#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "vemo/CObject.h"
#include "vemo/IValueStore.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// A value store kept in one registry key: its values are the key's named values and its
// child stores the key's sub-keys. Every operation goes to the registry at once, so
// commit and refresh have nothing to do.
class CRegistryValueStore : public CObject, public IValueStore {
 public:
  // Opens root\subKey ("\" separators; empty for the root itself). With the write bit
  // the key is created, missing parents included; for reading only, a missing key
  // leaves the store empty.
  CRegistryValueStore(HKEY root, const String& subKey, int mode, bool view64 = false);

  virtual void setValue(const String& name, DWORD type, const void* data, int byteCount);
  // Opens or creates root\subKey, creating missing parents; throws on failure.
  virtual HKEY createKey(HKEY root, const String& subKey, REGSAM access);

  // The root key of one of the four names of kRootKeys; any other throws CError.
  static HKEY parseRootKey(const String& name);
  // The name as the registry compares names: upper-cased one UTF-16 unit at a time by the
  // system's own table. Names of one such form name one value or one sub-key.
  static std::wstring comparedName(std::wstring name);

  void load(IInStream* stream) override;
  void store(IOutStream* stream) override;
  int getMode() override { return m_mode; }

  void storeString(const String& key, const String& value) override;
  void storeInt(const String& key, int32_t value) override;
  void storeInt64(const String& key, int64_t value) override;
  void storeBool(const String& key, bool value) override;
  void storeDouble(const String& key, double value) override;
  void storeBinaryBlock(const String& key, IMemoryBlock* block) override;
  void storeBinary(const String& key, const void* data, int size) override;

  String loadString(const String& key, const String& defaultValue, bool* found = nullptr) override;
  // The integer loads read either integer type (loadInt when the value fits 32 bits),
  // loadBool an integer as true when not 0, and loadDouble eight bytes of binary data
  // or an integer: a value copied in from a store that keeps one integer type answers
  // as it did there.
  int32_t loadInt(const String& key, int32_t defaultValue, bool* found = nullptr) override;
  int64_t loadInt64(const String& key, int64_t defaultValue, bool* found = nullptr) override;
  bool loadBool(const String& key, bool defaultValue, bool* found = nullptr) override;
  double loadDouble(const String& key, double defaultValue, bool* found = nullptr) override;
  P<IMemoryBlock> loadBinary(const String& key, IMemoryBlock* defaultValue,
                             bool* found = nullptr) override;

  P<IValueStore> openStore(const String& name, int mode) override;
  bool hasValue(const String& key) override;
  bool hasStore(const String& name) override;
  P<IConstEnum> getValueNames() override;
  P<IConstEnum> getStoreNames() override;
  void removeValue(const String& key) override;
  void removeStore(const String& name) override;
  void commit() override {}
  void refresh() override {}
  void assignTo(IValueStore* target) override;

  // Whether the store has a key (false for a missing key opened for reading).
  bool hasKey() const { return m_key.isValid(); }

  static const char kUnknownBaseKeyKey[];
  static const char kUnknownBaseKeyDefault[];
  static const wchar_t kAssignFailedFormat[];

 private:
  // The value's registry type and its whole data, or the failure code.
  LONG readValue(const String& name, DWORD& type, P<IMemoryBlock>& data);
  // The whole data of a value of this type; false when it is missing or of another type.
  bool readBlock(const String& name, DWORD wantedType, P<IMemoryBlock>& data);
  // The data of a value of exactly this type and size; false when it is missing or
  // of another type or size.
  bool readTyped(const String& name, DWORD type, void* data, DWORD byteCount);
  // The value of a REG_DWORD (widened with its sign, as storeInt writes it) or a
  // REG_QWORD; false for a missing value or one of another type or size.
  bool readInteger(const String& name, int64_t& value);
  // An integer, or a double (as storeDouble writes it) that holds a whole number that
  // fits 64 bits.
  bool readWholeNumber(const String& name, int64_t& value);
  P<IConstEnum> listNames(bool subKeys);
  // Raises the copy's error for the first value below this key that the target cannot
  // hold, before anything is copied; path names the child stores above the key.
  void requireHeldBy(IValueStore* target, const String& path);
  // Raises CInvalidArgError when the target is this key or a key below it.
  void requireTargetOutside(IValueStore* target);
  void copyValueTo(const String& name, IValueStore* target, bool binaryHeld);

  WinRegKey m_key;
  int32_t m_mode;
};

}  // namespace win32
}  // namespace vemo

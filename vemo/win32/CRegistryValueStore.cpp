/*
 * Keeps a store's values and child stores in one registry key, held in m_key. The constructor
 * opens or creates that key; in read mode a missing key leaves m_key empty, and then loads answer
 * their defaults, name lists are empty and writes throw. The load methods share a few raw readers
 * that tell a missing or unsuitable value, answered with the default, from a failed read, which
 * throws. Copying into another store first checks the target and the data, then passes on the
 * values and after them the child stores.
 */
#include "vemo/win32/CRegistryValueStore.h"

#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "vemo/CArray.h"
#include "vemo/CEmptyEnum.h"
#include "vemo/CError.h"
#include "vemo/CException.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CStringFormat.h"
#include "vemo/Cast.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/NextAs.h"
#include "vemo/StoredText.h"
#include "vemo/SystemFunctions.h"
#include "vemo/ValueStoreCopying.h"
#include "vemo/WideText.h"
#include "vemo/win32/SystemFunctions.h"
#include "vemo/win32/Win32Error.h"

namespace vemo {
namespace win32 {

// The lookup key and fallback text that parseRootKey hands to localize; %KEY% is replaced
// afterwards by the refused name.
const char CRegistryValueStore::kUnknownBaseKeyKey[] =
    "vemo.win32.CRegistryValueStore.unknownBaseKey";
const char CRegistryValueStore::kUnknownBaseKeyDefault[] = "Unknown registry base key: %KEY%";
const wchar_t CRegistryValueStore::kAssignFailedFormat[] =
    L"CRegistryValueStore::assignTo failed with '%d'";

namespace {

struct RootKeyName {
  const wchar_t* name;
  HKEY key;
};

// Only these roots can be named in parseRootKey. The handles are predefined by Windows and need no
// closing.
const RootKeyName kRootKeys[] = {
    {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {L"HKEY_USERS", HKEY_USERS},
};

// Name lists read every name into one buffer of at least this many units.
const DWORD kMinNameBufferLength = 2048;

// A name or key path as the registry functions take it. They stop at the first NUL,
// so a name holding one would address another value or key: it is refused.
std::wstring registryName(const String& name) {
  std::wstring text = toWideText(name);
  if (text.find(L'\0') != std::wstring::npos) throwWin32Error(ERROR_INVALID_NAME);
  return text;
}

// The zero-terminated UTF-16 form the registry functions take.
class WideName {
 public:
  explicit WideName(const String& name) : m_text(registryName(name)) {}
  // The pointer is good only while this object lives; a temporary WideName in an argument list
  // lasts until that call has returned.
  const wchar_t* get() const { return m_text.c_str(); }

 private:
  std::wstring m_text;
};

// REG_SZ data as text: the last unit is dropped only when it is the terminator, so data
// written without one keeps all its characters.
String textOfStringData(const IMemoryBlock* data) {
  // Six bytes holding "ab" and a terminator make three units and a text of two. An odd last byte
  // is dropped by the division, and only one terminator is removed.
  int units = data->getSize() / 2;
  const wchar_t* text = reinterpret_cast<const wchar_t*>(data->getData());
  if (units > 0 && text[units - 1] == L'\0') --units;
  return String::fromWChar(text, units);
}

// Callers of the load methods may pass null when they do not care whether the value was there.
void setFound(bool* found, bool value) {
  if (found) *found = value;
}

double doubleOfData(const IMemoryBlock* data) {
  double value = 0;
  // Copied bytewise, since the block need not be aligned for a double. The block must hold at
  // least eight bytes; isDoubleData tests the size before it calls this.
  std::memcpy(&value, data->getData(), sizeof(value));
  return value;
}

// Binary data the registry store answers as a double too, and a target without binary
// values takes as one.
bool isDoubleData(const IMemoryBlock* data) {
  // Any eight bytes could be a double, so infinities and NaN are ruled out; other eight-byte data
  // counts as a number even if it was stored as plain binary.
  return data->getSize() == static_cast<int>(sizeof(double)) && std::isfinite(doubleOfData(data));
}

// The key's name in the registry's own namespace, the same whichever handle or root
// reaches it, upper-cased as the registry compares names; empty when it cannot be read.
std::wstring fullKeyName(HKEY key) {
  typedef LONG(WINAPI * QueryKey)(HANDLE, int, void*, ULONG, ULONG*);
  // Bound at run time; when the function is not found the name stays empty, and
  // requireTargetOutside then lets the target pass.
  auto queryKey = bindSystemFunction<QueryKey>("ntdll.dll", "NtQueryKey");
  const int kKeyNameInformation = 3;
  if (!queryKey || !key) return std::wstring();
  std::vector<BYTE> buffer(1024);
  ULONG size = 0;
  LONG status = queryKey(key, kKeyNameInformation, buffer.data(), buffer.size(), &size);
  // The first try has 1024 bytes; a longer name reports the size it needs, and one retry with that
  // size follows.
  if (status != 0 && size > buffer.size()) {
    buffer.resize(size);
    status = queryKey(key, kKeyNameInformation, buffer.data(), buffer.size(), &size);
  }
  if (status != 0 || size < sizeof(ULONG)) return std::wstring();
  ULONG length = 0;
  std::memcpy(&length, buffer.data(), sizeof(length));
  // The record is a byte count followed by the UTF-16 name. The count is checked against what was
  // returned before it is used, then halved into units: 40 bytes make 20 units.
  if (length > size - sizeof(ULONG)) return std::wstring();
  return CRegistryValueStore::comparedName(
      std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + sizeof(ULONG)), length / 2));
}

// Reports a read that failed during a copy with its Windows code in the text; code 5 ends the
// message with '5'.
[[noreturn]] void throwAssignFailed(LONG code) {
  CStringFormat format{String(CRegistryValueStore::kAssignFailedFormat)};
  format.doInt(code);
  throw CException(format.getResult(), String(null));
}

}  // namespace

// Write mode creates a missing key. Read mode does not: there a missing key is no error and just
// leaves m_key empty, while any other failure, such as refused access, throws. Write mode alone
// asks for no read rights, so a store that must also load needs both mode bits.
CRegistryValueStore::CRegistryValueStore(HKEY root, const String& subKey, int mode, bool view64)
    : m_mode(mode) {
  REGSAM access = (mode & kModeRead) ? KEY_READ : 0;
  // Without this flag a 32-bit process on 64-bit Windows is led to the separate 32-bit view of
  // redirected keys.
  if (view64) access |= KEY_WOW64_64KEY;
  if (mode & kModeWrite) {
    m_key.reset(createKey(root, subKey, access | KEY_WRITE));
    return;
  }
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(root, WideName(subKey).get(), 0, access, &key);
  if (result == ERROR_SUCCESS) {
    m_key.reset(key);
  } else if (result != ERROR_FILE_NOT_FOUND) {
    throwWin32Error(static_cast<uint32_t>(result));
  }
}

// Creates the key, or opens it if it exists; the caller owns the handle. When Windows reports a
// missing part of the path, the parent is created first and the call repeated: for "A\B\C" that is
// "A\B", which may in turn need "A". The recursion ends at a path without a separator.
HKEY CRegistryValueStore::createKey(HKEY root, const String& subKey, REGSAM access) {
  std::wstring path = registryName(subKey);
  HKEY key = nullptr;
  LONG result = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr);
  size_t lastSeparator = path.rfind(L'\\');
  if (result == ERROR_FILE_NOT_FOUND && lastSeparator != std::wstring::npos) {
    WinRegKey parent(createKey(root, fromWideText(path.substr(0, lastSeparator)), access));
    // The parent was needed only to exist, so its handle is closed before the retry.
    parent.reset();
    result = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr);
  }
  if (result != ERROR_SUCCESS) throwWin32Error(static_cast<uint32_t>(result));
  return key;
}

std::wstring CRegistryValueStore::comparedName(std::wstring name) {
  // The registry upper-cases unit by unit, leaving surrogate pairs as they are, where the
  // text functions of the system map a pair as one character.
  typedef WCHAR(WINAPI * UpcaseChar)(WCHAR);
  // Looked up once, at the first call, and kept for later ones; a null result selects the fallback
  // in the loop.
  static const auto upcaseChar =
      bindSystemFunction<UpcaseChar>("ntdll.dll", "RtlUpcaseUnicodeChar");
  for (wchar_t& unit : name) {
    if (upcaseChar) {
      unit = upcaseChar(unit);
    } else {
      CharUpperBuffW(&unit, 1);
    }
  }
  return name;
}

// The match is exact: "HKEY_USERS" is found, while "hkey_users" or a short form such as "HKCU"
// throws CError with the name in its text.
HKEY CRegistryValueStore::parseRootKey(const String& name) {
  std::wstring text = toWideText(name);
  for (const RootKeyName& root : kRootKeys) {
    if (text == root.name) return root.key;
  }
  String description = localize(String(kUnknownBaseKeyKey), String(kUnknownBaseKeyDefault));
  throw CError(description.replace(String("%KEY%"), fromWideText(text)));
}

// All store methods end here. An existing value is replaced together with its type, so storing an
// int over a string leaves a REG_DWORD. An empty name addresses the key's default value.
void CRegistryValueStore::setValue(const String& name, DWORD type, const void* data,
                                   int byteCount) {
  // Only a read-mode open leaves the store without a key, so the write is reported as refused.
  if (!m_key) throwWin32Error(ERROR_ACCESS_DENIED);
  LONG result = RegSetValueExW(m_key.get(), WideName(name).get(), 0, type,
                               static_cast<const BYTE*>(data), static_cast<DWORD>(byteCount));
  if (result != ERROR_SUCCESS) throwWin32Error(static_cast<uint32_t>(result));
}

// Stream loading is refused for any argument, and the stream is not touched; store does the same.
void CRegistryValueStore::load(IInStream*) {
  throw CMethodNotImplementedError(String("CRegistryValueStore::load"));
}

void CRegistryValueStore::store(IOutStream*) {
  throw CMethodNotImplementedError(String("CRegistryValueStore::store"));
}

void CRegistryValueStore::storeString(const String& key, const String& value) {
  String text = String::toWCharZ(value);
  // The two extra bytes take in the terminator, which REG_SZ data is expected to carry.
  setValue(key, REG_SZ, text.getData(), text.getByteLength() + 2);
}

void CRegistryValueStore::storeInt(const String& key, int32_t value) {
  setValue(key, REG_DWORD, &value, sizeof(value));
}

void CRegistryValueStore::storeInt64(const String& key, int64_t value) {
  setValue(key, REG_QWORD, &value, sizeof(value));
}

void CRegistryValueStore::storeBool(const String& key, bool value) { storeInt(key, value ? 1 : 0); }

void CRegistryValueStore::storeDouble(const String& key, double value) {
  // The registry has no floating-point type, so the eight raw bytes go in as binary. loadDouble
  // finds them by type and size, and loadBinary can read them as a block too.
  setValue(key, REG_BINARY, &value, sizeof(value));
}

void CRegistryValueStore::storeBinaryBlock(const String& key, IMemoryBlock* block) {
  setValue(key, REG_BINARY, block->getData(), block->getSize());
}

void CRegistryValueStore::storeBinary(const String& key, const void* data, int size) {
  setValue(key, REG_BINARY, data, size);
}

// Returns the Windows code instead of throwing, so each caller decides what a missing value means.
// A missing key answers like a missing value. The data is set only once the first query has
// succeeded, so it may still be null after a failure.
LONG CRegistryValueStore::readValue(const String& name, DWORD& type, P<IMemoryBlock>& data) {
  if (!m_key) return ERROR_FILE_NOT_FOUND;
  WideName wideName(name);
  DWORD size = 0;
  // With a null buffer the call reports only the type and the size in bytes.
  LONG result = RegQueryValueExW(m_key.get(), wideName.get(), nullptr, &type, nullptr, &size);
  if (result != ERROR_SUCCESS) return result;
  data = make<CMemoryBlock>(static_cast<int>(size));
  // Another writer may grow the value between the two queries; read again then.
  for (;;) {
    DWORD got = size;
    result = RegQueryValueExW(m_key.get(), wideName.get(), nullptr, &type, data->getData(), &got);
    if (result == ERROR_MORE_DATA) {
      // The reported size is used when it is larger. Otherwise the buffer grows by itself, from
      // 100 to 216 bytes for instance, so each round makes progress.
      size = got > size ? got : size * 2 + 16;
      data->setSize(static_cast<int>(size));
      continue;
    }
    // The value may also have shrunk between the queries; the block is cut to the bytes really
    // read.
    if (result == ERROR_SUCCESS) data->setSize(static_cast<int>(got));
    return result;
  }
}

bool CRegistryValueStore::readBlock(const String& name, DWORD wantedType, P<IMemoryBlock>& data) {
  DWORD type = REG_NONE;
  LONG result = readValue(name, type, data);
  if (result == ERROR_FILE_NOT_FOUND) return false;
  if (result != ERROR_SUCCESS) throwWin32Error(static_cast<uint32_t>(result));
  // On a type mismatch data is already filled, so callers must go by the result and not by whether
  // the block is null.
  return type == wantedType;
}

bool CRegistryValueStore::readTyped(const String& name, DWORD wantedType, void* data,
                                    DWORD byteCount) {
  if (!m_key) return false;
  // Reading into a separate buffer leaves the caller's variable untouched unless type and size
  // both match.
  std::vector<BYTE> buffer(byteCount);
  DWORD type = REG_NONE;
  DWORD size = byteCount;
  LONG result =
      RegQueryValueExW(m_key.get(), WideName(name).get(), nullptr, &type, buffer.data(), &size);
  // A value longer than the wanted size cannot be the wanted one, so it counts as not found.
  // Asking for an eight-byte double and meeting a 20-byte block returns false rather than
  // throwing.
  if (result == ERROR_FILE_NOT_FOUND || result == ERROR_MORE_DATA) return false;
  if (result != ERROR_SUCCESS) throwWin32Error(static_cast<uint32_t>(result));
  if (type != wantedType || size != byteCount) return false;
  std::memcpy(data, buffer.data(), byteCount);
  return true;
}

String CRegistryValueStore::loadString(const String& key, const String& defaultValue, bool* found) {
  P<IMemoryBlock> data;
  // Data under two bytes holds not even a terminator and yields the default, whereas a lone
  // terminator is a found empty string. REG_EXPAND_SZ also yields the default.
  bool read = readBlock(key, REG_SZ, data) && data->getSize() >= 2;
  setFound(found, read);
  return read ? textOfStringData(data) : defaultValue;
}

bool CRegistryValueStore::readInteger(const String& name, int64_t& value) {
  if (!m_key) return false;
  // Eight bytes hold the larger of the two integer types; anything longer ends as ERROR_MORE_DATA
  // and is no integer.
  BYTE buffer[sizeof(int64_t)] = {};
  DWORD type = REG_NONE;
  DWORD size = sizeof(buffer);
  LONG result = RegQueryValueExW(m_key.get(), WideName(name).get(), nullptr, &type, buffer, &size);
  if (result == ERROR_FILE_NOT_FOUND || result == ERROR_MORE_DATA) return false;
  if (result != ERROR_SUCCESS) throwWin32Error(static_cast<uint32_t>(result));
  if (type == REG_DWORD && size == sizeof(int32_t)) {
    int32_t dword = 0;
    std::memcpy(&dword, buffer, sizeof(dword));
    // The DWORD is taken as signed, so 0xFFFFFFFF becomes -1, which matches what storeInt wrote.
    value = dword;
    return true;
  }
  if (type == REG_QWORD && size == sizeof(int64_t)) {
    std::memcpy(&value, buffer, sizeof(value));
    return true;
  }
  return false;
}

bool CRegistryValueStore::readWholeNumber(const String& name, int64_t& value) {
  // Integer types come first. Only when neither fits is the value tried as a double, which
  // wholeNumberOfDouble must accept, so a number saved by storeDouble can still serve loadInt and
  // loadInt64.
  if (readInteger(name, value)) return true;
  double number = 0;
  return readTyped(name, REG_BINARY, &number, sizeof(number)) && wholeNumberOfDouble(number, value);
}

int32_t CRegistryValueStore::loadInt(const String& key, int32_t defaultValue, bool* found) {
  int64_t value = 0;
  // A value outside 32 bits is not truncated: a stored 5000000000 gives the default and found is
  // false, while loadInt64 returns it.
  bool read = readWholeNumber(key, value) && fitsInt32(value);
  setFound(found, read);
  return read ? static_cast<int32_t>(value) : defaultValue;
}

int64_t CRegistryValueStore::loadInt64(const String& key, int64_t defaultValue, bool* found) {
  int64_t value = 0;
  bool read = readWholeNumber(key, value);
  setFound(found, read);
  return read ? value : defaultValue;
}

bool CRegistryValueStore::loadBool(const String& key, bool defaultValue, bool* found) {
  int64_t value = 0;
  // Only integer data counts, so a double gives the default here even where loadInt would take it.
  // Any nonzero integer is true.
  bool read = readInteger(key, value);
  setFound(found, read);
  return read ? value != 0 : defaultValue;
}

double CRegistryValueStore::loadDouble(const String& key, double defaultValue, bool* found) {
  double value = 0;
  int64_t integer = 0;
  bool read = readTyped(key, REG_BINARY, &value, sizeof(value));
  // Integers are accepted as well; beyond 2^53 the conversion to double may round them.
  if (!read && readInteger(key, integer)) {
    value = static_cast<double>(integer);
    read = true;
  }
  setFound(found, read);
  return read ? value : defaultValue;
}

P<IMemoryBlock> CRegistryValueStore::loadBinary(const String& key, IMemoryBlock* defaultValue,
                                                bool* found) {
  P<IMemoryBlock> data;
  bool read = readBlock(key, REG_BINARY, data);
  setFound(found, read);
  return read ? data : P<IMemoryBlock>(defaultValue);
}

// An empty name opens this very key, which is no child: a store made of it would put
// its values among this store's own.
P<IValueStore> CRegistryValueStore::openStore(const String& name, int mode) {
  if (!m_key) return nullptr;
  if (name.isEmpty()) {
    if (mode & kModeWrite) throwWin32Error(ERROR_INVALID_NAME);
    return nullptr;
  }
  // The mode decides about a missing child: with kModeWrite the constructor creates it, otherwise
  // the new store has no key and null is returned.
  P<CRegistryValueStore> child = make<CRegistryValueStore>(m_key.get(), name, mode);
  if (!child->hasKey()) return nullptr;
  return child;
}

bool CRegistryValueStore::hasValue(const String& key) {
  if (!m_key) return false;
  // Passing no buffers tests existence alone, whatever the type. Every failure, not just a missing
  // value, answers false.
  return RegQueryValueExW(m_key.get(), WideName(key).get(), nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

bool CRegistryValueStore::hasStore(const String& name) {
  if (!m_key || name.isEmpty()) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(m_key.get(), WideName(name).get(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  // Takes the handle over so that it is closed on return; only the success of the open matters.
  WinRegKey opened(key);
  return true;
}

// Collects all names before returning, so a caller may add or remove entries while walking the
// result without upsetting the enumeration, which goes by index.
P<IConstEnum> CRegistryValueStore::listNames(bool subKeys) {
  if (!m_key) return make<CEmptyEnum>();
  DWORD longestSubKey = 0;
  DWORD longestValueName = 0;
  LONG result = RegQueryInfoKeyW(m_key.get(), nullptr, nullptr, nullptr, nullptr, &longestSubKey,
                                 nullptr, nullptr, &longestValueName, nullptr, nullptr, nullptr);
  if (result != ERROR_SUCCESS) throwWin32Error(static_cast<uint32_t>(result));
  // The longest name is doubled to leave room for one added meanwhile: 1500 units give a length of
  // 3000, while 20 are raised to 2048.
  DWORD length =
      std::max<DWORD>(2 * (subKeys ? longestSubKey : longestValueName), kMinNameBufferLength);
  std::vector<wchar_t> buffer(length + 2);
  P<IArray> names(10);
  for (DWORD index = 0;; ++index) {
    // The call overwrites this with the length of the name it found, so it must be set anew in
    // each round.
    DWORD got = length;
    result = subKeys ? RegEnumKeyExW(m_key.get(), index, buffer.data(), &got, nullptr, nullptr,
                                     nullptr, nullptr)
                     : RegEnumValueW(m_key.get(), index, buffer.data(), &got, nullptr, nullptr,
                                     nullptr, nullptr);
    // The end of the list arrives as an error code too; any code but success stops the walk and
    // keeps the names read so far.
    if (result != ERROR_SUCCESS) break;
    names->add(String::fromWChar(buffer.data(), static_cast<int>(got)).get());
  }
  return names->getConstEnum();
}

P<IConstEnum> CRegistryValueStore::getValueNames() { return listNames(false); }

P<IConstEnum> CRegistryValueStore::getStoreNames() { return listNames(true); }

void CRegistryValueStore::removeValue(const String& key) {
  if (!m_key) throwWin32Error(ERROR_FILE_NOT_FOUND);
  LONG result = RegDeleteValueW(m_key.get(), WideName(key).get());
  if (result != ERROR_SUCCESS) throwWin32Error(static_cast<uint32_t>(result));
}

void CRegistryValueStore::removeStore(const String& name) {
  // An empty name addresses this very key, which is no child: deleting it would wipe
  // every value and child of the store.
  if (!m_key || name.isEmpty()) throwWin32Error(ERROR_FILE_NOT_FOUND);
  WideName wideName(name);
  // On Windows NT RegDeleteKeyW refuses a key that has subkeys, so the shell function, which
  // removes the whole tree, is used there.
  LONG result = isWindowsNT() ? SHDeleteKeyW(m_key.get(), wideName.get())
                              : RegDeleteKeyW(m_key.get(), wideName.get());
  if (result != ERROR_SUCCESS) throwWin32Error(static_cast<uint32_t>(result));
}

// Looks through this key and all keys below it for binary data the target cannot take, before
// assignTo writes anything. A finite eight-byte value passes as a double; a five-byte block raises
// an error naming its place, such as "A/B/name".
void CRegistryValueStore::requireHeldBy(IValueStore* target, const String& path) {
  if (holdsBinaryValues(target)) return;
  P<IConstEnum> valueNames = getValueNames();
  while (valueNames->hasNext()) {
    const String name(nextAs<IString>(valueNames.get()));
    DWORD type = REG_NONE;
    P<IMemoryBlock> data;
    if (readValue(name, type, data) != ERROR_SUCCESS || type != REG_BINARY) continue;
    if (!isDoubleData(data)) throwTypeNotHeld(path + name, "binary");
  }
  P<IConstEnum> storeNames = getStoreNames();
  while (storeNames->hasNext()) {
    const String name(nextAs<IString>(storeNames.get()));
    P<CRegistryValueStore> child = make<CRegistryValueStore>(m_key.get(), name, kModeRead);
    // A child that vanished since it was listed has no key and is passed over.
    if (child->hasKey()) child->requireHeldBy(target, path + name + String("/"));
  }
}

// Only another registry store with a key can overlap this one. The names are compared in full,
// because two handles or roots may reach the same key.
void CRegistryValueStore::requireTargetOutside(IValueStore* target) {
  CRegistryValueStore* registry = cast<CRegistryValueStore>(target);
  if (!registry || !m_key || !registry->m_key) return;
  const std::wstring own = fullKeyName(m_key.get());
  const std::wstring other = fullKeyName(registry->m_key.get());
  if (own.empty() || other.compare(0, own.size(), own) != 0) return;
  // A shared prefix alone is not enough: with own name "\X\APP" a target "\X\APP\SUB" is refused,
  // but "\X\APPLE" passes because the next unit is no separator.
  if (other.size() == own.size() || other[own.size()] == L'\\') {
    throw CInvalidArgError(String("target (this key or a key below it)"),
                           String("CRegistryValueStore::assignTo"), this);
  }
}

// Each value is read once with its own type, so what reaches the target is the stored
// data itself; a value that went away meanwhile is skipped, and a read that fails
// raises instead of handing on a stand-in. Binary data goes to a target without binary
// values as the double it also is (requireHeldBy has let only such data through).
void CRegistryValueStore::copyValueTo(const String& name, IValueStore* target, bool binaryHeld) {
  DWORD type = REG_NONE;
  P<IMemoryBlock> data;
  LONG result = readValue(name, type, data);
  if (result == ERROR_FILE_NOT_FOUND) return;
  if (result != ERROR_SUCCESS) throwAssignFailed(result);
  const uint8_t* bytes = data->getData();
  int size = data->getSize();
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      // REG_EXPAND_SZ text is handed on with its variables unexpanded, and arrives as a plain
      // string.
      target->storeString(name, textOfStringData(data));
      break;
    case REG_BINARY:
      if (binaryHeld) {
        target->storeBinaryBlock(name, data);
      } else {
        target->storeDouble(name, doubleOfData(data));
      }
      break;
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
      if (size == 4) {
        uint32_t value;
        std::memcpy(&value, bytes, 4);
        // Bytes 00 00 00 05 load as 0x05000000 on a little-endian processor; the swap restores 5.
        if (type == REG_DWORD_BIG_ENDIAN) value = __builtin_bswap32(value);
        target->storeInt(name, static_cast<int32_t>(value));
      }
      break;
    case REG_QWORD:
      if (size == 8) {
        int64_t value;
        std::memcpy(&value, bytes, 8);
        target->storeInt64(name, value);
      }
      break;
    // Other types, such as string lists, have no counterpart among the store methods and are left
    // out of the copy.
    default:
      break;
  }
}

void CRegistryValueStore::assignTo(IValueStore* target) {
  // A copy into its own key would copy what it adds, without end.
  requireTargetOutside(target);
  // Both checks run before the first value is stored, so a copy refused by them throws without
  // having stored anything in the target.
  requireHeldBy(target, String(""));
  CopyFilling filling(this, target);
  const bool binaryHeld = holdsBinaryValues(target);
  P<IConstEnum> valueNames = getValueNames();
  while (valueNames->hasNext()) {
    copyValueTo(String(nextAs<IString>(valueNames.get())), target, binaryHeld);
  }
  copyChildStores(this, target);
  // Reached only when all values and child stores went through without an exception.
  filling.finish();
}

}  // namespace win32
}  // namespace vemo

/*
 * Answers questions about drives and volumes by calling Windows, and turns failures into a thrown
 * error or into a null or empty answer, depending on the operation. Listing volumes collects GUID
 * paths, or drive roots when the kernel names no volumes, and puts a prefix before each to make an
 * id, which rootOfVolumeId later turns back into a root. Device queries reduce a drive text to its
 * letter, open that device and read a raw descriptor, from which the removable flag, bus type and
 * serial number are taken at fixed offsets. The operations share nothing but the bound function
 * pointers.
 */
#include "vemo/win32/CVolumeManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vemo/CError.h"
#include "vemo/CInvalidVolumeIDError.h"
#include "vemo/IArray.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/NextAs.h"
#include "vemo/WideText.h"
#include "vemo/win32/SystemFunctions.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

const char CVolumeManager::kVolumeIdPrefix[] = "osfs:";
const char CVolumeManager::kStoragePropertiesErrorKey[] =
    "vemo.CVolumeManager.GetStoragePropertiesFailed";
const char CVolumeManager::kStoragePropertiesErrorText[] =
    "Error getting the storage properties for drive letter '%DRIVE%' (%MSG%).";
const char CVolumeManager::kInvalidDriveLetter[] = "Invalid drive letter";

namespace {

const char kKernel[] = "kernel32.dll";
// This and the next two sizes count wide characters. Their buffers are one element larger and
// start zeroed, while Windows is told the smaller size, so the last element stays zero as a
// terminator.
const DWORD kLogicalDriveBufferSize = 2000;
const DWORD kVolumeNameBufferSize = MAX_PATH;
const DWORD kVolumeLabelBufferSize = 1000;
// Room a mount point's volume name needs beyond the mount point's own length.
const int kVolumeNameExtraRoom = 101;
// Slack on top of the size the first call reports, so that a short mount path added before the
// second call still fits.
const int kVolumePathNamesExtraRoom = 1000;
// Buses of devices that are plugged in and out: IEEE 1394, Fibre Channel, USB, SD, MMC.
const uint32_t kRemovableBusTypes[] = {4, 6, 7, 12, 13};

// Must directly follow the failed call, because a later Windows call may overwrite the thread's
// last error.
[[noreturn]] void throwLastError() { throwWin32Error(GetLastError()); }

// Each zero-terminated text of a list that ends with an empty text, in order.
P<IEnum> enumerateMultiText(const wchar_t* list, size_t capacity) {
  P<IArray> texts(10);
  size_t pos = 0;
  // For "C:\", zero, "D:\", zero, zero, the positions are 0, 4 and 8, and the zero at 8 ends the
  // list. The capacity tests stop the scan when the closing zeros are missing.
  while (pos < capacity && list[pos] != 0) {
    size_t length = 0;
    while (pos + length < capacity && list[pos + length] != 0) ++length;
    texts->add(String::fromWChar(list + pos, static_cast<int>(length)));
    pos += length + 1;
  }
  return texts->getEnum();
}

// The drive text without surrounding spaces and one leading "/".
String normalisedDriveText(const String& driveText) {
  if (driveText.isNull()) return String();
  // Spaces go before the slash does, so " /C:/x" becomes "C:/x". Only one slash is dropped, and
  // spaces behind it stay.
  String text = driveText.trim(' ');
  if (text.getLength() > 0 && text.charAt(0) == '/') text = text.substring(1);
  return text;
}

[[noreturn]] void throwStoragePropertiesError(const String& letter, const String& message) {
  String text = localize(String(CVolumeManager::kStoragePropertiesErrorKey),
                         String(CVolumeManager::kStoragePropertiesErrorText));
  // The letter goes in first, so a "%DRIVE%" that happens to occur in the message is left as it
  // is.
  throw CError(text.replace(String("%DRIVE%"), letter).replace(String("%MSG%"), message));
}

// Takes digits of either case and gives 0 to 15; -1 keeps a bad digit apart from a real zero.
int hexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The printable character two hexadecimal digits name; -1 when they name none.
int decodePrintablePair(const char* pair) {
  int high = hexDigitValue(static_cast<unsigned char>(pair[0]));
  int low = hexDigitValue(static_cast<unsigned char>(pair[1]));
  if (high < 0 || low < 0) return -1;
  // "41" gives 4 * 16 + 1 = 65, the letter A. "1F" gives 31, just below the space, and is
  // rejected.
  int byte = high * 16 + low;
  return byte >= 32 && byte <= 126 ? byte : -1;
}

// Copies the bytes instead of casting the pointer, since a position in a byte buffer need not be
// aligned for a 32-bit read. The caller must make sure that four bytes exist at the offset.
uint32_t readUInt32(const void* record, int offset) {
  uint32_t value;
  std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof(value));
  return value;
}

}  // namespace

CVolumeManager::Functions CVolumeManager::Functions::bind() {
  Functions f;
  // The type comes from the field itself, so each signature is written down in the struct alone.
  f.getDiskFreeSpaceEx =
      bindSystemFunction<decltype(f.getDiskFreeSpaceEx)>(kKernel, "GetDiskFreeSpaceExW");
  f.getVolumeNameForVolumeMountPoint =
      bindSystemFunction<decltype(f.getVolumeNameForVolumeMountPoint)>(
          kKernel, "GetVolumeNameForVolumeMountPointW");
  f.getVolumePathName =
      bindSystemFunction<decltype(f.getVolumePathName)>(kKernel, "GetVolumePathNameW");
  f.findFirstVolume = bindSystemFunction<decltype(f.findFirstVolume)>(kKernel, "FindFirstVolumeW");
  f.findNextVolume = bindSystemFunction<decltype(f.findNextVolume)>(kKernel, "FindNextVolumeW");
  f.findVolumeClose = bindSystemFunction<decltype(f.findVolumeClose)>(kKernel, "FindVolumeClose");
  f.getVolumePathNamesForVolumeName =
      bindSystemFunction<decltype(f.getVolumePathNamesForVolumeName)>(
          kKernel, "GetVolumePathNamesForVolumeNameW");
  return f;
}

CVolumeManager::CVolumeManager() : m_functions(Functions::bind()) {}

CVolumeManager::CVolumeManager(const Functions& functions) : m_functions(functions) {}

bool CVolumeManager::hasVolumeNames() const {
  // Tests the mount point function only. The search functions may still be missing, and
  // getVolumeGUIDPaths checks those itself.
  return m_functions.getVolumeNameForVolumeMountPoint != nullptr;
}

P<IEnum> CVolumeManager::getLogicalDrives() const {
  std::vector<wchar_t> buffer(kLogicalDriveBufferSize + 1, 0);
  DWORD length = GetLogicalDriveStringsW(kLogicalDriveBufferSize, buffer.data());
  if (length == 0) throwLastError();
  // A list longer than the buffer leaves it untouched: it reads as empty.
  return enumerateMultiText(buffer.data(), kLogicalDriveBufferSize);
}

P<IEnum> CVolumeManager::getVolumeGUIDPaths() const {
  if (!m_functions.findFirstVolume || !m_functions.findNextVolume || !m_functions.findVolumeClose) {
    return P<IEnum>();
  }
  P<IArray> names(10);
  wchar_t name[kVolumeNameBufferSize + 1] = {};
  // A volume search must be closed with FindVolumeClose, not CloseHandle, so the bound function
  // goes along as the wrapper's closer.
  WinBoundHandle search(m_functions.findFirstVolume(name, kVolumeNameBufferSize),
                        BoundCloseTraits{m_functions.findVolumeClose});
  // A search that cannot start reads as a system without volumes, not as an error.
  if (!search.isValid()) return names->getEnum();
  // The first call has already filled in a name, so it is added before the next one is asked for.
  // Whatever ends the search, the names found so far are returned.
  do {
    names->add(String::fromWChar(name));
  } while (m_functions.findNextVolume(search.get(), name, kVolumeNameBufferSize));
  return names->getEnum();
}

String CVolumeManager::getVolumeNameForMountPoint(const String& path) const {
  if (!m_functions.getVolumeNameForVolumeMountPoint) return String(null);
  // Windows wants the mount point to end in a backslash, so "C:" is passed as "C:\".
  std::wstring mountPoint = toWideText(withTrailingBackslash(path));
  int length = static_cast<int>(mountPoint.size());
  // For "C:\" the length is 3: the call may write 104 characters into a buffer of 106.
  std::vector<wchar_t> buffer(length + kVolumeNameExtraRoom + 2, 0);
  if (!m_functions.getVolumeNameForVolumeMountPoint(mountPoint.c_str(), buffer.data(),
                                                    length + kVolumeNameExtraRoom)) {
    return String(null);
  }
  return String::fromWChar(buffer.data());
}

String CVolumeManager::getVolumePathName(const String& path) const {
  if (!m_functions.getVolumePathName) return String(null);
  std::wstring text = toWideText(path);
  // A path of 10 characters gets max(20, 260) + 2 = 262, and one of 200 gets 402, so a short path
  // still has MAX_PATH room for its answer.
  DWORD size = static_cast<DWORD>(std::max<size_t>(2 * text.size(), MAX_PATH) + 2);
  std::vector<wchar_t> buffer(size + 1, 0);
  if (!m_functions.getVolumePathName(text.c_str(), buffer.data(), size)) return String(null);
  return String::fromWChar(buffer.data());
}

P<IEnum> CVolumeManager::getVolumePathNamesForVolumeName(const String& volumeName) const {
  if (!m_functions.getVolumePathNamesForVolumeName) return P<IEnum>();
  std::wstring name = toWideText(volumeName);
  DWORD needed = 0;
  // The first call offers no room and only learns the length needed. Success here is taken as a
  // volume without path names; ERROR_MORE_DATA is the expected answer, and other codes are thrown.
  if (m_functions.getVolumePathNamesForVolumeName(name.c_str(), nullptr, 0, &needed)) {
    return P<IArray>(10)->getEnum();
  }
  if (GetLastError() != ERROR_MORE_DATA) throwLastError();
  DWORD size = needed + kVolumePathNamesExtraRoom;
  std::vector<wchar_t> buffer(size + 1, 0);
  // A list that has meanwhile outgrown the slack fails here and throws.
  if (!m_functions.getVolumePathNamesForVolumeName(name.c_str(), buffer.data(), size, &needed)) {
    throwLastError();
  }
  return enumerateMultiText(buffer.data(), size);
}

void CVolumeManager::getDiskSpace(const String& path, int64_t* freeBytesAvailable,
                                  int64_t* totalFreeBytes) const {
  std::wstring root = toWideText(withTrailingBackslash(path));
  int64_t available = 0;
  int64_t total = 0;
  if (m_functions.getDiskFreeSpaceEx) {
    ULARGE_INTEGER availableBytes, totalBytes;
    // The null argument is the volume's total size, which is not wanted here.
    if (!m_functions.getDiskFreeSpaceEx(root.c_str(), &availableBytes, nullptr, &totalBytes)) {
      throwLastError();
    }
    available = static_cast<int64_t>(availableBytes.QuadPart);
    total = static_cast<int64_t>(totalBytes.QuadPart);
  } else {
    // The older call knows no per-user quota: both figures are the free clusters.
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    if (!GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &totalClusters)) {
      throwLastError();
    }
    // The cast on the first factor makes the whole product 64 bits wide: 8 sectors of 512 bytes
    // times 2,000,000 free clusters is 8,192,000,000, too much for 32 bits.
    available = total = static_cast<int64_t>(sectorsPerCluster) * bytesPerSector * freeClusters;
  }
  // Written only after the call succeeded, so a throw leaves the caller's variables untouched.
  if (freeBytesAvailable) *freeBytesAvailable = available;
  if (totalFreeBytes) *totalFreeBytes = total;
}

String CVolumeManager::getVolumeLabel(const String& root) const {
  // The root is passed on as given, unlike in getDiskSpace, so the caller must supply the trailing
  // backslash Windows expects.
  std::wstring text = toWideText(root);
  wchar_t label[kVolumeLabelBufferSize + 1] = {};
  if (!GetVolumeInformationW(text.c_str(), label, kVolumeLabelBufferSize, nullptr, nullptr, nullptr,
                             nullptr, 0)) {
    throwLastError();
  }
  return String::fromWChar(label);
}

int CVolumeManager::getDriveType(const String& driveText) const {
  String text = normalisedDriveText(driveText);
  // No letter names no root.
  if (text.getLength() == 0) return DRIVE_NO_ROOT_DIR;
  // Only the first character counts, so "D" and "D:/music" ask about the same root. Lower case
  // works here, though getStorageProperties refuses it.
  wchar_t root[] = {static_cast<wchar_t>(text.charAt(0)), L':', L'\\', 0};
  return static_cast<int>(GetDriveTypeW(root));
}

bool CVolumeManager::isCdRom(const String& driveText) const {
  return getDriveType(driveText) == DRIVE_CDROM;
}

bool CVolumeManager::isNetwork(const String& driveText) const {
  return getDriveType(driveText) == DRIVE_REMOTE;
}

bool CVolumeManager::isRemovable(const String& driveText) const {
  std::vector<unsigned char> descriptor(kDescriptorBufferSize, 0);
  // Throws when the device cannot be queried, so the drive type below is consulted only after a
  // successful query.
  getStorageProperties(driveText, descriptor.data(), kDescriptorBufferSize);
  // The descriptor is needed because GetDriveTypeW reports a USB hard disk as fixed; its bus type
  // gives it away.
  if (descriptorShowsRemovable(descriptor.data())) return true;
  return getDriveType(driveText) == DRIVE_REMOVABLE;
}

void CVolumeManager::getStorageProperties(const String& driveText, void* buffer, int size) const {
  String text = normalisedDriveText(driveText);
  String letter = text.getLength() > 0 ? text.substring(0, 1) : text;
  int c = letter.getLength() > 0 ? letter.charAt(0) : 0;
  // Empty text arrives as 0 and fails this test too, as does a lower-case letter.
  if (c < 'A' || c > 'Z') throwStoragePropertiesError(letter, String(kInvalidDriveLetter));

  // For C this spells "\\.\C:", the volume device. A backslash at the end would name the root
  // folder instead.
  wchar_t devicePath[] = {L'\\', L'\\', L'.', L'\\', static_cast<wchar_t>(c), L':', 0};
  // Access 0 is enough to query properties and needs no right to read the volume; sharing both
  // ways allows opening one that is in use.
  WinHandle device(CreateFileW(devicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  if (!device) throwStoragePropertiesError(letter, getSystemErrorMessage(GetLastError()));

  // Fields the device does not fill then read as zero, which the descriptor readers take as no
  // serial number and no removable flag.
  std::memset(buffer, 0, size);
  // StorageDeviceProperty with PropertyStandardQuery: the whole record is zero.
  unsigned char query[12] = {};
  DWORD returned = 0;
  if (!DeviceIoControl(device.get(), kQueryStoragePropertyCode, query, sizeof(query), buffer,
                       static_cast<DWORD>(size), &returned, nullptr)) {
    // Saved before the device is closed, as closing may change the last error.
    DWORD code = GetLastError();
    device.reset();
    throwStoragePropertiesError(letter, getSystemErrorMessage(code));
  }
}

String CVolumeManager::getSerialNumber(const String& driveText) const {
  std::vector<unsigned char> descriptor(kDescriptorBufferSize, 0);
  getStorageProperties(driveText, descriptor.data(), kDescriptorBufferSize);
  // Passes the buffer's full size, not the count the device wrote. The rest is zero, so a serial
  // number that reaches the end of the written part still finds a terminator.
  return serialNumberOfDescriptor(descriptor.data(), kDescriptorBufferSize);
}

String CVolumeManager::serialNumberOfDescriptor(const void* descriptor, int size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(descriptor);
  // The offset field takes bytes 24 to 27, so a record under 28 bytes cannot hold it.
  if (size < kSerialNumberOffsetOffset + 4) return String();
  uint32_t offset = readUInt32(descriptor, kSerialNumberOffsetOffset);
  // Zero means that the device reports no serial number. An offset outside the record is not
  // followed.
  if (offset == 0 || offset >= static_cast<uint32_t>(size)) return String();
  // The search for the terminator stays inside the record; a text without one counts as no serial
  // number.
  const void* end = std::memchr(bytes + offset, 0, size - offset);
  if (!end) return String();
  const char* start = reinterpret_cast<const char*>(bytes + offset);
  String text = String::fromCodePage(start, static_cast<int>(static_cast<const char*>(end) - start))
                    .trim(' ');
  // Leading control characters go after the spaces were trimmed. Spaces that stood behind them
  // remain until decodeSerialNumber, which trims every result.
  int skip = 0;
  while (skip < text.getLength() && text.charAt(skip) >= 0 && text.charAt(skip) <= 31) ++skip;
  text = text.substring(skip);
  if (text.getLength() == 0) return String();
  return decodeSerialNumber(text);
}

// Takes no size, so the caller must supply at least 32 bytes: the bus type sits in bytes 28 to 31.
bool CVolumeManager::descriptorShowsRemovable(const void* descriptor) {
  if (static_cast<const unsigned char*>(descriptor)[kRemovableMediaOffset] != 0) return true;
  uint32_t busType = readUInt32(descriptor, kBusTypeOffset);
  for (uint32_t removableBus : kRemovableBusTypes) {
    if (busType == removableBus) return true;
  }
  return false;
}

String CVolumeManager::decodeSerialNumber(const String& text) {
  // This local keeps the bytes alive while digits points into them.
  String codePageText = String::toCodePageZ(text);
  const char* digits = static_cast<const char*>(codePageText.getData());
  size_t length = std::strlen(digits);
  std::string decoded;
  // "32313433" gives "12" from "3231" and "34" from "3433", together "1234". Decoding is all or
  // nothing: one incomplete group or unprintable pair returns the original text, trimmed.
  for (size_t group = 0; group < length; group += 4) {
    if (length - group < 4) return text.trim(' ');
    // The second pair of each group holds the first character.
    int first = decodePrintablePair(digits + group + 2);
    int second = decodePrintablePair(digits + group);
    if (first < 0 || second < 0) return text.trim(' ');
    decoded += static_cast<char>(first);
    decoded += static_cast<char>(second);
  }
  return String::fromLatin1(decoded.c_str(), static_cast<int>(decoded.size())).trim(' ');
}

String CVolumeManager::withTrailingBackslash(const String& path) {
  int length = path.getLength();
  // "C:/" and "C:" both become "C:\", and empty text becomes a lone backslash. Slashes further
  // inside the path are kept.
  if (length > 0 && path.charAt(length - 1) == '/') return path.substring(0, length - 1) + "\\";
  if (length > 0 && path.charAt(length - 1) == '\\') return path;
  return path + "\\";
}

P<IEnum> CVolumeManager::getVolumeIds() const {
  P<IEnum> names = hasVolumeNames() ? getVolumeGUIDPaths() : getLogicalDrives();
  P<IArray> ids(10);
  // The list is null when the kernel names volumes but lacks a search function; the result is then
  // empty.
  while (names && names->hasNext()) {
    P<IString> name = nextAs<IString>(names.get());
    if (name) ids->add(makeVolumeId(String(name)));
  }
  return ids->getEnum();
}

String CVolumeManager::makeVolumeId(const String& volumeName) {
  return String(kVolumeIdPrefix) + volumeName;
}

bool CVolumeManager::isVolumeId(const String& id) {
  // The null test must come first, since the prefix test goes through the pointer. Nothing behind
  // the prefix is checked, so "osfs:" alone passes.
  return !id.isNull() && id->startsWith(kVolumeIdPrefix);
}

String CVolumeManager::rootOfVolumeId(const String& id) {
  if (!isVolumeId(id)) throw CInvalidVolumeIDError(id);
  // The prefix is 5 characters long, so "osfs:C:/" leaves "C:/", which becomes "C:\".
  return withTrailingBackslash(id.substring(static_cast<int>(std::strlen(kVolumeIdPrefix))));
}

}  // namespace win32
}  // namespace vemo

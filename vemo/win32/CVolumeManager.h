#pragma once
#include <windows.h>

#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IEnum.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {
namespace win32 {

// The Windows calls about drives and volumes: drive lists and types, free space,
// labels, volume GUID paths and mount points, and the storage device's description.
// Kernel functions that older systems lack are bound once, at construction; without
// them the operations fall back to older calls or answer empty. Volume ids are
// "osfs:" followed by a volume GUID path where the system names volumes, else by a
// drive root or mount folder. No state changes after construction.
//
// A drive text is any text whose first character, after trimming spaces and one
// leading "/", is the drive letter.
class CVolumeManager : public CObject {
 public:
  // The kernel functions bound by name; null where the system lacks them.
  struct Functions {
    BOOL(WINAPI* getDiskFreeSpaceEx)
    (LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER) = nullptr;
    BOOL(WINAPI* getVolumeNameForVolumeMountPoint)(LPCWSTR, LPWSTR, DWORD) = nullptr;
    BOOL(WINAPI* getVolumePathName)(LPCWSTR, LPWSTR, DWORD) = nullptr;
    HANDLE(WINAPI* findFirstVolume)(LPWSTR, DWORD) = nullptr;
    BOOL(WINAPI* findNextVolume)(HANDLE, LPWSTR, DWORD) = nullptr;
    BOOL(WINAPI* findVolumeClose)(HANDLE) = nullptr;
    BOOL(WINAPI* getVolumePathNamesForVolumeName)(LPCWSTR, LPWCH, DWORD, PDWORD) = nullptr;

    // Looks each one up in the kernel.
    static Functions bind();
  };

  static const char kVolumeIdPrefix[];
  static const char kStoragePropertiesErrorKey[];
  static const char kStoragePropertiesErrorText[];
  static const char kInvalidDriveLetter[];
  // The storage device description asked of the device, and where its fields sit.
  static const DWORD kQueryStoragePropertyCode = 0x2D1400;
  static const int kDescriptorBufferSize = 10000;
  static const int kRemovableMediaOffset = 10;
  static const int kSerialNumberOffsetOffset = 24;
  static const int kBusTypeOffset = 28;

  CVolumeManager();
  // With a chosen set of functions, as on a system that lacks some.
  explicit CVolumeManager(const Functions& functions);

  bool hasVolumeNames() const;
  // Drive roots: a letter, a colon and a backslash each.
  P<IEnum> getLogicalDrives() const;
  // Null when the volume search functions are missing.
  P<IEnum> getVolumeGUIDPaths() const;
  // The null string when the function is missing or fails (GetLastError tells why).
  String getVolumeNameForMountPoint(const String& path) const;
  // The mount point of the volume that holds the path; the null string when the
  // function is missing or fails.
  String getVolumePathName(const String& path) const;
  // Null when the function is missing.
  P<IEnum> getVolumePathNamesForVolumeName(const String& volumeName) const;
  // Either output may be null; without the extended function both get the free bytes.
  void getDiskSpace(const String& path, int64_t* freeBytesAvailable, int64_t* totalFreeBytes) const;
  String getVolumeLabel(const String& root) const;
  // The GetDriveTypeW code of the drive's root.
  int getDriveType(const String& driveText) const;
  bool isCdRom(const String& driveText) const;
  bool isNetwork(const String& driveText) const;
  bool isRemovable(const String& driveText) const;
  // Fills the buffer with the device's storage description; the GetStoragePropertiesFailed
  // error when the letter is not A to Z or the device cannot be opened or asked.
  void getStorageProperties(const String& driveText, void* buffer, int size) const;
  // Empty when the device reports none.
  String getSerialNumber(const String& driveText) const;

  // The volume ids: every volume's GUID path where the system names volumes, else
  // every drive root, each behind the prefix.
  P<IEnum> getVolumeIds() const;

  // Reads hexadecimal 16-bit words whose two bytes some drivers swap; the text
  // unchanged when it is not of that form.
  static String decodeSerialNumber(const String& text);
  // The serial number a storage description carries, decoded; empty when it has none.
  static String serialNumberOfDescriptor(const void* descriptor, int size);
  // True when the description shows removable media or a bus of pluggable devices.
  static bool descriptorShowsRemovable(const void* descriptor);
  static String withTrailingBackslash(const String& path);

  static String makeVolumeId(const String& volumeName);
  static bool isVolumeId(const String& id);
  // The root the id names; CInvalidVolumeIDError when it is not a volume id.
  static String rootOfVolumeId(const String& id);

 private:
  Functions m_functions;
};

}  // namespace win32
}  // namespace vemo

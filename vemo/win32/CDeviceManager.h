#pragma once
#include <windows.h>
// The headers only give the types: every function is bound by name at run time.
#include <cfgmgr32.h>
#include <setupapi.h>

#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/String.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// Walks the device tree through the setup and configuration-manager functions, bound
// by name when it is built: the device behind a volume, a device's parent and the
// devices' registry properties. Where any of the functions is missing it holds no
// device information set and every operation answers false or the null string. Never
// throws. Meant for one thread: the operations share the one set.
class CDeviceManager : public CObject {
 public:
  struct Functions {
    HDEVINFO(WINAPI* getClassDevs)(const GUID*, PCWSTR, HWND, DWORD) = nullptr;
    BOOL(WINAPI* destroyDeviceInfoList)(HDEVINFO) = nullptr;
    BOOL(WINAPI* enumDeviceInterfaces)
    (HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD, PSP_DEVICE_INTERFACE_DATA) = nullptr;
    BOOL(WINAPI* getDeviceInterfaceDetail)
    (HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_W, DWORD, PDWORD,
     PSP_DEVINFO_DATA) = nullptr;
    BOOL(WINAPI* openDeviceInfo)(HDEVINFO, PCWSTR, HWND, DWORD, PSP_DEVINFO_DATA) = nullptr;
    BOOL(WINAPI* getDeviceRegistryProperty)
    (HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD, PBYTE, DWORD, PDWORD) = nullptr;
    CONFIGRET(WINAPI* getParent)(PDEVINST, DEVINST, ULONG) = nullptr;
    CONFIGRET(WINAPI* getDeviceIdSize)(PULONG, DEVINST, ULONG) = nullptr;
    CONFIGRET(WINAPI* getDeviceId)(DEVINST, PWSTR, ULONG, ULONG) = nullptr;
    // Required, though nothing calls them yet.
    CONFIGRET(WINAPI* getChild)(PDEVINST, DEVINST, ULONG) = nullptr;
    CONFIGRET(WINAPI* getSibling)(PDEVINST, DEVINST, ULONG) = nullptr;

    static Functions bind();
    bool complete() const;
  };

  // The device interface class of volumes.
  static const GUID kVolumeInterfaceClass;
  // Registry properties the file system volumes ask.
  static const DWORD kClassProperty = 7;
  static const DWORD kLocationInformationProperty = 13;

  // The present devices of the interface class.
  explicit CDeviceManager(const GUID& interfaceClass);
  // With a chosen set of functions, as on a system that lacks some.
  CDeviceManager(const GUID& interfaceClass, const Functions& functions);

  bool hasDeviceInfoSet() const { return m_set.isValid(); }
  // The device of the volume interface whose path has that volume name.
  bool findDeviceByVolumeName(SP_DEVINFO_DATA& device, const String& volumeName);
  bool openDeviceByInstance(SP_DEVINFO_DATA& device, DEVINST instance);
  bool getParentDevice(SP_DEVINFO_DATA& parent, const SP_DEVINFO_DATA& device);
  // The block is sized to the property's bytes.
  bool getRegistryProperty(IMemoryBlock* data, DWORD& type, SP_DEVINFO_DATA& device,
                           DWORD property);
  // The null string unless the property is a single text.
  String getRegistryPropertyString(SP_DEVINFO_DATA& device, DWORD property);
  bool getDeviceInterfacePath(String& path, SP_DEVINFO_DATA& device,
                              SP_DEVICE_INTERFACE_DATA& deviceInterface);

 private:
  Functions m_functions;
  WinBoundHandle m_set;
};

}  // namespace win32
}  // namespace vemo

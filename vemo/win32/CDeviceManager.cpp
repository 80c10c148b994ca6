/*
 * Finds devices and reads their properties through one device information set, opened in the
 * constructor and released with the object. Lookups fill an SP_DEVINFO_DATA record, which the
 * caller passes on to the parent and property queries of the same manager, since the record
 * belongs to that set. Each operation tests the set before it calls a bound function, so a failed
 * setup ends in a plain negative answer.
 */
#include "vemo/win32/CDeviceManager.h"

#include <cstring>
#include <vector>

#include "vemo/CMemoryBlock.h"
#include "vemo/win32/CVolumeManager.h"
#include "vemo/win32/SystemFunctions.h"

namespace vemo {
namespace win32 {

const GUID CDeviceManager::kVolumeInterfaceClass = {
    0x53F5630D, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

namespace {

const char kSetupLibrary[] = "setupapi.dll";
const char kConfigLibrary[] = "cfgmgr32.dll";
// The sizes the 32-bit records announce in their first field.
const DWORD kDeviceRecordSize = 28;
// The 4-byte size field and the first 2-byte character of the path.
const DWORD kInterfaceDetailSize = 6;

// The function type is deduced from the field being filled, so a binding always has the signature
// its field declares.
template <class Function>
void bindFrom(Function& function, const char* library, const char* name) {
  function = bindSystemFunction<Function>(library, name);
}

// The setup functions check the size field before they fill a record, so it must be set anew after
// the clearing.
void clearDeviceRecord(SP_DEVINFO_DATA& device) {
  std::memset(&device, 0, sizeof(device));
  device.cbSize = kDeviceRecordSize;
}

}  // namespace

CDeviceManager::Functions CDeviceManager::Functions::bind() {
  Functions f;
  bindFrom(f.getClassDevs, kSetupLibrary, "SetupDiGetClassDevsW");
  bindFrom(f.destroyDeviceInfoList, kSetupLibrary, "SetupDiDestroyDeviceInfoList");
  bindFrom(f.enumDeviceInterfaces, kSetupLibrary, "SetupDiEnumDeviceInterfaces");
  bindFrom(f.getDeviceInterfaceDetail, kSetupLibrary, "SetupDiGetDeviceInterfaceDetailW");
  bindFrom(f.openDeviceInfo, kSetupLibrary, "SetupDiOpenDeviceInfoW");
  bindFrom(f.getDeviceRegistryProperty, kSetupLibrary, "SetupDiGetDeviceRegistryPropertyW");
  bindFrom(f.getParent, kConfigLibrary, "CM_Get_Parent");
  bindFrom(f.getDeviceIdSize, kConfigLibrary, "CM_Get_Device_ID_Size");
  bindFrom(f.getDeviceId, kConfigLibrary, "CM_Get_Device_IDW");
  bindFrom(f.getChild, kConfigLibrary, "CM_Get_Child");
  bindFrom(f.getSibling, kConfigLibrary, "CM_Get_Sibling");
  return f;
}

// One missing function is enough to leave the set unopened. The operations can therefore call
// their pointers without testing each one.
bool CDeviceManager::Functions::complete() const {
  return getClassDevs && destroyDeviceInfoList && enumDeviceInterfaces &&
         getDeviceInterfaceDetail && openDeviceInfo && getDeviceRegistryProperty && getParent &&
         getDeviceIdSize && getDeviceId && getChild && getSibling;
}

CDeviceManager::CDeviceManager(const GUID& interfaceClass)
    : CDeviceManager(interfaceClass, Functions::bind()) {}

CDeviceManager::CDeviceManager(const GUID& interfaceClass, const Functions& functions)
    : m_functions(functions) {
  if (!m_functions.complete()) return;
  // The set is destroyed by the bound function, not by CloseHandle, so that function is stored
  // with the handle as its closer.
  m_set = WinBoundHandle(m_functions.getClassDevs(&interfaceClass, nullptr, nullptr,
                                                  DIGCF_PRESENT | DIGCF_DEVICEINTERFACE),
                         BoundCloseTraits{reinterpret_cast<BoundCloseTraits::CloseFunction>(
                             m_functions.destroyDeviceInfoList)});
}

// Goes through the volume interfaces by index until Windows reports no further one. They come from
// the set, so the manager must have been built for the volume interface class to find any. The
// caller's record is written only on a match.
bool CDeviceManager::findDeviceByVolumeName(SP_DEVINFO_DATA& device, const String& volumeName) {
  if (!m_set) return false;
  CVolumeManager volumes;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA deviceInterface = {};
    // This record has the same 32-bit size as the device record: 4 + 16 + 4 + 4 = 28 bytes.
    deviceInterface.cbSize = kDeviceRecordSize;
    if (!m_functions.enumDeviceInterfaces(m_set.get(), nullptr, &kVolumeInterfaceClass, index,
                                          &deviceInterface)) {
      return false;
    }
    String path;
    SP_DEVINFO_DATA candidate;
    // An interface whose path cannot be read is passed over, so one bad device does not end the
    // search.
    if (!getDeviceInterfacePath(path, candidate, deviceInterface) || path.getLength() == 0) {
      continue;
    }
    if (volumes.getVolumeNameForMountPoint(path).equals(volumeName)) {
      device = candidate;
      return true;
    }
  }
}

// Asks twice: first without a buffer to learn the size, then with one of that size. On failure the
// path is the null string.
bool CDeviceManager::getDeviceInterfacePath(String& path, SP_DEVINFO_DATA& device,
                                            SP_DEVICE_INTERFACE_DATA& deviceInterface) {
  path = String(null);
  clearDeviceRecord(device);
  if (!m_set) return false;
  DWORD size = 0;
  // The first call is expected to fail with ERROR_INSUFFICIENT_BUFFER; success or another error
  // means there is no usable size.
  if (m_functions.getDeviceInterfaceDetail(m_set.get(), &deviceInterface, nullptr, 0, &size,
                                           nullptr) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || size < sizeof(DWORD)) {
    return false;
  }
  // Whole DWORDs keep the record aligned; one more keeps the path terminated.
  std::vector<DWORD> buffer(size / sizeof(DWORD) + 2, 0);
  // For a size of 90 bytes the buffer has 90 / 4 + 2 = 24 DWORDs, or 96 bytes; the zeros after the
  // 90 end the path.
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
  // The size field announces the fixed part of the record; the buffer's real size goes in as an
  // argument.
  detail->cbSize = kInterfaceDetailSize;
  if (!m_functions.getDeviceInterfaceDetail(m_set.get(), &deviceInterface, detail, size, &size,
                                            &device)) {
    return false;
  }
  path = String::fromWChar(detail->DevicePath);
  return true;
}

// The set opens devices by their ID text, so the instance handle is first turned into that text.
// Opening also adds the device to the set if it is not there yet.
bool CDeviceManager::openDeviceByInstance(SP_DEVINFO_DATA& device, DEVINST instance) {
  clearDeviceRecord(device);
  if (!m_set) return false;
  ULONG length = 0;
  if (m_functions.getDeviceIdSize(&length, instance, 0) != CR_SUCCESS) return false;
  // The reported length leaves out the terminator, hence the extra character here and in the next
  // call.
  std::vector<wchar_t> id(length + 1, 0);
  if (m_functions.getDeviceId(instance, id.data(), length + 1, 0) != CR_SUCCESS) return false;
  return m_functions.openDeviceInfo(m_set.get(), id.data(), nullptr, 0, &device) != FALSE;
}

bool CDeviceManager::getParentDevice(SP_DEVINFO_DATA& parent, const SP_DEVINFO_DATA& device) {
  if (!m_set) {
    clearDeviceRecord(parent);
    return false;
  }
  DEVINST parentInstance = 0;
  // The record is cleared on this path too, so that a failed call never leaves an earlier device
  // in it.
  if (m_functions.getParent(&parentInstance, device.DevInst, 0) != CR_SUCCESS) {
    clearDeviceRecord(parent);
    return false;
  }
  return openDeviceByInstance(parent, parentInstance);
}

bool CDeviceManager::getRegistryProperty(IMemoryBlock* data, DWORD& type, SP_DEVINFO_DATA& device,
                                         DWORD property) {
  if (!m_set) return false;
  DWORD size = 0;
  // Learns the size first. Success is accepted as well as the insufficient-buffer error, as only
  // other errors mean that the property cannot be read.
  if (!m_functions.getDeviceRegistryProperty(m_set.get(), &device, property, &type, nullptr, 0,
                                             &size) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return false;
  }
  // The block must be resized before its data pointer is taken for the second call. It keeps the
  // new size even if that call fails.
  data->setSize(static_cast<int>(size));
  return m_functions.getDeviceRegistryProperty(m_set.get(), &device, property, &type,
                                               static_cast<PBYTE>(data->getData()), size,
                                               &size) != FALSE;
}

String CDeviceManager::getRegistryPropertyString(SP_DEVINFO_DATA& device, DWORD property) {
  P<IMemoryBlock> data = make<CMemoryBlock>(0);
  DWORD type = 0;
  if (!getRegistryProperty(data, type, device, property) || type != REG_SZ) return String(null);
  // The text ends at its terminator or at the end of the bytes, whichever comes first.
  const wchar_t* units = reinterpret_cast<const wchar_t*>(data->getData());
  // Registry text need not be terminated, so the count bounds the scan. An odd last byte is
  // dropped: 7 bytes give 3 characters.
  int count = data->getSize() / static_cast<int>(sizeof(wchar_t));
  int length = 0;
  while (length < count && units[length] != 0) ++length;
  return String::fromWChar(units, length);
}

}  // namespace win32
}  // namespace vemo

/*
 * Checks the device manager against the real Windows device functions, with one of them taken
 * away, and with one replaced by a fake. The functions come in a table: Functions::bind() fills
 * it, a test may change entries, and the manager's constructor takes it, so the fault or the fake
 * must be in place before the manager is made. The fake reads its answer from a global that the
 * test sets before each call. Tests that need something the system may not offer skip themselves
 * instead of failing.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Win32TestSupport.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/win32/CDeviceManager.h"
#include "vemo/win32/CVolumeManager.h"

using namespace vemo;
using testsupport::text;
using testsupport::utf8;
using vemo::win32::CDeviceManager;
using vemo::win32::CVolumeManager;

namespace {

typedef CDeviceManager::Functions Functions;

// Has the form Windows gives volume names, closing backslash included, so that the search fails
// for want of a match and not because of the name's shape.
const char kNoSuchVolume[] = "\\\\?\\Volume{0badf00d-0000-4000-8000-000000000000}\\";

// Every operation of a device manager with nothing to find: false or the null string.
void expectNothingFound(CDeviceManager& devices) {
  // Left without values on purpose: the failed calls have to clear it, and the calls further down
  // take it as their input. 28 is the size of the record in a 32-bit build: 4 bytes for the size,
  // 16 for the class GUID, 4 for the instance and 4 for the reserved field.
  SP_DEVINFO_DATA device;
  EXPECT_FALSE(devices.findDeviceByVolumeName(device, text(kNoSuchVolume)));
  EXPECT_FALSE(devices.openDeviceByInstance(device, 0x7FFFFFF));
  EXPECT_EQ(28u, device.cbSize) << "a record handed out is cleared with its size";
  EXPECT_EQ(0u, device.DevInst);
  SP_DEVINFO_DATA parent;
  EXPECT_FALSE(devices.getParentDevice(parent, device));
  P<IMemoryBlock> data = make<CMemoryBlock>(0);
  DWORD type = 0;
  EXPECT_FALSE(devices.getRegistryProperty(data, type, device, CDeviceManager::kClassProperty));
  EXPECT_TRUE(devices.getRegistryPropertyString(device, CDeviceManager::kClassProperty).isNull());
  SP_DEVICE_INTERFACE_DATA deviceInterface = {};
  deviceInterface.cbSize = 28;
  // Starts with a text so that the null check proves the failed call reset it.
  String path("set before");
  EXPECT_FALSE(devices.getDeviceInterfacePath(path, device, deviceInterface));
  EXPECT_TRUE(path.isNull());
}

}  // namespace

TEST(DeviceManager, BindsEverySetupAndConfigurationFunction) {
  Functions bound = Functions::bind();
  EXPECT_TRUE(bound.complete());
  CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass);
  EXPECT_TRUE(devices.hasDeviceInfoSet());
}

TEST(DeviceManager, FindsNothingThatIsNotThere) {
  CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass);
  expectNothingFound(devices);
}

TEST(DeviceManager, WithoutAnyOneOfItsFunctionsItSearchesNothing) {
  // Each entry removes one function, and the loop binds a fresh table every time, so exactly one
  // is missing. A function added to the table needs an entry here too.
  const std::vector<std::function<void(Functions&)>> drops = {
      [](Functions& f) { f.getClassDevs = nullptr; },
      [](Functions& f) { f.destroyDeviceInfoList = nullptr; },
      [](Functions& f) { f.enumDeviceInterfaces = nullptr; },
      [](Functions& f) { f.getDeviceInterfaceDetail = nullptr; },
      [](Functions& f) { f.openDeviceInfo = nullptr; },
      [](Functions& f) { f.getDeviceRegistryProperty = nullptr; },
      [](Functions& f) { f.getParent = nullptr; },
      [](Functions& f) { f.getDeviceIdSize = nullptr; },
      [](Functions& f) { f.getDeviceId = nullptr; },
      [](Functions& f) { f.getChild = nullptr; },
      [](Functions& f) { f.getSibling = nullptr; },
  };
  for (size_t i = 0; i < drops.size(); ++i) {
    SCOPED_TRACE("function " + std::to_string(i) + " missing");
    Functions functions = Functions::bind();
    drops[i](functions);
    EXPECT_FALSE(functions.complete());
    CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass, functions);
    // No set is made even when the missing function, such as getSibling, plays no part in making
    // one: the manager needs the whole table.
    EXPECT_FALSE(devices.hasDeviceInfoSet());
    expectNothingFound(devices);
  }
}

// Follows the chain from mount point to volume name, to the volume's device and to that device's
// parent. The instance check makes sure the parent is another device and not the volume handed
// back.
TEST(DeviceManager, SystemDrivesVolumeLeadsToItsDisk) {
  String volumeName = CVolumeManager().getVolumeNameForMountPoint(text("C:\\"));
  if (volumeName.isNull()) GTEST_SKIP() << "the system names no volumes";
  CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass);
  SP_DEVINFO_DATA volume;
  if (!devices.findDeviceByVolumeName(volume, volumeName)) {
    std::printf("no volume device interface for %s\n", utf8(volumeName).c_str());
    GTEST_SKIP() << "the system exposes no volume device interfaces (so under Wine)";
  }
  SP_DEVINFO_DATA disk;
  ASSERT_TRUE(devices.getParentDevice(disk, volume));
  EXPECT_NE(volume.DevInst, disk.DevInst);
  String diskClass = devices.getRegistryPropertyString(disk, CDeviceManager::kClassProperty);
  EXPECT_FALSE(diskClass.isNull());
  std::printf("the volume's parent is of class %s\n", utf8(diskClass).c_str());
}

namespace {

// What the fake registry-property function reports: its type and bytes, or the error
// of its first call.
struct StoredProperty {
  DWORD type;
  std::vector<BYTE> bytes;
  DWORD firstCallError;  // ERROR_INSUFFICIENT_BUFFER: the property is there
};
// A global, because the Windows signature has no argument through which a test could pass its own
// data to the fake.
StoredProperty gProperty;

// Imitates the usual two calls. Without a buffer it reports the size and fails with
// firstCallError; given enough room it copies the bytes. For "PCI" the first call reports 6 bytes,
// 3 units of 2, and the second fills them. The type pointer may be null, the size pointer may not.
BOOL WINAPI fakeRegistryProperty(HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD type, PBYTE buffer,
                                 DWORD size, PDWORD needed) {
  if (type) *type = gProperty.type;
  *needed = static_cast<DWORD>(gProperty.bytes.size());
  if (!buffer || size < gProperty.bytes.size()) {
    SetLastError(buffer ? ERROR_INSUFFICIENT_BUFFER : gProperty.firstCallError);
    return FALSE;
  }
  std::copy(gProperty.bytes.begin(), gProperty.bytes.end(), buffer);
  return TRUE;
}

// Adds no terminator, so a case has one only if its text spells it out: "DiskDrive\0" with length
// 10 gives 20 bytes.
std::vector<BYTE> bytesOf(const std::wstring& units) {
  const BYTE* start = reinterpret_cast<const BYTE*>(units.data());
  return std::vector<BYTE>(start, start + units.size() * sizeof(wchar_t));
}

}  // namespace

TEST(DeviceManager, RegistryPropertyStringIsOnlyASingleText) {
  struct PropertyCase {
    const char* what;
    StoredProperty property;
    const char* expected;  // null: the null string
  };
  // The text without a terminator must be bounded by its byte count, as nothing in the data ends
  // it. Other types give the null string even though their bytes could be read.
  const PropertyCase cases[] = {
      {"a text",
       {REG_SZ, bytesOf(std::wstring(L"DiskDrive\0", 10)), ERROR_INSUFFICIENT_BUFFER},
       "DiskDrive"},
      {"a text without its terminator",
       {REG_SZ, bytesOf(L"PCI"), ERROR_INSUFFICIENT_BUFFER},
       "PCI"},
      {"a multi-string",
       {REG_MULTI_SZ, bytesOf(std::wstring(L"one\0two\0\0", 9)), ERROR_INSUFFICIENT_BUFFER},
       nullptr},
      {"a number", {REG_DWORD, {1, 0, 0, 0}, ERROR_INSUFFICIENT_BUFFER}, nullptr},
      {"a property the device does not have", {REG_SZ, {}, ERROR_INVALID_DATA}, nullptr},
  };
  // The other functions stay real, since the manager still has to build its device information
  // set.
  Functions functions = Functions::bind();
  functions.getDeviceRegistryProperty = &fakeRegistryProperty;
  CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass, functions);
  if (!devices.hasDeviceInfoSet()) GTEST_SKIP() << "the system makes no device information set";
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.what);
    gProperty = c.property;
    // A blank record will do, because the fake ignores which device it is asked about.
    SP_DEVINFO_DATA device = {};
    device.cbSize = 28;
    String value = devices.getRegistryPropertyString(device, CDeviceManager::kClassProperty);
    // Null is turned into "<null>" on both sides, so a null string and a text can be compared and
    // shown in one check.
    EXPECT_EQ(c.expected ? std::string(c.expected) : "<null>",
              value.isNull() ? "<null>" : utf8(value));
  }
}

/*
 * Checks CVolumeManager at three levels. Static helpers that decode serial numbers, read storage
 * device descriptions and convert volume ids are fed tables of made-up input, with no device
 * involved. Instance methods then question the running system, and their answers are compared with
 * direct Windows calls or with each other, because drives differ between machines. Situations a
 * normal system does not offer are made by passing a Functions table with entries left out or
 * replaced by fakes. Checks that need a free drive letter are passed over where none is left.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Win32TestSupport.h"
#include "vemo/CError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CInvalidVolumeIDError.h"
#include "vemo/win32/CVolumeManager.h"
#include "vemo/win32/Win32Error.h"

using namespace vemo;
using testsupport::systemDrive;
using testsupport::text;
using testsupport::textsOf;
using testsupport::utf8;
using vemo::win32::CVolumeManager;

namespace {

struct TextCase {
  const char* what;
  const char* input;
  // Null where the input must be refused, which only the volume id test uses.
  const char* expected;
};

// A storage device description as a driver might return it.
struct Descriptor {
  // All zero, so a field that a test does not set reads as 0 and a short text is always followed
  // by a terminator.
  std::vector<unsigned char> bytes = std::vector<unsigned char>(256, 0);
  // Copied bytewise because the offset need not be aligned. The caller keeps offset + 4 within the
  // 256 bytes.
  void setUInt32(int offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }
  // Writes both the field that tells where the serial number is and the text itself, with its
  // closing zero. The offset must leave the header fields alone and the text must fit behind it.
  void setSerial(uint32_t offset, const std::string& text) {
    setUInt32(CVolumeManager::kSerialNumberOffsetOffset, offset);
    std::memcpy(&bytes[offset], text.c_str(), text.size() + 1);
  }
};

// An empty message is allowed and leaves "()." at the end, which gives a test the fixed beginning
// to compare with.
std::string storageError(char letter, const std::string& message) {
  return std::string("Error getting the storage properties for drive letter '") + letter + "' (" +
         message + ").";
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

// Each group of four digits holds two characters in swapped order: 4241 is B and A and gives "AB",
// 4443 is D and C and gives "CD". Decoding is all or nothing: in "4241zz43" the first group is
// valid, yet the whole text is kept. In " 4241 " the blanks count as characters that are no
// digits, so the text is trimmed but not decoded.
TEST(VolumeManager, DecodesSerialNumbersOfSwappedHexadecimalWords) {
  const TextCase cases[] = {
      {"the second pair of each group comes first", "42414443", "ABCD"},
      {"digits in either case", "6a6B", "kj"},
      {"decoded blanks are trimmed", "20204142", "BA"},
      {"an incomplete group keeps the text", "424144", "424144"},
      {"a character that is no digit keeps the text", "4241zz43", "4241zz43"},
      {"a byte below the printable range keeps the text", "4101", "4101"},
      {"a byte above the printable range keeps the text", "7F41", "7F41"},
      {"a plain serial number stays as it is", "WD-WCC4E1234567", "WD-WCC4E1234567"},
      {"a kept text is trimmed", " 4241 ", "4241"},
      {"nothing gives nothing", "", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(c.expected, utf8(CVolumeManager::decodeSerialNumber(String(c.input)))) << c.what;
  }
}

TEST(VolumeManager, ReadsTheSerialNumberOfAStorageDescription) {
  struct SerialCase {
    const char* what;
    uint32_t offset;  // 0: no serial number
    std::string text;
    const char* expected;
  };
  // The text has to be trimmed before it is decoded: "  42414443 " with its blanks would be no row
  // of whole groups and would stay as it is. Leading control characters go as well, so a text made
  // up of them ends empty.
  const SerialCase cases[] = {
      {"an offset of 0 names none", 0, "", ""},
      {"hexadecimal words are decoded", 100, "  42414443 ", "ABCD"},
      {"a plain text is trimmed", 100, "  S123XYZ  ", "S123XYZ"},
      {"leading control characters go", 100,
       "\x01\x1f"
       "S123",
       "S123"},
      {"only control characters give nothing", 100, "\x01\x02\x03", ""},
      {"only blanks give nothing", 100, "    ", ""},
  };
  for (const SerialCase& c : cases) {
    Descriptor d;
    // Without an offset the zeroed field already says that there is no serial number.
    if (c.offset) d.setSerial(c.offset, c.text);
    EXPECT_EQ(c.expected, utf8(CVolumeManager::serialNumberOfDescriptor(
                              d.bytes.data(), static_cast<int>(d.bytes.size()))))
        << c.what;
  }
}

TEST(VolumeManager, SerialNumberOutsideTheDescriptionIsNone) {
  Descriptor beyond;
  // Points far behind the 256 bytes, so following the offset without comparing it with the size
  // would read foreign memory.
  beyond.setUInt32(CVolumeManager::kSerialNumberOffsetOffset, 5000);
  EXPECT_EQ("", utf8(CVolumeManager::serialNumberOfDescriptor(beyond.bytes.data(), 256)));

  Descriptor unterminated;
  unterminated.setUInt32(CVolumeManager::kSerialNumberOffsetOffset, 250);
  // 250 + 6 is exactly 256: the offset is valid, but no terminator comes before the end. The
  // result is empty, not the six characters that are there.
  std::memset(&unterminated.bytes[250], 'A', 6);  // runs to the end without a zero
  EXPECT_EQ("", utf8(CVolumeManager::serialNumberOfDescriptor(unterminated.bytes.data(), 256)));
}

TEST(VolumeManager, RemovableMediaOrAPluggableBusMakeADeviceRemovable) {
  struct BusCase {
    unsigned char removableMedia;
    uint32_t busType;
    bool removable;
  };
  // Either sign is enough. Bus 3 counts as removable with the media flag set and as fixed without
  // it, while bus 7 needs no flag.
  const BusCase cases[] = {{1, 0, true},  {1, 3, true},  {0, 4, true},   {0, 6, true},
                           {0, 7, true},  {0, 12, true}, {0, 13, true},  {0, 0, false},
                           {0, 1, false}, {0, 3, false}, {0, 11, false}, {0, 14, false}};
  for (const BusCase& c : cases) {
    Descriptor d;
    d.bytes[CVolumeManager::kRemovableMediaOffset] = c.removableMedia;
    d.setUInt32(CVolumeManager::kBusTypeOffset, c.busType);
    // The function is given no length, so a caller must make sure that the buffer reaches past
    // both fields.
    EXPECT_EQ(c.removable, CVolumeManager::descriptorShowsRemovable(d.bytes.data()))
        << "removable media " << int(c.removableMedia) << ", bus " << c.busType;
  }
}

// A closing slash is replaced, not followed by a backslash, so "C:/" and "C:" both end up as the
// same root.
TEST(VolumeManager, TrailingBackslash) {
  const TextCase cases[] = {
      {"added", "C:", "C:\\"},
      {"a slash becomes one", "C:/", "C:\\"},
      {"kept", "C:\\", "C:\\"},
      {"a mount folder", "C:\\mnt\\disk", "C:\\mnt\\disk\\"},
      {"a volume GUID path is kept", "\\\\?\\Volume{1b2c}\\", "\\\\?\\Volume{1b2c}\\"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(c.expected, utf8(CVolumeManager::withTrailingBackslash(String(c.input)))) << c.what;
  }
}

TEST(VolumeManager, StoragePropertiesRefuseAnythingButAnUpperCaseLetter) {
  CVolumeManager volumes;
  struct LetterCase {
    const char* driveText;
    char shownLetter;  // 0: none to show
  };
  // Blanks and a leading slash are passed over before the letter is taken: " /c: " is refused
  // because of its c. The message shows the letter as it was given and does not raise it to upper
  // case.
  const LetterCase cases[] = {{"c", 'c'}, {" /c: ", 'c'}, {"1:", '1'}, {"", 0}, {"  ", 0}};
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.driveText);
    char buffer[64];
    try {
      volumes.getStorageProperties(String(c.driveText), buffer, sizeof(buffer));
      ADD_FAILURE() << "accepted";
    } catch (const CError& error) {
      // Passing 0 to storageError would put a zero character between the quotes, so the text
      // without a letter is written out.
      std::string expected = c.shownLetter ? storageError(c.shownLetter, "Invalid drive letter")
                                           : std::string(
                                                 "Error getting the storage properties for drive "
                                                 "letter '' (Invalid drive letter).");
      EXPECT_EQ(expected, utf8(error.getDescription()));
      EXPECT_EQ("Error", utf8(error.getName()));
    }
  }
}

TEST(VolumeManager, StoragePropertiesOfAMissingDriveCarryTheSystemMessage) {
  char letter = testsupport::unusedDriveLetter();
  if (!letter) GTEST_SKIP() << "every drive letter is taken";
  CVolumeManager volumes;
  // The plus turns each lambda into a plain function pointer; the two closure types differ and
  // could not share one list. Both questions must fail in the same way.
  for (auto ask : {+[](CVolumeManager&v, const String&d) { v.getSerialNumber(d); },
                   +[](CVolumeManager&v, const String&d) { v.isRemovable(d); }}) {
    try {
      ask(volumes, text(std::string(1, letter).append(":")));
      ADD_FAILURE() << "a drive that does not exist answered";
    } catch (const CError& error) {
      std::string text = utf8(error.getDescription());
      // The system's own message depends on its language, so only the fixed text around it is
      // compared.
      std::string head = storageError(letter, "");
      head.resize(head.size() - 2);  // up to the opening parenthesis
      EXPECT_EQ(0u, text.find(head)) << text;
      // With an empty message the text would be exactly the head and the two closing characters.
      EXPECT_GT(text.size(), head.size() + 2) << "the system's message is given";
      EXPECT_EQ(").", text.substr(text.size() - 2));
    }
  }
}

TEST(VolumeManager, DriveTypeAsksForTheRootOfTheDriveLetter) {
  CVolumeManager volumes;
  std::string root = systemDrive();
  int expected = static_cast<int>(GetDriveTypeA(root.c_str()));
  // The two checks for CD-ROM and network below rest on this, so the test ends here if the system
  // drive is of another type.
  ASSERT_EQ(DRIVE_FIXED, expected) << "the system drive is a fixed disk";
  char letter = root[0];
  // A bare letter, a leading slash, leading blanks and a whole file path must all lead to the same
  // root.
  for (std::string driveText : {std::string(1, letter), "/" + std::string(1, letter) + ":",
                                "  " + root, std::string(1, letter) + ":\\Windows\\notepad.exe"}) {
    EXPECT_EQ(expected, volumes.getDriveType(text(driveText))) << driveText;
  }
  EXPECT_FALSE(volumes.isCdRom(text(root)));
  EXPECT_FALSE(volumes.isNetwork(text(root)));
  EXPECT_EQ(DRIVE_NO_ROOT_DIR, volumes.getDriveType(String(""))) << "no letter, no root";
  char unused = testsupport::unusedDriveLetter();
  if (unused) {
    EXPECT_EQ(DRIVE_NO_ROOT_DIR, volumes.getDriveType(text(std::string(1, unused))));
  }
}

TEST(VolumeManager, LogicalDrivesAreTheSystemsDriveRoots) {
  std::vector<std::string> drives = textsOf(CVolumeManager().getLogicalDrives());
  ASSERT_FALSE(drives.empty());
  DWORD mask = GetLogicalDrives();
  std::vector<std::string> expected;
  for (int i = 0; i < 26; ++i) {
    // Bit 0 stands for A, so bit 2 gives "C:\". Going up through the bits also fixes the order
    // that is expected: ascending by letter.
    if (mask & (1u << i)) expected.push_back(std::string(1, char('A' + i)) + ":\\");
  }
  EXPECT_EQ(expected, drives);
  EXPECT_TRUE(contains(drives, systemDrive()));
}

TEST(VolumeManager, VolumeIdsRoundTripThroughTheirRoots) {
  CVolumeManager volumes;
  std::vector<std::string> ids = textsOf(volumes.getVolumeIds());
  ASSERT_FALSE(ids.empty());
  // Ids are built from volume GUID paths where the system names volumes, and from drive roots
  // otherwise; the comparison has to use the same source.
  std::vector<std::string> names = volumes.hasVolumeNames() ? textsOf(volumes.getVolumeGUIDPaths())
                                                            : textsOf(volumes.getLogicalDrives());
  // The loop pairs both lists by index, so a different length has to end the test here.
  ASSERT_EQ(names.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    String id = text(ids[i]);
    // A root of "C:\" has the id "osfs:C:\", and taking the id apart and building it again must
    // change nothing.
    EXPECT_EQ("osfs:" + names[i], ids[i]);
    EXPECT_TRUE(CVolumeManager::isVolumeId(id));
    String root = CVolumeManager::rootOfVolumeId(id);
    EXPECT_EQ(names[i], utf8(root));
    EXPECT_EQ(ids[i], utf8(CVolumeManager::makeVolumeId(root)));
  }
}

TEST(VolumeManager, VolumeGUIDPathsAndMountPointsNameEachOther) {
  CVolumeManager volumes;
  if (!volumes.hasVolumeNames()) GTEST_SKIP() << "the system names no volumes";
  P<IEnum> guidPaths = volumes.getVolumeGUIDPaths();
  // A null result means that the search functions are missing, which is different from an
  // enumeration without entries.
  ASSERT_TRUE(guidPaths) << "the volume search functions are there";
  std::vector<std::string> names = textsOf(guidPaths);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    EXPECT_EQ(0u, name.find("\\\\?\\Volume{")) << name;
    EXPECT_EQ("}\\", name.substr(name.size() - 2)) << name;
  }
  std::string drive = systemDrive();
  // Passed as a letter and colon only: the Windows function insists on a trailing backslash, so
  // the method has to add it.
  String volumeName = volumes.getVolumeNameForMountPoint(text(drive.substr(0, 2)));
  ASSERT_FALSE(volumeName.isNull()) << "the system drive's volume has a name";
  EXPECT_TRUE(contains(names, utf8(volumeName)));
  P<IEnum> mountPoints = volumes.getVolumePathNamesForVolumeName(volumeName);
  ASSERT_TRUE(mountPoints);
  EXPECT_TRUE(contains(textsOf(mountPoints), drive));
  // A folder on the system drive leads back to the root of the volume that holds it.
  EXPECT_EQ(drive, utf8(volumes.getVolumePathName(text((drive + "Windows")))));
}

TEST(VolumeManager, VolumeIdsOfOtherFormsAreRefused) {
  const TextCase cases[] = {
      {"the prefix is case-sensitive", "OSFS:C:\\", nullptr},
      {"a bare root", "C:\\", nullptr},
      {"a drive without backslash", "osfs:C:", "C:\\"},
      {"a drive root", "osfs:D:\\", "D:\\"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    String id(c.input);
    // Both functions have to agree: isVolumeId says false exactly for the texts that make
    // rootOfVolumeId throw.
    EXPECT_EQ(c.expected != nullptr, CVolumeManager::isVolumeId(id));
    if (c.expected) {
      EXPECT_EQ(c.expected, utf8(CVolumeManager::rootOfVolumeId(id)));
      continue;
    }
    try {
      CVolumeManager::rootOfVolumeId(id);
      ADD_FAILURE() << "accepted";
    } catch (const CInvalidVolumeIDError& error) {
      EXPECT_EQ(std::string("Invalid volume id: ") + c.input, utf8(error.getDescription()));
      EXPECT_EQ("Invalid Volume ID Error", utf8(error.getName()));
    }
  }
  // A null string is simply no id and raises nothing.
  EXPECT_FALSE(CVolumeManager::isVolumeId(String(null)));
}

TEST(VolumeManager, WithoutTheNewerKernelFunctionsItFallsBack) {
  // An empty function table puts the manager in the position of a system that lacks these
  // functions, whatever the test runs on.
  CVolumeManager older{CVolumeManager::Functions()};
  std::string drive = systemDrive();
  String root = text(drive);
  EXPECT_FALSE(older.hasVolumeNames());
  // Answers that depend on the absent functions are null, so a caller can tell "not available"
  // from "nothing found".
  EXPECT_FALSE(older.getVolumeGUIDPaths());
  EXPECT_TRUE(older.getVolumeNameForMountPoint(root).isNull());
  EXPECT_TRUE(older.getVolumePathName(root).isNull());
  EXPECT_FALSE(older.getVolumePathNamesForVolumeName(String("\\\\?\\Volume{0}\\")));
  std::vector<std::string> ids = textsOf(older.getVolumeIds());
  EXPECT_TRUE(contains(ids, "osfs:" + drive)) << "ids are drive roots";

  // The start values differ on purpose: if the call wrote neither, the check for equal numbers
  // would fail.
  int64_t available = -1, total = -2;
  older.getDiskSpace(text(drive.substr(0, 2)), &available, &total);
  EXPECT_GE(available, 0);
  EXPECT_EQ(available, total) << "the older call reports one free count";
  int64_t alone = -1;
  // Either result may be left out by passing null.
  older.getDiskSpace(root, nullptr, &alone);
  EXPECT_GE(alone, 0);
}

TEST(VolumeManager, DiskSpaceLabelAndTheirErrors) {
  CVolumeManager volumes;
  String root = text(systemDrive());
  int64_t available = -1, total = -1;
  volumes.getDiskSpace(root, &available, &total);
  EXPECT_GE(available, 0);
  EXPECT_LE(available, total) << "a user's share is at most the volume's free space";
  // Asking for neither number is allowed and must not throw.
  volumes.getDiskSpace(root, nullptr, nullptr);
  EXPECT_NO_THROW(volumes.getVolumeLabel(root));

  char letter = testsupport::unusedDriveLetter();
  // Only what follows is skipped; the checks on the system drive have run by now.
  if (!letter) GTEST_SKIP() << "every drive letter is taken";
  String missing = text(std::string(1, letter) + ":\\");
  EXPECT_THROW(volumes.getDiskSpace(missing, &available, &total), CError);
  // The fallback without the newer functions has to report a missing drive by throwing as well.
  EXPECT_THROW(
      CVolumeManager{CVolumeManager::Functions()}.getDiskSpace(missing, &available, nullptr),
      CError);
  EXPECT_THROW(volumes.getVolumeLabel(missing), CError);
  // Unlike the calls above, this one answers a missing drive with null instead of an error.
  EXPECT_TRUE(volumes.getVolumeNameForMountPoint(missing).isNull());
}

TEST(VolumeManager, SystemDriveAnswersStorageQuestionsOrNamesWhyNot) {
  CVolumeManager volumes;
  String drive = text(systemDrive().substr(0, 2));
  // Whether the drive's description can be read depends on the machine and on the user's rights,
  // so both outcomes pass. A failure must at least name the drive in the usual text.
  try {
    String serial = volumes.getSerialNumber(drive);
    EXPECT_FALSE(serial.isNull());
    // Trimming once more must change nothing.
    EXPECT_EQ(utf8(serial), utf8(serial.trim(' '))) << "no surrounding blanks";
    EXPECT_FALSE(volumes.isRemovable(drive)) << "the system drive is fixed";
    std::printf("storage description of %s read, serial number '%s'\n", utf8(drive).c_str(),
                utf8(serial).c_str());
  } catch (const CError& error) {
    std::string description = utf8(error.getDescription());
    std::printf("storage description not available: %s\n", description.c_str());
    EXPECT_EQ(0u, description.find("Error getting the storage properties for drive letter '" +
                                   utf8(drive).substr(0, 1) + "' ("));
  }
}

namespace {

DWORD gPathNamesResult = 0;  // 0: succeed with an empty list, else the error to give

// Reports a needed length of 1, the room for the closing zero of an empty list, and then succeeds
// or fails as the global says.
BOOL WINAPI fakePathNames(LPCWSTR, LPWCH, DWORD, PDWORD needed) {
  *needed = 1;
  if (gPathNamesResult == 0) return TRUE;
  SetLastError(gPathNamesResult);
  return FALSE;
}

// Behaves like a search that ends before its first volume: an invalid handle together with
// ERROR_NO_MORE_FILES.
HANDLE WINAPI fakeFindFirstVolumeNone(LPWSTR, DWORD) {
  SetLastError(ERROR_NO_MORE_FILES);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

TEST(VolumeManager, MountPointListRaisesTheWindowsErrorsOfItsFunction) {
  CVolumeManager::Functions functions = CVolumeManager::Functions::bind();
  // The other entries stay bound to the system's functions; only this one is replaced.
  functions.getVolumePathNamesForVolumeName = &fakePathNames;
  CVolumeManager volumes(functions);
  String name = text("\\\\?\\Volume{0}\\");

  gPathNamesResult = 0;
  P<IEnum> none = volumes.getVolumePathNamesForVolumeName(name);
  ASSERT_TRUE(none);
  EXPECT_TRUE(textsOf(none).empty()) << "a first call that succeeds means no mount point";

  // This code has an error class of its own, while the refused access below arrives as a CError
  // with the system's text.
  gPathNamesResult = ERROR_FILE_NOT_FOUND;
  EXPECT_THROW(volumes.getVolumePathNamesForVolumeName(name), CFileNotFoundError);
  gPathNamesResult = ERROR_ACCESS_DENIED;
  try {
    volumes.getVolumePathNamesForVolumeName(name);
    FAIL() << "a refused call answered";
  } catch (const CError& error) {
    // Both sides take the message from the system, so the comparison holds in any language.
    EXPECT_EQ(utf8(getSystemErrorMessage(ERROR_ACCESS_DENIED)), utf8(error.getDescription()));
  }
}

TEST(VolumeManager, VolumeSearchThatFindsNothingIsEmptyNotMissing) {
  CVolumeManager::Functions functions = CVolumeManager::Functions::bind();
  functions.findFirstVolume = &fakeFindFirstVolumeNone;
  // Running out of volumes at once is a normal end of the search and not a failure, so an
  // enumeration is returned.
  P<IEnum> names = CVolumeManager(functions).getVolumeGUIDPaths();
  ASSERT_TRUE(names);
  EXPECT_TRUE(textsOf(names).empty());

  // Finding the first volume, finding the next and closing the search belong together: with any
  // one of the three absent the result must be null, even though the other two could be called.
  for (int missing = 0; missing < 3; ++missing) {
    CVolumeManager::Functions partial = CVolumeManager::Functions::bind();
    if (missing == 0) partial.findFirstVolume = nullptr;
    if (missing == 1) partial.findNextVolume = nullptr;
    if (missing == 2) partial.findVolumeClose = nullptr;
    EXPECT_FALSE(CVolumeManager(partial).getVolumeGUIDPaths()) << "search function " << missing;
  }
}

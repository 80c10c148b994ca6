/*
 * Exercises disk streams on real files in temporary folders, through the open functions, the
 * stream manager and the disk stream factory. The tests cover Windows sharing rules, creation
 * modes, seeking, markers, closing and the errors for paths that cannot be opened. Many outcomes
 * are checked on the folder as well as on the stream, so the order of open, flush, close and look
 * matters: a file opened without sharing has to be closed before it can be opened again.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../support/TempFolder.h"
#include "vemo/CCastError.h"
#include "vemo/CEndOfStreamError.h"
#include "vemo/CError.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CStreamClosedError.h"
#include "vemo/CURI.h"
#include "vemo/CURIFormatError.h"
#include "vemo/Cast.h"
#include "vemo/IStreamManager.h"
#include "vemo/win32/CDiskIOStream.h"
#include "vemo/win32/CDiskStreamFactory.h"
#include "vemo/win32/Win32Error.h"

using namespace vemo;
using testsupport::TempFolder;

namespace {

const int kShareNone = IStreamFactory::kShareNone;
const int kShareRead = IStreamFactory::kShareRead;
const int kShareReadWrite = IStreamFactory::kShareReadWrite;
const int kOpenExisting = IStreamFactory::kOpenExisting;
const int kCreateAlways = IStreamFactory::kCreateAlways;
const int kOpenAlways = IStreamFactory::kOpenAlways;

// Reads from the current position in pieces of up to 64 bytes until read returns 0. It neither
// rewinds nor closes the stream, so a caller holding the stream finds it at its end.
std::string readAll(IInStream* in) {
  std::string bytes;
  char buffer[64];
  while (int n = in->read(buffer, sizeof(buffer))) bytes.append(buffer, n);
  return bytes;
}

// The result is built from a zero-terminated UTF-8 text, so it would end at the first NUL inside
// the string.
std::string narrow(const String& s) {
  String text = String::toUTF8Z(s);
  return static_cast<const char*>(text.getData());
}

// The call fails because another open of the file does not share it: a plain CError
// with the system's text, not one of its subclasses (a missing or denied file).
template <class F>
void expectSharingViolation(F call) {
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const CError& e) {
    // The handler also catches classes derived from CError, so the exact dynamic type is compared;
    // a missing-file error would otherwise pass as a sharing violation.
    EXPECT_EQ(typeid(e), typeid(CError));
    // Both texts come from the running system, so the comparison holds in any display language.
    EXPECT_EQ(narrow(e.getDescription()), narrow(getSystemErrorMessage(ERROR_SHARING_VIOLATION)));
  }
}

// The access and mode flags are values callers can bind to references (each has a
// definition).
TEST(DiskStreamTest, AccessFlagsCanBePassedByReference) {
  const int& read = win32::CDiskIOStream::kRead;
  const int& write = win32::CDiskIOStream::kWrite;
  // std::max takes its arguments by reference, which needs an object with an address. A constant
  // that is declared but not defined could make the program fail to link here.
  EXPECT_EQ(1, std::max(read, 0));
  EXPECT_EQ(2, std::max(write, 0));
  EXPECT_NE(&read, &write);
  const int& shareRead = IStreamFactory::kShareRead;
  const int& openAlways = IStreamFactory::kOpenAlways;
  EXPECT_EQ(1, std::max(shareRead, 0));
  EXPECT_EQ(3, std::max(openAlways, 0));
}

TEST(DiskStreamTest, MissingFileThroughTheStreamManager) {
  TempFolder folder;
  P<IURI> uri = folder.uri("missing.txt");
  try {
    openInStream(uri, kShareRead);
    ADD_FAILURE() << "no error";
  } catch (const CFileNotFoundError& e) {
    std::string description = narrow(e.getDescription());
    EXPECT_NE(description.find("missing.txt"), std::string::npos) << description;
    // The backslash shows that the description names the Windows path, since a file URI is written
    // with forward slashes.
    EXPECT_NE(description.find("\\"), std::string::npos) << description;
  }
  EXPECT_THROW(openSeekableOutStream(uri, kShareNone, kOpenExisting, false), CFileNotFoundError);
  EXPECT_THROW(openInStream(folder.uri("no/such/folder.txt"), kShareRead), CFileNotFoundError);
}

// One open with a given creation mode, on a folder where the file either holds ten digits or does
// not exist, and the contents expected at two moments.
struct CreationCase {
  const char* what;
  bool existing;
  int creationMode;
  const char* afterOpen;   // nullptr: the open throws CFileNotFoundError
  const char* afterWrite;  // after writing "ab" at position 0
};

// Where the old contents survive, writing two bytes at 0 replaces only the first two digits:
// 0123456789 becomes ab23456789. After truncation or creation, ab is the whole file. Creating new
// over an existing file has a test of its own, since it throws something other than the
// missing-file error.
const CreationCase kCreationCases[] = {
    {"always create makes a new file", false, kCreateAlways, "", "ab"},
    {"always create truncates", true, kCreateAlways, "", "ab"},
    {"open always creates", false, kOpenAlways, "", "ab"},
    {"open always keeps and overwrites from 0", true, kOpenAlways, "0123456789", "ab23456789"},
    {"open existing keeps", true, kOpenExisting, "0123456789", "ab23456789"},
    {"open existing of a missing file", false, kOpenExisting, nullptr, nullptr},
    {"create new makes a new file", false, IStreamFactory::kCreateNew, "", "ab"},
};

TEST(DiskStreamTest, CreateNewLeavesAnExistingFileAlone) {
  TempFolder folder;
  folder.write("f.bin", "0123456789");
  // The last argument asks for deletion on close. With it set, the test also shows that a refused
  // open does not remove the file that was in the way.
  EXPECT_THROW(openOutStream(folder.uri("f.bin"), kShareNone, IStreamFactory::kCreateNew, true),
               CException);
  EXPECT_EQ(folder.read("f.bin"), "0123456789");
}

TEST(DiskStreamTest, CreationModes) {
  for (const CreationCase& c : kCreationCases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    if (c.existing) folder.write("f.bin", "0123456789");
    P<IURI> uri = folder.uri("f.bin");
    // A failed open must not leave an empty file behind, hence the check that the file is still
    // missing.
    if (!c.afterOpen) {
      EXPECT_THROW(openOutStream(uri, kShareNone, c.creationMode, false), CFileNotFoundError);
      EXPECT_FALSE(folder.exists("f.bin"));
      continue;
    }
    // Reading is shared because the folder reads the file below while this stream is still open;
    // without sharing, Windows would refuse that.
    P<IOutStream> out = openOutStream(uri, kShareRead, c.creationMode, false);
    EXPECT_EQ(out->getPosition(), 0);
    EXPECT_EQ(folder.read("f.bin"), c.afterOpen);
    out->write("ab", 2);
    out->flush();
    out->close();
    EXPECT_EQ(folder.read("f.bin"), c.afterWrite);
  }
}

TEST(DiskStreamTest, LongResolvedPathWithDotSegmentsOpens) {
  TempFolder folder;
  const std::string longName(200, 'L');
  std::filesystem::create_directory(folder.path(longName));
  folder.write(longName + "/f.txt", "long");
  // Resolving keeps the escaped ".." in the decoded path; the path is long enough for
  // the extended prefix, under which Windows removes no dot segments itself.
  CURI reference{String("sub/%2E%2E/f.txt")};
  // No folder named sub is created, so the open succeeds only if "sub" and the dots after it are
  // removed before Windows sees the path.
  CURI uri(*folder.uri(longName + "/"), reference);
  // Guards the premise: with a shorter path the extended prefix would not come into play and the
  // test would prove nothing.
  ASSERT_GE(uriToWindowsPath(&uri, false).getLength(), 240);
  EXPECT_EQ(readAll(openInStream(&uri, kShareRead)), "long");
}

TEST(DiskStreamTest, ShareModeNoneRefusesASecondOpen) {
  TempFolder folder;
  folder.write("f.bin", "data");
  P<IInStream> first = openInStream(folder.uri("f.bin"), kShareNone);
  // Offering to share everything does not help the second open, because the first one already
  // refused company. Reading and writing are both turned away until the first stream is closed.
  expectSharingViolation([&] { openInStream(folder.uri("f.bin"), kShareReadWrite); });
  expectSharingViolation(
      [&] { openOutStream(folder.uri("f.bin"), kShareReadWrite, kOpenExisting, false); });
  first->close();
  EXPECT_EQ(readAll(openInStream(folder.uri("f.bin"), kShareRead)), "data");
}

TEST(DiskStreamTest, ShareModeReadLetsOthersReadOnly) {
  TempFolder folder;
  folder.write("f.bin", "data");
  P<IInStream> first = openInStream(folder.uri("f.bin"), kShareRead);
  P<IInStream> second = openInStream(folder.uri("f.bin"), kShareRead);
  EXPECT_EQ(readAll(second), "data");
  // Both open readers share reading only, so a writer is refused even though it would share
  // everything itself.
  expectSharingViolation(
      [&] { openOutStream(folder.uri("f.bin"), kShareReadWrite, kOpenExisting, false); });
}

TEST(DiskStreamTest, ShareModeReadWriteLetsOthersWriteAndDelete) {
  TempFolder folder;
  folder.write("f.bin", "data");
  P<IIOStream> first =
      getStreamManager()->openIOStream(folder.uri("f.bin"), kShareReadWrite, kOpenExisting, false);
  P<IOutStream> second = openOutStream(folder.uri("f.bin"), kShareReadWrite, kOpenExisting, false);
  second->write("DA", 2);
  // The flush comes before the other stream reads, which then sees the two new bytes followed by
  // the old "ta".
  second->flush();
  EXPECT_EQ(readAll(first), "DAta");
  second->close();
  std::error_code error;
  // Renaming and deleting a file that is still open work on Windows only if its openers share
  // deletion. The error_code overloads report a failure as a test failure instead of throwing.
  std::filesystem::rename(folder.path("f.bin"), folder.path("g.bin"), error);
  EXPECT_FALSE(error) << error.message();
  EXPECT_TRUE(std::filesystem::remove(folder.path("g.bin"), error)) << error.message();
  // Windows may keep a deleted file's name until the last handle is closed, so its absence is
  // checked only after this.
  first->close();
  EXPECT_FALSE(folder.exists("g.bin"));
}

TEST(DiskStreamTest, DeleteOnClose) {
  TempFolder folder;
  P<IOutStream> out = openOutStream(folder.uri("tmp.bin"), kShareReadWrite, kCreateAlways, true);
  out->write("x", 1);
  // The name is visible while the stream is open; the file goes away with close, not before.
  EXPECT_TRUE(folder.exists("tmp.bin"));
  out->close();
  EXPECT_FALSE(folder.exists("tmp.bin"));
}

TEST(DiskStreamTest, SeekingBeyondTheEnd) {
  TempFolder folder;
  folder.write("f.bin", "0123456789");
  P<ISeekableIOStream> io = getStreamManager()->openSeekableIOStream(
      folder.uri("f.bin"), kShareNone, kOpenExisting, false);
  EXPECT_EQ(io->getSize(), 10);
  // Unlike the memory stream, a disk stream may stand beyond its end. Reading and skipping there
  // yield 0 and leave the position at 20.
  io->seek(20);
  EXPECT_TRUE(io->isEOF());
  char buffer[4];
  EXPECT_EQ(io->read(buffer, 4), 0);
  EXPECT_EQ(io->skip(5), 0);
  EXPECT_EQ(io->getPosition(), 20);
  io->write("abc", 3);
  // Three bytes written at 20 extend the ten-byte file to 23, including the gap. Three back from
  // the end is 20 again, and ten back from there is 10.
  EXPECT_EQ(io->getSize(), 23);
  io->seekFromEnd(-3);
  EXPECT_EQ(io->getPosition(), 20);
  io->seekRelative(-10);
  EXPECT_EQ(io->getPosition(), 10);
  EXPECT_THROW(io->seek(-1), CError);
}

TEST(DiskStreamTest, SkipFullyAndReadFully) {
  TempFolder folder;
  folder.write("f.bin", "0123456789");
  P<ISeekableInStream> in = openSeekableInStream(folder.uri("f.bin"), kShareRead);
  // Skipping past the end raises no error on disk and leaves the position at 100 in a file of ten
  // bytes. Reading fully does throw, but only after it has taken what there was, so the position
  // ends at 10.
  in->skipFully(100);
  EXPECT_EQ(in->getPosition(), 100);
  in->seek(0);
  char buffer[100];
  EXPECT_THROW(in->readFully(buffer, 100), CEndOfStreamError);
  EXPECT_EQ(in->getPosition(), 10);
  in->seek(4);
  EXPECT_EQ(in->skip(100), 6);
  EXPECT_TRUE(in->isEOF());
}

TEST(DiskStreamTest, CloseTwiceAndAfterClose) {
  TempFolder folder;
  folder.write("f.bin", "abc");
  P<IURI> uri = folder.uri("f.bin");
  P<ISeekableInStream> in = openSeekableInStream(uri, kShareRead);
  in->close();
  // A second close has no effect and must not throw.
  in->close();
  EXPECT_TRUE(in->isClosed());
  char buffer[4];
  EXPECT_THROW(in->read(buffer, 1), CStreamClosedError);
  // Even the size is refused once the file is closed, while the URI below can still be asked for.
  EXPECT_THROW(in->getSize(), CStreamClosedError);
  EXPECT_THROW(in->isEOF(), CStreamClosedError);
  EXPECT_THROW(in->seek(0), CStreamClosedError);
  ASSERT_FALSE(in->getURI().isNull());
  EXPECT_TRUE(in->getURI()->equals(*uri));
}

TEST(DiskStreamTest, MarkersOfDiskStreamsOnly) {
  TempFolder folder;
  std::string bytes;
  // The forty bytes are all different, so the value read tells the position it came from.
  for (int i = 0; i < 40; ++i) bytes += static_cast<char>('A' + i);
  folder.write("f.bin", bytes);
  P<ISeekableInStream> in = openSeekableInStream(folder.uri("f.bin"), kShareRead);
  in->seek(7);
  P<IStreamMarker> marker = in->createMarker();
  char buffer[20];
  // Moves from 7 to 27, so that the reset has something to undo; the next byte read must be the
  // one at 7 again.
  in->readFully(buffer, 20);
  in->reset(marker);
  in->readFully(buffer, 1);
  EXPECT_EQ(buffer[0], 'A' + 7);

  P<CMemoryIOStream> memory = make<CMemoryIOStream>();
  // Markers of the two stream classes are not interchangeable in either direction, and the refused
  // reset on the disk stream leaves its position at 3.
  EXPECT_THROW(memory->reset(marker), CCastError);
  memory->write("0123456789", 10);
  P<IStreamMarker> memoryMarker = memory->createMarker();
  in->seek(3);
  EXPECT_THROW(in->reset(memoryMarker), CCastError);
  EXPECT_EQ(in->getPosition(), 3);
}

TEST(DiskStreamTest, KindsOfStreamsOffered) {
  TempFolder folder;
  folder.write("f.bin", "abc");
  P<IInStream> in = openInStream(folder.uri("f.bin"), kShareReadWrite);
  // Streams opened through the plain interfaces can still seek, but they offer only the direction
  // they were opened for. The input and output stream in one offers both.
  EXPECT_NE(cast<ISeekableInStream>(in), nullptr);
  EXPECT_EQ(cast<IOutStream>(in), nullptr);
  P<IOutStream> out = openOutStream(folder.uri("g.bin"), kShareReadWrite, kCreateAlways, false);
  EXPECT_NE(cast<ISeekableOutStream>(out), nullptr);
  EXPECT_EQ(cast<IInStream>(out), nullptr);
  P<IIOStream> io =
      getStreamManager()->openIOStream(folder.uri("h.bin"), kShareNone, kCreateAlways, false);
  EXPECT_NE(cast<ISeekableOutStream>(io), nullptr);
  EXPECT_NE(cast<ISeekableInStream>(io), nullptr);
}

// A folder is no file to open: Windows denies the access. (A read-only file would not
// do under Wine run as root, which ignores the attribute.)
TEST(DiskStreamTest, AccessDenied) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path("sub"));
  P<IURI> uri = folder.uri("sub");
  try {
    openInStream(uri, kShareRead);
    ADD_FAILURE() << "no error";
  } catch (const CFileAccessDeniedError& e) {
    EXPECT_NE(narrow(e.getDescription()).find("sub"), std::string::npos);
    EXPECT_EQ(narrow(e.getName()), "FileAccessDeniedError");
  }
  EXPECT_THROW(openOutStream(uri, kShareNone, kOpenAlways, false), CFileAccessDeniedError);
}

TEST(DiskStreamTest, PathWithNULIsRefused) {
  TempFolder folder;
  folder.write("a", "data");
  CURI uri(*folder.uri("a"));
  // The file "a" exists on purpose: a path cut off at the NUL would open it, and the expected
  // error would not come.
  CURI withNUL{uri.toString() + "%00.txt"};
  EXPECT_THROW(openInStream(&withNUL, kShareRead), CURIFormatError);
}

TEST(DiskStreamFactoryTest, SchemesHandled) {
  P<win32::CDiskStreamFactory> factory = make<win32::CDiskStreamFactory>();
  CURI registry{String("registry:HKCU/Software")};
  // For a scheme it does not handle, the factory's try methods return null, so a caller can go on
  // to another factory, while the plain open methods throw.
  EXPECT_TRUE(factory->tryOpenInStream(&registry, kShareRead).isNull());
  EXPECT_TRUE(factory->tryOpenSeekableIOStream(&registry, 0, kCreateAlways, false).isNull());
  EXPECT_THROW(factory->openInStream(&registry, kShareRead), CFileNotFoundError);
  EXPECT_THROW(factory->openResetableOutStream(&registry, 0, kCreateAlways, false),
               CFileNotFoundError);

  TempFolder folder;
  folder.write("f.bin", "abc");
  String text = folder.uri("f.bin")->toString();
  for (const char* scheme : {"FILE", "File"}) {
    // Cuts the four letters of "file" from the front of the URI and puts the other spelling there,
    // to show that the scheme's case does not matter.
    CURI uri{String(scheme) + text.substring(4)};
    SCOPED_TRACE(narrow(uri.toString()));
    EXPECT_EQ(readAll(factory->openResetableInStream(&uri, kShareRead)), "abc");
  }
  CURI withoutPath{String("file://host")};
  // The scheme is handled here, so even the try method throws instead of returning null.
  EXPECT_THROW(factory->tryOpenInStream(&withoutPath, kShareRead), CFileNotFoundError);
}

TEST(DiskStreamFactoryTest, InvalidModes) {
  TempFolder folder;
  folder.write("f.bin", "abc");
  P<IURI> uri = folder.uri("f.bin");
  // The value 3 is not accepted as a combination of sharing flags, and neither is a negative one.
  // The creation modes 0 and 5 are refused below in the same way.
  EXPECT_THROW(openInStream(uri, 3), CInvalidArgError);
  EXPECT_THROW(openInStream(uri, -1), CInvalidArgError);
  EXPECT_THROW(openOutStream(uri, 3, kOpenAlways, false), CInvalidArgError);
  EXPECT_THROW(openOutStream(uri, kShareNone, 0, false), CInvalidArgError);
  EXPECT_THROW(openOutStream(uri, kShareNone, 5, false), CInvalidArgError);
  // The refused opens must not have truncated or changed the file.
  EXPECT_EQ(folder.read("f.bin"), "abc");
}

}  // namespace

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/zebhost/FileHandle.h"

namespace zeb2 {
namespace zebhost {

// Why a file could not be opened, in the user's words, from the Windows error code:
// "no such file", "permission denied", "the disk is full" and the like.
std::string openFailureText(uint32_t code);

// Opens an input file for reading. Throws CZebHostError naming the file (as the user
// spelled it) and the cause: a folder, a missing file, a permission problem.
FileHandle openInputFile(const std::wstring& path);
// Throws as openInputFile() when the file cannot be read.
void checkInputFile(const std::wstring& path);

// Whether the two paths name one file, whatever the spelling; false when either does not
// exist. Under Wine every file of a drive has one volume serial number, so files of two
// Unix file systems can share serial and file index: where the wrapper script gave both
// paths' Unix device and inode (see takeUnixIdentities()), those decide.
bool isSameFile(const std::wstring& first, const std::wstring& second);

// Reads the Unix identities ("device:inode") the wrapper script left in the environment
// for the program's existing file arguments: ZEBHOST_UNIX_ID_<i> for argument i.
void takeUnixIdentities(int argc, wchar_t** argv);

// What a path is used for: the words of its messages differ.
enum class FileUse { Read, Write };

// Refuses a path that Windows would not open as spelled: a name holding a control
// character or one of " * < > ? |, a name longer than 255 UTF-16 units or UTF-8 bytes, a
// name ending in a dot or a space (which Windows drops), a name Windows takes for a device
// (NUL, CON, AUX, COM1 and the like, with any extension), and a path that Wine would
// resolve, folding case, to an existing entry of another spelling. Throws CZebHostError.
void checkSpelling(const std::wstring& path, FileUse use);

// Whether the volume that holds the path has less than that many bytes free (false
// when that cannot be told).
bool hasNoRoomFor(uint64_t bytes, const std::wstring& path);

// Checks, before any work, that the output can be written: its folder exists, it is no
// folder itself, no read-only file and none of the inputs. Throws CZebHostError that
// says which.
void checkOutputPath(const std::wstring& output, const std::vector<std::wstring>& inputs);

}  // namespace zebhost
}  // namespace zeb2

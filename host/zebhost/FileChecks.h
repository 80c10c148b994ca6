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

// Whether the two paths name one file (volume serial number and file index, whatever
// the spelling); false when either does not exist.
bool isSameFile(const std::wstring& first, const std::wstring& second);

// Whether the volume that holds the path has less than that many bytes free (false
// when that cannot be told).
bool hasNoRoomFor(uint64_t bytes, const std::wstring& path);

// Checks, before any work, that the output can be written: its folder exists, it is no
// folder itself, no read-only file and none of the inputs. Throws CZebHostError that
// says which.
void checkOutputPath(const std::wstring& output, const std::vector<std::wstring>& inputs);

}  // namespace zebhost
}  // namespace zeb2

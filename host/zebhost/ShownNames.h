#pragma once
#include <string>

namespace zeb2 {
namespace zebhost {

// How messages name a path: as the user spelled it where the spelling is known (the
// wrapper script passes Unix paths as Windows paths of the drive that maps the Unix
// root, and says how the user wrote them), else the path itself.
void showPathAs(const std::wstring& path, const std::string& shown);
// The same for any UTF-8 spelling of a path, such as its file URI.
void showTextAs(const std::string& spelled, const std::string& shown);
std::string shownName(const std::wstring& path);
// The text with every path (or file URI) that has a spelling of its own replaced by
// it, for errors and log lines that other code wrote.
std::string withShownNames(std::string text);

// Reads the user's spellings the wrapper script left in the environment for the
// program's arguments: ZEBHOST_NAME_<i> for argument i (the command is argument 1).
void showArgumentsAsSpelled(int argc, wchar_t** argv);

}  // namespace zebhost
}  // namespace zeb2

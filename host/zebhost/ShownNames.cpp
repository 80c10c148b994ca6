#include "host/zebhost/ShownNames.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "host/zebhost/CZebHostError.h"

namespace zeb2 {
namespace zebhost {

namespace {

const wchar_t kNameVariable[] = L"ZEBHOST_NAME_";

std::mutex g_lock;
// UTF-8 spellings of paths and URIs, and how messages show them.
std::map<std::string, std::string>& table() {
  static std::map<std::string, std::string> names;
  return names;
}

}  // namespace

void showPathAs(const std::wstring& path, const std::string& shown) {
  showTextAs(narrow(path), shown);
}

void showTextAs(const std::string& spelled, const std::string& shown) {
  if (spelled.empty()) return;
  std::lock_guard<std::mutex> hold(g_lock);
  table()[spelled] = shown;
}

std::string shownName(const std::wstring& path) {
  std::string spelled = narrow(path);
  std::lock_guard<std::mutex> hold(g_lock);
  auto found = table().find(spelled);
  return found == table().end() ? spelled : found->second;
}

std::string withShownNames(std::string text) {
  std::lock_guard<std::mutex> hold(g_lock);
  // Longest first: a partial file's name begins with its final name. The map's order
  // puts a longer spelling after its own beginning, so it is walked backwards.
  for (auto entry = table().rbegin(); entry != table().rend(); ++entry) {
    const std::string& spelled = entry->first;
    for (size_t at = text.find(spelled); at != std::string::npos;
         at = text.find(spelled, at + entry->second.size())) {
      text.replace(at, spelled.size(), entry->second);
    }
  }
  return text;
}

void showArgumentsAsSpelled(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const wchar_t* spelled = _wgetenv((kNameVariable + std::to_wstring(i)).c_str());
    if (spelled && *spelled) showPathAs(argv[i], narrow(spelled));
  }
}

}  // namespace zebhost
}  // namespace zeb2

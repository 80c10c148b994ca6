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
std::map<std::wstring, std::string>& table() {
  static std::map<std::wstring, std::string> names;
  return names;
}

}  // namespace

void showPathAs(const std::wstring& path, const std::string& shown) {
  std::lock_guard<std::mutex> hold(g_lock);
  table()[path] = shown;
}

std::string shownName(const std::wstring& path) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = table().find(path);
    if (found != table().end()) return found->second;
  }
  return narrow(path);
}

void showArgumentsAsSpelled(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const wchar_t* spelled = _wgetenv((kNameVariable + std::to_wstring(i)).c_str());
    if (spelled && *spelled) showPathAs(argv[i], narrow(spelled));
  }
}

}  // namespace zebhost
}  // namespace zeb2

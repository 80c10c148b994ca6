// An XML store of many values or many child stores: opening the file, listing its names,
// opening every child store and copying the whole store into a JSON store in memory, at
// 50000 values or children against the same at 5000, per item, in one run. Time linear
// in the file's size gives ratios near 1; time in its square, near 10.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "BenchTimer.h"
#include "vemo/CJsonValueStore.h"
#include "vemo/IConstEnum.h"
#include "vemo/IPathes.h"
#include "vemo/IString.h"
#include "vemo/IValueStoreManager.h"
#include "vemo/NextAs.h"
#include "vemo/String.h"
#include "vemo/UnicodeCharTables.h"

namespace {

const int kSmall = 5000;
const int kLarge = 50000;

// A file of its own under the temporary folder, removed at the end.
class BenchFile {
 public:
  BenchFile(const std::wstring& name, const std::string& bytes) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_path = std::wstring(temp) + L"zeb2_xml_bench_" + std::to_wstring(GetCurrentProcessId()) +
             L"_" + name;
    FILE* file = _wfopen(m_path.c_str(), L"wb");
    if (file) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
  }
  ~BenchFile() { DeleteFileW(m_path.c_str()); }
  vemo::P<vemo::IURI> uri() const {
    return vemo::windowsPathToURI(vemo::String::fromWChar(m_path.c_str()));
  }

 private:
  std::wstring m_path;
};

// A store's file as the store writes it: count values, or count child stores of one
// value each.
std::string storeFile(int count, bool children) {
  std::string out = "\xEF\xBB\xBF<valuestore";
  if (!children) {
    for (int i = 0; i < count; ++i) {
      out += " setting" + std::to_string(i) + "=\"value " + std::to_string(i) + "\"";
    }
    return out + " />\n";
  }
  out += ">\n";
  for (int i = 0; i < count; ++i) {
    out += "\t<store" + std::to_string(i) + " value=\"" + std::to_string(i) + "\" />\n";
  }
  return out + "</valuestore>\n";
}

vemo::P<vemo::IValueStore> open(const vemo::P<vemo::IURI>& uri) {
  return vemo::getValueStoreManager()->createValueStore(uri, vemo::IValueStore::kModeRead);
}

int countNames(vemo::IConstEnum* names) {
  int count = 0;
  for (; names->hasNext(); ++count) vemo::nextAs<vemo::IString>(names);
  return count;
}

int openEveryChild(vemo::IValueStore* store) {
  int found = 0;
  vemo::P<vemo::IConstEnum> names = store->getStoreNames();
  while (names->hasNext()) {
    const vemo::String name(vemo::nextAs<vemo::IString>(names.get()));
    vemo::P<vemo::IValueStore> child = store->openStore(name, vemo::IValueStore::kModeRead);
    if (child && child->hasValue(vemo::String("value"))) ++found;
  }
  return found;
}

void copyToMemory(vemo::IValueStore* store) {
  vemo::P<vemo::IValueStore> target =
      vemo::make<vemo::CJsonValueStore>(vemo::P<vemo::IURI>(), vemo::IValueStore::kModeReadWrite);
  store->assignTo(target);
}

// The best time of the work over a few rounds, per item.
double perItem(const std::function<void()>& work, int items) {
  return bench::bestSeconds(work, 3) / items;
}

// One road at both sizes: the large one's time per item against the small one's.
void compare(const char* what, const std::function<void(int)>& road) {
  const double small = perItem([&] { road(kSmall); }, kSmall);
  const double large = perItem([&] { road(kLarge); }, kLarge);
  const std::string row =
      std::string(what) + ", per item, " + std::to_string(kLarge) + " vs " + std::to_string(kSmall);
  std::printf("%-64s %9.3f us vs baseline %9.3f us  ratio %.3f\n", row.c_str(), large * 1e6,
              small * 1e6, large / small);
}

}  // namespace

int main() {
  vemo::initUnicodeCharTables();
  const BenchFile values5(L"values5.xml", storeFile(kSmall, false));
  const BenchFile values50(L"values50.xml", storeFile(kLarge, false));
  const BenchFile children5(L"children5.xml", storeFile(kSmall, true));
  const BenchFile children50(L"children50.xml", storeFile(kLarge, true));
  auto values = [&](int count) { return (count == kSmall ? values5 : values50).uri(); };
  auto children = [&](int count) { return (count == kSmall ? children5 : children50).uri(); };

  compare("XML store open, values", [&](int count) { open(values(count)); });
  compare("XML store value names", [&](int count) {
    vemo::P<vemo::IValueStore> store = open(values(count));
    countNames(store->getValueNames());
  });
  compare("XML store copy of values", [&](int count) { copyToMemory(open(values(count))); });
  compare("XML store open, child stores", [&](int count) { open(children(count)); });
  compare("XML store child store names", [&](int count) {
    vemo::P<vemo::IValueStore> store = open(children(count));
    countNames(store->getStoreNames());
  });
  compare("XML store opening every child store",
          [&](int count) { openEveryChild(open(children(count))); });
  compare("XML store copy of child stores",
          [&](int count) { copyToMemory(open(children(count))); });
  return 0;
}

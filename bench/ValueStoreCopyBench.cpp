// Copying 500 values into an XML store: the time per value of the copy against one
// write of the finished document (one change of the filled store), in one run. A copy
// that writes the file once costs a small fraction of a write per value; one that wrote
// it on every value would cost about half a write per value.
#include <windows.h>

#include <cstdio>
#include <string>

#include "BenchTimer.h"
#include "vemo/CJsonValueStore.h"
#include "vemo/IPathes.h"
#include "vemo/IValueStoreManager.h"
#include "vemo/String.h"
#include "vemo/UnicodeCharTables.h"
#include "vemo/win32/WinHandle.h"

namespace {

const int kValues = 500;

// A folder of its own under the temporary folder, removed with what is in it.
class BenchFolder {
 public:
  BenchFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_path = std::wstring(temp) + L"zeb2_copy_bench_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(m_path.c_str(), nullptr);
  }
  ~BenchFolder() {
    WIN32_FIND_DATAW found;
    vemo::win32::WinFindHandle search(FindFirstFileW((m_path + L"\\*").c_str(), &found));
    if (search) {
      do {
        DeleteFileW((m_path + L"\\" + found.cFileName).c_str());
      } while (FindNextFileW(search.get(), &found));
    }
    search.reset();
    RemoveDirectoryW(m_path.c_str());
  }
  vemo::P<vemo::IURI> uri(const std::wstring& name) const {
    return vemo::windowsPathToURI(vemo::String::fromWChar((m_path + L"\\" + name).c_str()));
  }

 private:
  std::wstring m_path;
};

// Settings of every type a JSON store holds, in memory.
vemo::P<vemo::IValueStore> makeSource() {
  vemo::P<vemo::IValueStore> source = vemo::make<vemo::CJsonValueStore>(vemo::P<vemo::IURI>(), 3);
  for (int i = 0; i < kValues; ++i) {
    const vemo::String key = vemo::String::fromWChar((L"setting " + std::to_wstring(i)).c_str());
    switch (i % 4) {
      case 0:
        source->storeString(key, vemo::String("C:\\Users\\someone\\Music\\album\\track.opus"));
        break;
      case 1:
        source->storeInt64(key, i * 7919LL);
        break;
      case 2:
        source->storeDouble(key, i / 7.0);
        break;
      default:
        source->storeBool(key, i % 3 == 0);
        break;
    }
  }
  return source;
}

}  // namespace

int main() {
  vemo::initUnicodeCharTables();
  BenchFolder folder;
  vemo::P<vemo::IValueStore> source = makeSource();
  int round = 0;
  vemo::P<vemo::IValueStore> filled;
  const double copy = bench::bestSeconds([&] {
    filled = vemo::getValueStoreManager()->createValueStore(
        folder.uri(L"copy" + std::to_wstring(round++) + L".xml"), 3);
    source->assignTo(filled);
  });
  int change = 0;
  const double oneWrite =
      bench::bestSeconds([&] { filled->storeInt(vemo::String("changed"), ++change); }, 20);
  std::printf("%d values copied into an XML store\n", kValues);
  bench::printRatio("copy, per value, vs one write of the document", copy / kValues, oneWrite);
  return 0;
}

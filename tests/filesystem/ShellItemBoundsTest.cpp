// The shell reads an item by its kind without looking at its size. Here each item is
// placed so that its list ends the last readable page: an item the shell-id reader takes
// is read by the shell without a fault, and an item of a class-id kind cut short has the
// shell read past the list. Each call runs in a process of its own.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FileSystemTestSupport.h"
#include "vemo/CURI.h"
#include "vemo/CURIFormatError.h"
#include "vemo/win32/ShellIdURI.h"

using namespace vemo;
using namespace vemo::win32;

namespace {

typedef std::vector<uint8_t> Bytes;

// A list of one item whose terminator is the last readable memory: the page after it
// cannot be read.
class GuardedList {
 public:
  explicit GuardedList(const Bytes& data) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    m_base = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD previous;
    VirtualProtect(m_base + page, page, PAGE_NOACCESS, &previous);
    const size_t itemSize = 2 + data.size();
    uint8_t* list = m_base + page - itemSize - 2;
    list[0] = uint8_t(itemSize & 0xFF);
    list[1] = uint8_t(itemSize >> 8);
    std::memcpy(list + 2, data.data(), data.size());
    list[itemSize] = list[itemSize + 1] = 0;
    m_list = reinterpret_cast<ITEMIDLIST*>(list);
  }
  ~GuardedList() { VirtualFree(m_base, 0, MEM_RELEASE); }
  GuardedList(const GuardedList&) = delete;
  GuardedList& operator=(const GuardedList&) = delete;

  ITEMIDLIST* get() const { return m_list; }

 private:
  uint8_t* m_base;
  ITEMIDLIST* m_list;
};

// What the shell reads of a desktop item: its path, its names, its attributes and, for
// a file-system item, its find data.
void askTheShell(const Bytes& data) {
  CoInitialize(nullptr);
  GuardedList list(data);
  wchar_t path[MAX_PATH];
  SHGetPathFromIDListW(list.get(), path);
  IShellFolder* desktop = nullptr;
  if (SUCCEEDED(SHGetDesktopFolder(&desktop))) {
    for (DWORD form : {SHGDN_NORMAL, SHGDN_FORPARSING, SHGDN_INFOLDER}) {
      STRRET name = {};
      if (SUCCEEDED(desktop->GetDisplayNameOf(list.get(), form, &name)) &&
          name.uType == STRRET_WSTR) {
        CoTaskMemFree(name.pOleStr);
      }
    }
    LPCITEMIDLIST items[] = {list.get()};
    SFGAOF attributes = SFGAO_FILESYSTEM | SFGAO_FOLDER;
    desktop->GetAttributesOf(1, items, &attributes);
    WIN32_FIND_DATAW found;
    SHGetDataFromIDListW(desktop, list.get(), SHGDFIL_FINDDATA, &found, sizeof found);
    desktop->Release();
  }
}

Bytes bytesOf(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The data of the only item of a shell-id text.
Bytes itemOf(const std::string& hex) {
  P<CItemIDList> list = uriToItemIDList(make<CURI>(String("shellid:/") + String(hex.c_str())));
  const SHITEMID* item = list->getFirstItem();
  return Bytes(item->abID, item->abID + item->cb - 2);
}

const std::string kClassId = fstest::kClassIdHex;
const std::string kFileFixed = fstest::kFileFixedHex;

}  // namespace

TEST(ShellItemBoundsDeathTest, ItemsTheReaderTakesAreReadWithinThemselves) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string whole[] = {
      "1f" + kClassId,
      "2e" + kClassId,
      "70" + kClassId,
      "2300",
      "233a5c00",
      "2f433a5c00",
      "30" + kFileFixed + "4100",
      "31" + kFileFixed + "41420000",
      "32" + kFileFixed + "414200410000",
      "32" + kFileFixed + fstest::kWidePartStartHex + fstest::kWidePartEndHex,
      "34" + kFileFixed + "41000000",
      "61" + kFileFixed + "410000",
      "b1" + kFileFixed + "410000",
      "42000000",
      "410000410000",
      "c300005c00",
      "abcd",
  };
  for (const std::string& hex : whole) {
    const Bytes data = itemOf(hex);
    EXPECT_EXIT(
        {
          askTheShell(data);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << "shellid:/" << hex;
  }
}

// What the reader refuses the shell reads past: a class id cut short, and a file whose
// last two bytes point past it at a UTF-16 part.
TEST(ShellItemBoundsDeathTest, ItemsTheReaderRefusesHaveTheShellReadPastThem) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const std::string& hex : {std::string("1f50"), std::string("2e50"), std::string("7050"),
                                 "32" + kFileFixed + "414200414200"}) {
    const Bytes data = bytesOf(hex);
    EXPECT_THROW(uriToItemIDList(make<CURI>(String("shellid:/") + String(hex.c_str()))),
                 CURIFormatError)
        << hex;
    EXPECT_EXIT(
        {
          askTheShell(data);
          std::exit(0);
        },
        [](int code) { return code != 0; }, "")
        << "shellid:/" << hex;
  }
}

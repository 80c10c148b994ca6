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

// A list whose terminator is the last readable memory: the page after it cannot be read.
class GuardedList {
 public:
  explicit GuardedList(const std::vector<Bytes>& items) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    size_t listSize = 2;
    for (const Bytes& data : items) listSize += 2 + data.size();
    const size_t readable = (listSize + page - 1) / page * page;
    m_base = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, readable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD previous;
    VirtualProtect(m_base + readable, page, PAGE_NOACCESS, &previous);
    uint8_t* list = m_base + readable - listSize;
    m_list = reinterpret_cast<ITEMIDLIST*>(list);
    for (const Bytes& data : items) {
      const size_t itemSize = 2 + data.size();
      list[0] = uint8_t(itemSize & 0xFF);
      list[1] = uint8_t(itemSize >> 8);
      std::memcpy(list + 2, data.data(), data.size());
      list += itemSize;
    }
    list[0] = list[1] = 0;
  }
  ~GuardedList() { VirtualFree(m_base, 0, MEM_RELEASE); }
  GuardedList(const GuardedList&) = delete;
  GuardedList& operator=(const GuardedList&) = delete;

  ITEMIDLIST* get() const { return m_list; }

 private:
  uint8_t* m_base;
  ITEMIDLIST* m_list;
};

// What a folder reads of an item list relative to it: its names and its attributes.
void askTheFolder(IShellFolder* folder, LPCITEMIDLIST list) {
  for (DWORD form : {SHGDN_NORMAL, SHGDN_FORPARSING, SHGDN_INFOLDER}) {
    STRRET name = {};
    if (SUCCEEDED(folder->GetDisplayNameOf(list, form, &name)) && name.uType == STRRET_WSTR) {
      CoTaskMemFree(name.pOleStr);
    }
  }
  LPCITEMIDLIST items[] = {list};
  SFGAOF attributes = ~SFGAOF(0);
  folder->GetAttributesOf(1, items, &attributes);
}

// What the shell reads of a list: its path, what the desktop and the item's own folder
// read of it and, for a file-system item, its find data.
void askTheShell(const std::vector<Bytes>& items) {
  CoInitialize(nullptr);
  GuardedList list(items);
  wchar_t path[MAX_PATH];
  SHGetPathFromIDListW(list.get(), path);
  IShellFolder* desktop = nullptr;
  if (SUCCEEDED(SHGetDesktopFolder(&desktop))) {
    askTheFolder(desktop, list.get());
    WIN32_FIND_DATAW found;
    SHGetDataFromIDListW(desktop, list.get(), SHGDFIL_FINDDATA, &found, sizeof found);
    desktop->Release();
  }
  IShellFolder* parent = nullptr;
  LPCITEMIDLIST last = nullptr;
  if (items.size() > 1 && SUCCEEDED(SHBindToParent(list.get(), IID_IShellFolder,
                                                   reinterpret_cast<void**>(&parent), &last))) {
    askTheFolder(parent, last);
    parent->Release();
  }
}

Bytes bytesOf(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The data of each item of a shell-id text.
std::vector<Bytes> itemsOf(const std::string& hex) {
  P<CItemIDList> list = uriToItemIDList(make<CURI>(String("shellid:/") + String(hex.c_str())));
  std::vector<Bytes> items;
  for (const SHITEMID* item = list->getFirstItem(); item; item = CItemIDList::getNextItem(item)) {
    items.push_back(Bytes(item->abID, item->abID + item->cb - 2));
  }
  return items;
}

// Each item of a shell-id text read as bytes, without the reader's checks.
std::vector<Bytes> bytesOfItems(const std::string& hex) {
  std::vector<Bytes> items;
  for (size_t start = 0;;) {
    const size_t slash = hex.find('/', start);
    items.push_back(bytesOf(hex.substr(start, slash == std::string::npos ? slash : slash - start)));
    if (slash == std::string::npos) return items;
    start = slash + 1;
  }
}

const std::string kClassId = fstest::kClassIdHex;
const std::string kFileFixed = fstest::kFileFixedHex;
// The control panel, as the shell lists it in the computer, and the recycle bin.
const std::string kControlPanel = "1f" + kClassId + "/1f002020ec21ea3a6910a2dd08002b30309d";
const std::string kRecycleBin = fstest::kRecycleBinHex;
// An applet of the file "a", the display name "b" and the comment "c", which ends with the
// item, as the shell's own applets do; its icon field after the kind and a byte.
const std::string kAppletStart = "0000ffffffff";
const std::string kAppletNames =
    "0200"
    "0400"
    "6100"
    "6200"
    "63";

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
      kControlPanel + "/" + kAppletStart + kAppletNames,
      kRecycleBin + "/" + fstest::binEntryHex(595),
  };
  for (const std::string& hex : whole) {
    const std::vector<Bytes> items = itemsOf(hex);
    EXPECT_EXIT(
        {
          askTheShell(items);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << "shellid:/" << hex;
  }
}

// What the reader refuses the shell reads past or fails on: a class id cut short, a file
// whose last two bytes point past it at a UTF-16 part, an applet whose display name lies beyond
// it and an entry of the recycle bin shorter than its find data.
TEST(ShellItemBoundsDeathTest, ItemsTheReaderRefusesHaveTheShellReadPastThem) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const std::string& hex :
       {std::string("1f50"), std::string("2e50"), std::string("7050"),
        "32" + kFileFixed + "414200414200", kControlPanel + "/" + kAppletStart + "1000040061006200",
        kRecycleBin + "/" + fstest::binEntryHex(594)}) {
    const std::vector<Bytes> items = bytesOfItems(hex);
    EXPECT_THROW(uriToItemIDList(make<CURI>(String("shellid:/") + String(hex.c_str()))),
                 CURIFormatError)
        << hex;
    EXPECT_EXIT(
        {
          askTheShell(items);
          std::exit(0);
        },
        [](int code) { return code != 0; }, "")
        << "shellid:/" << hex;
  }
}

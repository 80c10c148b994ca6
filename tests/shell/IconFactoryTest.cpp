#include <gtest/gtest.h>
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "IconTestSupport.h"
#include "vemo/CBase64OutStream.h"
#include "vemo/CError.h"
#include "vemo/CInt64.h"
#include "vemo/CParseError.h"
#include "vemo/CStringOutStream.h"
#include "vemo/CURI.h"
#include "vemo/CURIFormatError.h"
#include "vemo/Cast.h"
#include "vemo/IIconFactory.h"
#include "vemo/win32/CIcon.h"
#include "vemo/win32/CIconFactory.h"
#include "vemo/win32/CWin32IconHandleURI.h"

using namespace vemo;
using namespace vemo::win32;

namespace {

P<IIcon> create(const char* text, int width = 16, int height = 16) {
  P<IURI> uri = make<CURI>(String(text));
  return getIconFactory()->createIcon(uri.get(), width, height);
}

// An "embeddedresourceicon" URI over raw bytes, header included.
P<IURI> embeddedURI(const std::vector<uint8_t>& bytes) {
  P<CStringOutStream> text = make<CStringOutStream>();
  P<CBase64OutStream> out = make<CBase64OutStream>(text.get());
  out->write(bytes.data(), int(bytes.size()));
  out->flush();
  return make<CURI>(String("embeddedresourceicon"), text->getString());
}

std::string textOf(const P<IURI>& uri) {
  return static_cast<const char*>(String::toUTF8Z(uri->toString()).getData());
}

HICON handleOf(const P<IIcon>& icon) { return cast<IWin32Icon>(icon)->getHandle(); }

std::vector<DWORD> testPixels(int width, int height) {
  std::vector<DWORD> pixels(size_t(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | DWORD(i * 2654435761u >> 8);
  return pixels;
}

}  // namespace

TEST(IconFactoryTest, NamesTheDefaultIconsOfBothIconSets) {
  struct Case {
    int id;
    const char* olderSet;
    const char* newerSet;
  };
  const Case cases[] = {
      {0, "winresicon:shell32.dll,-1", "winresicon:shell32.dll,-1"},
      {2, "winresicon:shell32.dll,-3", "winresicon:imageres.dll,-15"},
      {7, "winresicon:shell32.dll,-44", "winresicon:imageres.dll,-1024"},
      {12, "winresicon:explorer.exe,-101", "winresicon:explorer.exe,-101"},
      {13, "winresicon:shell32,-1", "winresicon:shell32,-1"},
      {-1, "winresicon:shell32,-1", "winresicon:shell32,-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(String(c.olderSet), CIconFactory::defaultIconText(c.id, false)) << c.id;
    EXPECT_EQ(String(c.newerSet), CIconFactory::defaultIconText(c.id, true)) << c.id;
  }
  // Wine reports Windows 7, which has the newer icon set.
  EXPECT_EQ(String("winresicon:imageres.dll,-15"),
            getIconFactory()->getDefaultIconURI(2)->toString());
  EXPECT_EQ(String("winresicon"), getIconFactory()->getDefaultIconURI(99)->getScheme());
}

TEST(IconFactoryTest, LoadsModuleIconsAtTheAskedSize) {
  // Resource 3 of shell32: Wine answers index -1 with the icon count and no icon.
  P<IIcon> small = create("winresicon:shell32.dll,-3", 16, 16);
  P<IIcon> large = create("winresicon:shell32.dll,-3", 32, 32);
  ASSERT_TRUE(small);
  ASSERT_TRUE(large);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), small->getSize().width);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), large->getSize().width);
  EXPECT_TRUE(cast<IWin32Icon>(small)->getDestroyOnRelease());
  // No index, or one that is no number, means the first icon.
  EXPECT_TRUE(create("winresicon:shell32.dll,abc"));
  EXPECT_TRUE(create("winresicon:shell32.dll"));
  const int side = GetSystemMetrics(SM_CXSMICON);
  auto pixelsOf = [side](const char* text) {
    P<IIcon> icon = create(text, 16, 16);
    return icon ? icontest::iconPixels(handleOf(icon), side, side) : std::vector<DWORD>();
  };
  std::vector<DWORD> first = pixelsOf("winresicon:shell32.dll,0");
  ASSERT_FALSE(first.empty());
  ASSERT_NE(first, pixelsOf("winresicon:shell32.dll,1")) << "the first two icons look alike";
  EXPECT_EQ(first, pixelsOf("winresicon:shell32.dll,abc"));
  EXPECT_EQ(first, pixelsOf("winresicon:shell32.dll"));
  EXPECT_FALSE(create("winresicon:no-such-module.dll,0"));
  EXPECT_FALSE(create("winresicon:shell32.dll,-987654"));
}

TEST(IconFactoryTest, LoadsIconResourcesOfLoadedModules) {
  HMODULE shell = LoadLibraryW(L"shell32.dll");
  ASSERT_NE(nullptr, shell);
  String text =
      String("winModRes://")
          .append(CInt64::toString(static_cast<int64_t>(reinterpret_cast<intptr_t>(shell))))
          .append("/*1");
  P<IURI> uri = make<CURI>(text);
  P<IIcon> icon = getIconFactory()->createIcon(uri.get(), 16, 16);
  ASSERT_TRUE(icon) << "no icon for " << String::toUTF8Z(text).getData();
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), icon->getSize().width);
  EXPECT_FALSE(create("winModRes:/*31999"));
  EXPECT_THROW(create("winModRes://notanumber/*1"), CParseError);
  FreeLibrary(shell);
}

// The authority is taken as a module handle only when it is the base of a module loaded
// in the process: any other number would have the resource loader read memory at it.
TEST(IconFactoryTest, AModuleHandleThatNamesNoLoadedModuleGivesNoIcon) {
  HMODULE shell = LoadLibraryW(L"shell32.dll");
  ASSERT_NE(nullptr, shell);
  // A block of the heap holding a copy of the whole image: its headers and resources
  // read as the module's own, but no module is loaded there.
  const uint8_t* image = reinterpret_cast<const uint8_t*>(shell);
  const IMAGE_NT_HEADERS* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
  std::vector<uint8_t> copy(headers->OptionalHeader.SizeOfImage + 0x10000);
  uint8_t* copyBase = copy.data() + (0x10000 - reinterpret_cast<uintptr_t>(copy.data()) % 0x10000);
  std::copy(image, image + headers->OptionalHeader.SizeOfImage, copyBase);
  auto moduleResURI = [](uintptr_t handle) {
    return make<CURI>(String("winModRes://")
                          .append(CInt64::toString(static_cast<int64_t>(handle)))
                          .append("/*1"));
  };
  struct Case {
    const char* what;
    uintptr_t handle;
  };
  const Case cases[] = {
      {"zero", 0x0},
      {"the first page, never mapped", 0x10},
      {"inside the module, past its base", reinterpret_cast<uintptr_t>(shell) + 0x1000},
      {"a heap copy of the module's image", reinterpret_cast<uintptr_t>(copyBase)},
      {"above the user address space", 0xFFFF0000u},
      {"negative", uintptr_t(-4096)},
  };
  for (const Case& c : cases) {
    P<IURI> uri = moduleResURI(c.handle);
    EXPECT_FALSE(getIconFactory()->createIcon(uri.get(), 16, 16)) << c.what;
  }
  P<IURI> real = moduleResURI(reinterpret_cast<uintptr_t>(shell));
  EXPECT_TRUE(getIconFactory()->createIcon(real.get(), 16, 16)) << "the module's own base";
  FreeLibrary(shell);
}

TEST(IconFactoryTest, SystemImageListIndicesIgnoreTheSize) {
  P<IIcon> icon = create("winsysicon:3", 48, 48);
  if (icon) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), icon->getSize().width);
  }
  // The list fills as the shell is asked about files: an index it has just reported is
  // there for sure, and comes back at the small size whatever size is asked.
  wchar_t system[MAX_PATH] = L"";
  GetSystemDirectoryW(system, MAX_PATH);
  std::wstring module = std::wstring(system) + L"\\shell32.dll";
  SHFILEINFOW info = {};
  ASSERT_TRUE(
      SHGetFileInfoW(module.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  for (int side : {16, 32, 48}) {
    P<IURI> uri = makeWinSysIconURI(info.iIcon);
    P<IIcon> reported = getIconFactory()->createIcon(uri.get(), side, side);
    ASSERT_TRUE(reported) << "index " << info.iIcon;
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), reported->getSize().width) << side;
    EXPECT_EQ(GetSystemMetrics(SM_CYSMICON), reported->getSize().height) << side;
  }
  EXPECT_THROW(create("winsysicon:x"), CParseError);
}

TEST(IconFactoryTest, EmbeddedPixelsComeBackAsTheSameIcon) {
  const int side = 16;
  std::vector<DWORD> pixels = testPixels(side, side);
  P<IIconFactory> factory = getIconFactory();
  P<IURI> topDown = factory->getEmbeddedResourceIconURI(pixels.data(), side * 4, side);
  EXPECT_EQ(String("embeddedresourceicon"), topDown->getScheme());
  // A bottom-up bitmap given by its last row with a negative row length goes out top row
  // first, so the same picture gives the same text.
  std::vector<DWORD> bottomUp(pixels.size());
  for (int row = 0; row < side; ++row)
    std::copy(pixels.begin() + row * side, pixels.begin() + (row + 1) * side,
              bottomUp.begin() + (side - 1 - row) * side);
  P<IURI> flipped =
      factory->getEmbeddedResourceIconURI(bottomUp.data() + (side - 1) * side, -side * 4, side);
  EXPECT_EQ(topDown->toString(), flipped->toString());

  P<IIcon> icon = factory->createIcon(topDown.get(), 0, 0);
  ASSERT_TRUE(icon);
  EXPECT_EQ(side, icon->getSize().width);
  EXPECT_EQ(side, icon->getSize().height);
  EXPECT_EQ(pixels, icontest::iconPixels(handleOf(icon), side, side));
}

// The texts below were written by hand from the bytes (width, height, then the pixels,
// little-endian): standard Base64 with its "=" padding and nothing after it.
TEST(IconFactoryTest, EmbeddedIconURIsAreStandardBase64) {
  struct Case {
    const char* what;
    int width;
    std::vector<DWORD> pixels;
    const char* uri;
  };
  const Case cases[] = {
      {"no padding", 1, {0xFFFEFDFCu}, "embeddedresourceicon:AQAAAAEAAAD8/f7/"},
      {"two padding characters",
       2,
       {0x11223344u, 0x55667788u},
       "embeddedresourceicon:AgAAAAEAAABEMyIRiHdmVQ=="},
      {"one padding character",
       3,
       {0xFFFFFFFFu, 0xFBEFBEFBu, 0x00000000u},
       "embeddedresourceicon:AwAAAAEAAAD/////+77v+wAAAAA="},
  };
  P<IIconFactory> factory = getIconFactory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    P<IURI> uri = factory->getEmbeddedResourceIconURI(c.pixels.data(), c.width * 4, 1);
    EXPECT_EQ(c.uri, textOf(uri));
    P<IIcon> icon = create(c.uri);
    ASSERT_TRUE(icon);
    EXPECT_EQ(c.pixels, icontest::iconPixels(handleOf(icon), c.width, 1));
  }
}

// Icon URIs written before carry unpadded text ended by an escaped zero byte.
TEST(IconFactoryTest, EmbeddedIconURIsOfTheEarlierFormAreStillRead) {
  const std::vector<DWORD> pixels = {0x11223344u, 0x55667788u};
  for (const char* text : {"embeddedresourceicon:AgAAAAEAAABEMyIRiHdmVQ%00",
                           "embeddedresourceicon:AgAAAAEAAABEMyIRiHdmVQ"}) {
    SCOPED_TRACE(text);
    P<IIcon> icon = create(text);
    ASSERT_TRUE(icon);
    EXPECT_EQ(pixels, icontest::iconPixels(handleOf(icon), 2, 1));
  }
}

TEST(IconFactoryTest, MalformedEmbeddedDataGivesNoIcon) {
  P<IIconFactory> factory = getIconFactory();
  struct Case {
    const char* what;
    int32_t width;
    int32_t height;
    size_t pixelBytes;
  };
  const Case cases[] = {
      {"zero width", 0, 16, 0},
      {"negative height", 16, -16, 1024},
      {"wider than 256", 257, 1, 257 * 4},
      {"product beyond 32 bits", 0x40000000, 0x40000000, 64},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data(8 + c.pixelBytes, 0x7F);
    memcpy(data.data(), &c.width, 4);
    memcpy(data.data() + 4, &c.height, 4);
    P<IURI> uri = embeddedURI(data);
    EXPECT_FALSE(factory->createIcon(uri.get(), 16, 16)) << c.what;
  }
  // Pixels that end early leave the rest of the new bitmap as it was made.
  std::vector<uint8_t> shortData(8 + 100, 0x7F);
  int32_t side = 16;
  memcpy(shortData.data(), &side, 4);
  memcpy(shortData.data() + 4, &side, 4);
  P<IURI> shortURI = embeddedURI(shortData);
  EXPECT_TRUE(factory->createIcon(shortURI.get(), 16, 16));
  EXPECT_FALSE(create("embeddedresourceicon:"));
  EXPECT_FALSE(create("embeddedresourceicon:AAAA"));
  EXPECT_FALSE(create("embeddedresourceicon:!!!!not-base64"));
}

TEST(IconFactoryTest, MissingFilesGiveNoIconOrTheNamedError) {
  P<IURI> missing = make<CURI>(String("file:///C:/no/such/icon.ico"));
  EXPECT_FALSE(getIconFactory()->createIcon(missing.get(), 16, 16));
  try {
    getIconFactory()->loadIcon(missing.get(), 16, 16);
    FAIL() << "no error";
  } catch (const CError& e) {
    EXPECT_EQ(String("Error loading icon 'file:///C:/no/such/icon.ico'."), e.getDescription());
  }
  EXPECT_FALSE(create("iconfile:/C:/no/such/icon.ico#-1"));
  EXPECT_FALSE(create("iconfile:/C:/no/such/icon.ico#4"));
}

TEST(IconFactoryTest, IconFilesOnASharePassTheirServerOn) {
  // The URI of a file on a share carries the server as its host; the icon's file is
  // looked for there, so a share nobody answers gives no icon rather than a URI error.
  for (int index : {-1, 0}) {
    P<IURI> uri = makeIconFileURI(String("\\\\zeb-no-such-server\\share\\icon.ico"), index);
    ASSERT_EQ(String("zeb-no-such-server"), uri->getHost());
    EXPECT_FALSE(getIconFactory()->createIcon(uri.get(), 16, 16)) << index;
    try {
      getIconFactory()->loadIcon(uri.get(), 16, 16);
      ADD_FAILURE() << "no error for index " << index;
    } catch (const CError& e) {
      EXPECT_EQ(String("Error loading icon '").append(uri->toString()).append("'."),
                e.getDescription());
    }
  }
}

TEST(IconFactoryTest, OnlyALiveHandleURIHandsItsIconOver) {
  HICON handle = icontest::makeColourIcon(16, 16, 0xFF00FF00);
  P<IURI> uri = makeWin32IconHandleURI(handle);
  P<IIcon> first = getIconFactory()->createIcon(uri.get(), 16, 16);
  ASSERT_TRUE(first);
  EXPECT_EQ(handle, handleOf(first));
  EXPECT_TRUE(cast<IWin32Icon>(first)->getDestroyOnRelease());
  // The URI gave its handle up: a second use yields nothing, and releasing the URI
  // leaves the first icon's handle alive.
  EXPECT_FALSE(getIconFactory()->createIcon(uri.get(), 16, 16));
  uri = P<IURI>();
  EXPECT_TRUE(icontest::isLiveIcon(handle));
  // The same text without the carrying object names a handle nobody vouches for.
  P<IURI> text = make<CURI>(
      String("winHandle:/")
          .append(CInt64::toString(static_cast<int64_t>(reinterpret_cast<uintptr_t>(handle)))));
  EXPECT_FALSE(getIconFactory()->createIcon(text.get(), 16, 16));
  first = P<IIcon>();
  EXPECT_FALSE(icontest::isLiveIcon(handle));
  EXPECT_THROW(create("winHandle:/abc"), CParseError);
}

TEST(IconFactoryTest, RandomIconURIsNeverCrash) {
  const char* prefixes[] = {"winsysicon:", "winresicon:", "iconfile:", "embeddedresourceicon:",
                            "winModRes:",  "winHandle:/", "file:///",  "other:"};
  const char alphabet[] = "0123456789-,/*#%:ABCxyz+=.\\";
  std::mt19937 random(20261227);
  for (int i = 0; i < 1000; ++i) {
    std::string text = prefixes[random() % 8];
    int length = random() % 24;
    for (int j = 0; j < length; ++j) text += alphabet[random() % (sizeof alphabet - 1)];
    P<IURI> uri = make<CURI>(String::fromLatin1(text.c_str()));
    try {
      getIconFactory()->createIcon(uri.get(), 16, 16);
    } catch (const CParseError&) {
      // Number fields that are no numbers raise the parse error.
    } catch (const CURIFormatError&) {
      // So do file paths that name no drive or share; nothing else may escape.
    }
  }
}

TEST(IconFactoryTest, IconFileIndicesPickAnIconOfTheFile) {
  wchar_t system[MAX_PATH] = L"";
  GetSystemDirectoryW(system, MAX_PATH);
  P<IURI> uri = makeIconFileURI(String(system).append("\\shell32.dll"), 0);
  P<IIcon> icon = getIconFactory()->createIcon(uri.get(), 16, 16);
  ASSERT_TRUE(icon);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), icon->getSize().width);
  // Without an index the file itself must be an icon file, which a module is not.
  P<IURI> whole = makeIconFileURI(String(system).append("\\shell32.dll"), -1);
  EXPECT_FALSE(getIconFactory()->createIcon(whole.get(), 16, 16));
}

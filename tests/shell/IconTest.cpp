/*
 * Checks how vemo's icon wrappers own an HICON and how icons are written as URIs. Real icons come
 * from the icontest helpers and go into a CIcon or a handle URI. Once the wrapper's scope has
 * ended, isLiveIcon tells whether the handle died with its owner or outlived it. The remaining
 * checks compare the scheme, path and fragment text of the URIs.
 */
#include <gtest/gtest.h>

#include "IconTestSupport.h"
#include "vemo/Cast.h"
#include "vemo/win32/CIcon.h"
#include "vemo/win32/CWin32IconHandleURI.h"

using namespace vemo;
using namespace vemo::win32;

TEST(IconTest, ReportsTheSizeOfColourAndMonochromeIcons) {
  HICON colour = icontest::makeColourIcon(32, 32, 0xFF112233);
  HICON mono = icontest::makeMonochromeIcon(32, 32);
  ASSERT_TRUE(colour && mono);
  P<IIcon> colourIcon = make<CIcon>(colour);
  P<IIcon> monoIcon = make<CIcon>(mono);
  EXPECT_EQ(32, colourIcon->getSize().width);
  EXPECT_EQ(32, colourIcon->getSize().height);
  // The mask of a monochrome icon is twice as high as the icon.
  EXPECT_EQ(32, monoIcon->getSize().width);
  EXPECT_EQ(32, monoIcon->getSize().height);
  // A null handle reports a size of 0 by 0 instead of raising an error.
  P<IIcon> invalid = make<CIcon>(static_cast<HICON>(nullptr), false);
  EXPECT_EQ(0, invalid->getSize().width);
  EXPECT_EQ(0, invalid->getSize().height);
}

TEST(IconTest, DestroysItsHandleOnlyWhileTheFlagIsSet) {
  HICON kept = icontest::makeColourIcon(16, 16, 0);
  HICON destroyed = icontest::makeColourIcon(16, 16, 0);
  HICON handedOver = icontest::makeColourIcon(16, 16, 0);
  {
    P<IIcon> a = make<CIcon>(kept, false);
    P<IIcon> b = make<CIcon>(destroyed);
    P<IIcon> c = make<CIcon>(handedOver);
    IWin32Icon* win32 = cast<IWin32Icon>(c);
    ASSERT_NE(nullptr, win32);
    EXPECT_TRUE(win32->getDestroyOnRelease());
    // Ownership was taken by default. Clearing the flag before the scope ends leaves the icon to
    // this test, which destroys it below.
    win32->setDestroyOnRelease(false);
    EXPECT_FALSE(win32->getDestroyOnRelease());
    EXPECT_EQ(handedOver, win32->getHandle());
  }
  EXPECT_TRUE(icontest::isLiveIcon(kept));
  EXPECT_FALSE(icontest::isLiveIcon(destroyed));
  EXPECT_TRUE(icontest::isLiveIcon(handedOver));
  DestroyIcon(kept);
  DestroyIcon(handedOver);
}

TEST(IconTest, HandleURIsNameTheHandleAsAnUnsignedNumber) {
  HICON fake = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x1A2B));
  P<CWin32IconHandleURI> uri = make<CWin32IconHandleURI>(fake);
  // The number belongs to no real icon, so it is taken out before the URI goes out of scope. The
  // path still names it afterwards: 0x1A2B is 6699.
  EXPECT_EQ(fake, uri->releaseHandle());
  EXPECT_EQ(nullptr, uri->releaseHandle());
  EXPECT_EQ(String("winHandle"), uri->getScheme());
  EXPECT_EQ(String("/6699"), uri->getPath());
  EXPECT_FALSE(uri->hasAuthority());
  EXPECT_EQ(String("winHandle:/6699"), uri->toString());

  HICON high = reinterpret_cast<HICON>(static_cast<uintptr_t>(0xFFFFFFF0u));
  // Read as a signed 32-bit number, this handle would come out as -16.
  P<CWin32IconHandleURI> highUri = make<CWin32IconHandleURI>(high);
  highUri->releaseHandle();
  EXPECT_EQ(String("/4294967280"), highUri->getPath());
}

TEST(IconTest, ACloneCarriesTheTextButNotTheHandle) {
  HICON handle = icontest::makeColourIcon(16, 16, 0);
  P<IURI> clone;
  {
    // The icon dies with this URI at the end of the scope, while the clone lives on as text.
    P<IURI> uri = makeWin32IconHandleURI(handle);
    clone = uri->clone();
    EXPECT_EQ(nullptr, cast<CWin32IconHandleURI>(clone));
  }
  EXPECT_FALSE(icontest::isLiveIcon(handle));
  EXPECT_EQ(String("winHandle"), clone->getScheme());
  EXPECT_FALSE(clone->getPath().isEmpty());
}

TEST(IconTest, MakesSystemImageAndIconFileURIs) {
  P<IURI> sys = makeWinSysIconURI(7);
  EXPECT_EQ(String("winsysicon"), sys->getScheme());
  EXPECT_EQ(String("7"), sys->getSchemeSpecificPart());
  EXPECT_EQ(String("winsysicon:-2"), makeWinSysIconURI(-2)->toString());

  // The backslashes turn into slashes behind a leading one, and the icon index becomes the
  // fragment.
  P<IURI> file = makeIconFileURI(String("C:\\icons\\app.ico"), -3);
  EXPECT_EQ(String("iconfile"), file->getScheme());
  EXPECT_EQ(String("/C:/icons/app.ico"), file->getPath());
  EXPECT_EQ(String("-3"), file->getFragment());
  EXPECT_FALSE(file->hasQuery());
}

/*
 * Exercises CMessageWindow on real windows: how it is made and owned, the order its listeners hear
 * messages in, delivery from another thread, and destruction. A recording listener appends one
 * string for each message it keeps to a vector owned by the test, which sends or posts messages
 * and then compares the vector. Sent messages are handled before SendMessageW returns, because the
 * window belongs to the calling thread, while posted ones wait until the test pumps. The last test
 * reports through globals, since the window it watches no longer exists when the result is read.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "Win32TestSupport.h"
#include "vemo/CError.h"
#include "vemo/win32/CMessageWindow.h"

using namespace vemo;
using vemo::win32::CMessageWindow;

namespace {

const UINT kTestMessage = WM_APP + 7;

// Records each message it hears together with the window's text at that moment, so a
// test can tell whether the default processing had already run.
class RecordingListener : public CObject, public CMessageWindow::IMessageListener {
 public:
  // The vector is borrowed and may be shared by several listeners, so its entries show the order
  // of calls between them.
  RecordingListener(std::vector<std::string>* order, const char* name, HWND window)
      : m_order(order), m_name(name), m_window(window) {}
  void onMessage(UINT message, WPARAM wParam, LPARAM) override {
    // GetWindowTextW below sends WM_GETTEXT to a window of this process, which enters the window
    // again during this call. Leaving early for other messages keeps them out of the record and
    // stops a recursion.
    if (message != kTestMessage && message != WM_SETTEXT) return;
    wchar_t text[64] = {};
    GetWindowTextW(m_window, text, 64);
    // An entry reads name, number, title state: kTestMessage with a wParam of 42 gives
    // "A:42:untitled". WM_SETTEXT is written as 0.
    m_order->push_back(m_name + ":" + std::to_string(message == WM_SETTEXT ? 0 : wParam) + ":" +
                       (text[0] ? "titled" : "untitled"));
    threadId = GetCurrentThreadId();
  }
  // Thread of the last recorded message; 0 until there is one.
  DWORD threadId = 0;

 private:
  std::vector<std::string>* m_order;
  std::string m_name;
  HWND m_window;
};

std::wstring classNameOf(HWND window) {
  // The zeroed buffer gives an empty name if the call fails, so a comparison fails cleanly.
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  return name;
}

}  // namespace

TEST(MessageWindow, IsAHiddenPopupOfTheSharedClassAndASecondOneIsMadeToo) {
  P<CMessageWindow> first = make<CMessageWindow>(nullptr);
  // The class name is already in use by now, which must not keep another window from being made.
  P<CMessageWindow> second = make<CMessageWindow>(nullptr);
  for (CMessageWindow* window : {first.get(), second.get()}) {
    HWND handle = window->getWindowHandle();
    ASSERT_TRUE(IsWindow(handle));
    EXPECT_EQ(L"vemo.win32.CMessageWindow.WindowClass", classNameOf(handle));
    EXPECT_FALSE(IsWindowVisible(handle));
    EXPECT_TRUE(GetWindowLongW(handle, GWL_STYLE) & WS_POPUP);
    EXPECT_EQ(GetCurrentThreadId(), GetWindowThreadProcessId(handle, nullptr));
  }
  EXPECT_NE(first->getWindowHandle(), second->getWindowHandle());
  EXPECT_TRUE(CMessageWindow::windowClassName().equals("vemo.win32.CMessageWindow.WindowClass"));
}

TEST(MessageWindow, ChildOfAnotherWindowHasItAsParent) {
  P<CMessageWindow> parent = make<CMessageWindow>(nullptr);
  P<CMessageWindow> child = make<CMessageWindow>(parent->getWindowHandle());
  // A popup's parent is its owner.
  EXPECT_EQ(parent->getWindowHandle(), GetWindow(child->getWindowHandle(), GW_OWNER));
}

TEST(MessageWindow, RefusedWindowRaisesTheCreateWindowError) {
  // Windows refuses to create a window whose parent handle names no window, which forces the
  // failure.
  HWND noSuchWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7fff1234));
  try {
    make<CMessageWindow>(noSuchWindow);
    FAIL() << "a window under a parent that does not exist was made";
  } catch (const CError& error) {
    EXPECT_TRUE(error.getDescription().equals("Error creating window."));
    EXPECT_TRUE(error.getName().equals("Error"));
  }
}

TEST(MessageWindow, ListenersHearLastAddedFirstAndDefaultProcessingRunsAfterThem) {
  P<CMessageWindow> window = make<CMessageWindow>(nullptr);
  std::vector<std::string> order;
  P<RecordingListener> a = make<RecordingListener>(&order, "A", window->getWindowHandle());
  P<RecordingListener> b = make<RecordingListener>(&order, "B", window->getWindowHandle());
  window->addMessageListener(a);
  window->addMessageListener(b);

  // The default procedure stores the title: the listeners still see none.
  SendMessageW(window->getWindowHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
  // B was added last and is heard first.
  EXPECT_EQ((std::vector<std::string>{"B:0:untitled", "A:0:untitled"}), order);
  wchar_t title[8] = {};
  GetWindowTextW(window->getWindowHandle(), title, 8);
  EXPECT_STREQ(L"x", title);

  // Locals are destroyed in reverse order, so the vector goes before the window. The listeners are
  // taken off while both still exist.
  window->removeMessageListener(a);
  window->removeMessageListener(b);
}

TEST(MessageWindow, RemovedListenerHearsNothingAndUnknownOneIsNotRemoved) {
  P<CMessageWindow> window = make<CMessageWindow>(nullptr);
  std::vector<std::string> order;
  P<RecordingListener> a = make<RecordingListener>(&order, "A", window->getWindowHandle());
  P<RecordingListener> stranger = make<RecordingListener>(&order, "S", window->getWindowHandle());
  window->addMessageListener(a);
  // Refusing the stranger must leave the registered listener in place: message 1 still reaches A.
  EXPECT_FALSE(window->removeMessageListener(stranger));
  SendMessageW(window->getWindowHandle(), kTestMessage, 1, 0);
  EXPECT_TRUE(window->removeMessageListener(a));
  EXPECT_FALSE(window->removeMessageListener(a));
  SendMessageW(window->getWindowHandle(), kTestMessage, 2, 0);
  EXPECT_EQ((std::vector<std::string>{"A:1:untitled"}), order);
}

TEST(MessageWindow, MessagePostedFromAnotherThreadIsHandledOnTheWindowsThread) {
  P<CMessageWindow> window = make<CMessageWindow>(nullptr);
  std::vector<std::string> order;
  P<RecordingListener> a = make<RecordingListener>(&order, "A", window->getWindowHandle());
  window->addMessageListener(a);
  BOOL posted = FALSE;
  // Posting only queues the message. The join makes the write to posted visible here before it is
  // read.
  std::thread poster([&] { posted = window->postMessage(kTestMessage, 42, 0); });
  poster.join();
  EXPECT_TRUE(posted);
  EXPECT_TRUE(order.empty()) << "nothing is handled before the thread pumps";
  EXPECT_TRUE(testsupport::pumpMessagesUntil([&] { return !order.empty(); }, 5000));
  EXPECT_EQ((std::vector<std::string>{"A:42:untitled"}), order);
  EXPECT_EQ(GetCurrentThreadId(), a->threadId);
  window->removeMessageListener(a);
}

TEST(MessageWindow, DestroyedWindowIsGoneAndItsListenersHearNoMore) {
  std::vector<std::string> order;
  P<CMessageWindow> window = make<CMessageWindow>(nullptr);
  HWND handle = window->getWindowHandle();
  P<RecordingListener> a = make<RecordingListener>(&order, "A", handle);
  window->addMessageListener(a);
  window->postMessage(kTestMessage, 5, 0);  // still queued when the window goes
  // This is the only reference the test holds, so the window has to be gone when the assignment
  // returns, not at some later pump.
  window = nullptr;
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(PostMessageW(handle, kTestMessage, 6, 0));
  SendMessageW(handle, kTestMessage, 7, 0);
  // Message 5 would be dispatched here had it outlived its window; 6 and 7 went to a handle that
  // was already dead.
  testsupport::pumpMessagesFor(50);
  EXPECT_TRUE(order.empty());
}

namespace {

// Notes in globals, never in the object, whether it was destroyed before its own
// message handling had finished.
bool gDropWindowDestroyed = false;
// Copy of the flag above, taken as the base class's handling returns; false means the object still
// existed then.
bool gDropWindowDestroyedWhileHandling = false;

// Listeners run inside the base class's handleMessage. If the window died during that call, its
// destructor would set the flag before the copy is taken.
class DropWindow : public CMessageWindow {
 public:
  ~DropWindow() override { gDropWindowDestroyed = true; }
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = CMessageWindow::handleMessage(message, wParam, lParam);
    if (message == kTestMessage) gDropWindowDestroyedWhileHandling = gDropWindowDestroyed;
    return result;
  }
};

}  // namespace

TEST(MessageWindow, ListenerThatDropsTheLastReferenceDuringAMessageLeavesTheWindowWhole) {
  struct Dropper : CObject, CMessageWindow::IMessageListener {
    P<CMessageWindow> window;
    int calls = 0;
    void onMessage(UINT message, WPARAM, LPARAM) override {
      if (message != kTestMessage) return;
      ++calls;
      // Taken off while its own call is still running, and before the reference goes: afterwards
      // there is no window left to ask.
      window->removeMessageListener(this);
      window = nullptr;  // the last reference
    }
  };
  P<Dropper> dropper = make<Dropper>();
  dropper->window = make<DropWindow>();
  // Kept as a plain handle, because dropper->window is null once the message has been handled.
  HWND handle = dropper->window->getWindowHandle();
  dropper->window->addMessageListener(dropper);
  SendMessageW(handle, kTestMessage, 0, 0);
  EXPECT_EQ(1, dropper->calls);
  EXPECT_FALSE(gDropWindowDestroyedWhileHandling);
  EXPECT_TRUE(gDropWindowDestroyed) << "the window goes once its message is handled";
  EXPECT_FALSE(IsWindow(handle));
}

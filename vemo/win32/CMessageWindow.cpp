#include "vemo/win32/CMessageWindow.h"

#include <cstdio>

#include "vemo/CError.h"
#include "vemo/DebugOutput.h"
#include "vemo/IStringLocalizer.h"

namespace vemo {
namespace win32 {

const char CMessageWindow::kCreateWindowErrorKey[] = "vemo.gui.win32.CreateWindowError";
const char CMessageWindow::kCreateWindowErrorText[] = "Error creating window.";
const char CMessageWindow::kLogCategory[] = "vemo.win32.CMessageWindow";
const char CMessageWindow::kMessageFailureText[] =
    "window message %MESSAGE%: %TYPE% failed: %ERROR%";

namespace {
const wchar_t kWindowClassName[] = L"vemo.win32.CMessageWindow.WindowClass";
// The system colour index of the class background, cast to a brush as Windows allows.
const INT_PTR kBackgroundColourIndex = 5;
}  // namespace

const String& CMessageWindow::windowClassName() {
  static String name(kWindowClassName);
  return name;
}

void CMessageWindow::registerWindowClass() {
  WNDCLASSW windowClass = {};
  windowClass.style = 0;
  // The class leads to the default procedure only; each window is handed to this
  // module's procedure once it is made. So a class that outlives the module, kept by a
  // window of a thread that has not pumped its close yet, leads no later window into
  // code that is gone.
  windowClass.lpfnWndProc = &DefWindowProcW;
  windowClass.hInstance = nullptr;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(kBackgroundColourIndex);
  windowClass.lpszClassName = kWindowClassName;
  RegisterClassW(&windowClass);
}

void CMessageWindow::unregisterWindowClass() { UnregisterClassW(kWindowClassName, nullptr); }

CMessageWindow::CMessageWindow(HWND parent) {
  registerWindowClass();
  HWND window = CreateWindowExW(WS_EX_LEFT, kWindowClassName, L"", WS_POPUP, 0, 0, 0, 0, parent,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    throw CError(localize(String(kCreateWindowErrorKey), String(kCreateWindowErrorText)));
  }
  m_window.reset(window);
  SetWindowLongPtrW(window, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(static_cast<CMessageWindow*>(this)));
  SetWindowLongPtrW(window, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&CMessageWindow::windowProcedure));
}

CMessageWindow::~CMessageWindow() {
  notifyDestruct();
  m_window.reset();
}

void CMessageWindow::notifyDestruct() {
  m_destructListeners.forEachFromLast([this](IObjectDestructListener* listener) {
    listener->onObjectDestruct(static_cast<IBase*>(this));
  });
}

LRESULT CALLBACK CMessageWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  CMessageWindow* object =
      reinterpret_cast<CMessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!object) return CallWindowProcW(DefWindowProcW, window, message, wParam, lParam);
  // A listener may drop the last reference to the window; it stays whole until the
  // message is handled.
  P<CMessageWindow> keepAlive(object);
  // The message comes through DispatchMessageW or SendMessageW: an exception that left
  // here would unwind through the system's frames and end the process. What the
  // window's listeners (or the work they start) throw is logged, and the message gets
  // the default processing.
  try {
    return object->handleMessage(message, wParam, lParam);
  } catch (...) {
    reportMessageFailure(message, typeid(*object));
  }
  return CallWindowProcW(DefWindowProcW, window, message, wParam, lParam);
}

void CMessageWindow::reportMessageFailure(UINT message, const std::type_info& type) {
  char number[16];
  snprintf(number, sizeof number, "0x%04X", message);
  reportCurrentFailure(kLogCategory, kMessageFailureText, "%MESSAGE%", number, type);
}

LRESULT CMessageWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  callHandlers(message, wParam, lParam);
  callMessageListeners(message, wParam, lParam);
  return CallWindowProcW(DefWindowProcW, m_window.get(), message, wParam, lParam);
}

void CMessageWindow::callHandlers(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_handlers.empty()) return;
  MutexLock lock(m_handlersLock);
  for (const MessageHandler& handler : m_handlers) handler(message, wParam, lParam);
}

void CMessageWindow::callMessageListeners(UINT message, WPARAM wParam, LPARAM lParam) {
  // Last added first; a listener that adds or removes entries never makes another one
  // miss its call or get it twice.
  m_messageListeners.forEachFromLast([=](IMessageListener* listener) {
    callReportingFailure(message, *listener, [=] { listener->onMessage(message, wParam, lParam); });
  });
}

void CMessageWindow::addMessageListener(IMessageListener* listener) {
  m_messageListeners.add(listener);
}

bool CMessageWindow::removeMessageListener(IMessageListener* listener) {
  return m_messageListeners.remove(listener);
}

BOOL CMessageWindow::postMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(m_window.get(), message, wParam, lParam);
}

}  // namespace win32
}  // namespace vemo

#pragma once
#include <windows.h>

#include <functional>
#include <typeinfo>
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IObjectDestructListener.h"
#include "vemo/Mutex.h"
#include "vemo/String.h"
#include "vemo/TFrailArray.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// A hidden top-level popup window that only receives messages, on the thread that
// created it and while that thread pumps messages, and hands them to its listeners.
// The module builds the class name at load, which also makes the singleton registry
// with the UTF-16 encoding first.
class CMessageWindow : public CObject {
 public:
  // Told of every message the window receives; the window always does the default
  // processing afterwards.
  class IMessageListener : public virtual IBase {
   public:
    virtual void onMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  };
  typedef std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> MessageHandler;

  // Registers the class and creates the window; CError when Windows refuses it.
  explicit CMessageWindow(HWND parent = nullptr);
  ~CMessageWindow() override;
  CMessageWindow(const CMessageWindow&) = delete;
  CMessageWindow& operator=(const CMessageWindow&) = delete;

  // Handlers first, then listeners from the last added to the first, then the
  // default window procedure, whose result is returned.
  virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Weak entries: a listener must be removed before it dies.
  void addMessageListener(IMessageListener* listener);
  bool removeMessageListener(IMessageListener* listener);

  // Any thread may post; the message is handled on the window's own thread.
  BOOL postMessage(UINT message, WPARAM wParam, LPARAM lParam);

  HWND getWindowHandle() const { return m_window.get(); }

  // Registering again is harmless: the result is not checked.
  static void registerWindowClass();
  // Gives the class back; fails while windows of it exist. The class itself leads to the
  // default procedure, so one left behind by an unloaded module is harmless.
  static void unregisterWindowClass();
  static const String& windowClassName();

  static const char kCreateWindowErrorKey[];
  static const char kCreateWindowErrorText[];
  // Where a message whose handling threw is logged, and the line's form.
  static const char kLogCategory[];
  static const char kMessageFailureText[];

 protected:
  // Makes one call of a listener for the message; what it throws is logged with the
  // message and the listener's class, so the walk goes on with the next listener.
  template <class Call>
  static void callReportingFailure(UINT message, const IBase& listener, Call call) {
    try {
      call();
    } catch (...) {
      reportMessageFailure(message, typeid(listener));
    }
  }
  static void reportMessageFailure(UINT message, const std::type_info& type);

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void callHandlers(UINT message, WPARAM wParam, LPARAM lParam);
  void callMessageListeners(UINT message, WPARAM wParam, LPARAM lParam);
  void notifyDestruct();

  // Callable handlers and destruct watchers belong to the window's contract for
  // owners that bind them; walks over empty lists cost nothing.
  std::vector<MessageHandler> m_handlers;
  Mutex m_handlersLock;
  WinWindow m_window;
  TFrailArray<IMessageListener> m_messageListeners;
  TFrailArray<IObjectDestructListener> m_destructListeners;
};

}  // namespace win32
}  // namespace vemo

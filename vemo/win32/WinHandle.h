#pragma once
#include <windows.h>

#include <utility>

namespace vemo {
namespace win32 {

// Owns one Windows handle and closes it with the close function of its kind, so that
// no path, exceptional or not, leaks it. Traits that carry state (a close function
// bound at run time) travel with the handle.
template <class Handle, class Traits>
class TWinHandle : private Traits {
 public:
  TWinHandle() : m_handle(Traits::invalid()) {}
  explicit TWinHandle(Handle handle) : m_handle(handle) {}
  TWinHandle(Handle handle, const Traits& traits) : Traits(traits), m_handle(handle) {}
  ~TWinHandle() { reset(); }
  TWinHandle(const TWinHandle&) = delete;
  TWinHandle& operator=(const TWinHandle&) = delete;
  TWinHandle(TWinHandle&& other) noexcept : Traits(other), m_handle(other.release()) {}
  TWinHandle& operator=(TWinHandle&& other) noexcept {
    if (this != &other) {
      Handle handle = other.release();
      reset();
      Traits::operator=(other);
      m_handle = handle;
    }
    return *this;
  }

  void reset(Handle handle = Traits::invalid()) {
    if (isValid()) Traits::close(m_handle);
    m_handle = handle;
  }
  Handle release() {
    Handle handle = m_handle;
    m_handle = Traits::invalid();
    return handle;
  }
  Handle get() const { return m_handle; }
  bool isValid() const { return Traits::isValid(m_handle); }
  explicit operator bool() const { return isValid(); }

 private:
  Handle m_handle;
};

// Kernel objects: events, mutexes, threads, files. Both null and INVALID_HANDLE_VALUE
// mean "no handle", since the creating functions differ in which one they return.
struct KernelHandleTraits {
  static HANDLE invalid() { return nullptr; }
  static bool isValid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }
  static void close(HANDLE handle) { CloseHandle(handle); }
};
typedef TWinHandle<HANDLE, KernelHandleTraits> WinHandle;

struct FindHandleTraits {
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static bool isValid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }
  static void close(HANDLE handle) { FindClose(handle); }
};
typedef TWinHandle<HANDLE, FindHandleTraits> WinFindHandle;

struct RegKeyTraits {
  static HKEY invalid() { return nullptr; }
  static bool isValid(HKEY key) { return key != nullptr; }
  static void close(HKEY key) { RegCloseKey(key); }
};
typedef TWinHandle<HKEY, RegKeyTraits> WinRegKey;

struct ModuleTraits {
  static HMODULE invalid() { return nullptr; }
  static bool isValid(HMODULE module) { return module != nullptr; }
  static void close(HMODULE module) { FreeLibrary(module); }
};
typedef TWinHandle<HMODULE, ModuleTraits> WinModule;

// Windows of our own classes: the object address kept in the user data is cleared
// first, so no message sent while the window is destroyed reaches its object. Only the
// window's own thread can destroy it: from any other thread the window is handed to the
// default procedure and asked to close, which destroys it on its thread at the next
// message there (or with that thread's end), so no window of the class outlives the
// module that registered it while its thread still runs.
struct WindowTraits {
  static HWND invalid() { return nullptr; }
  static bool isValid(HWND window) { return window != nullptr; }
  static void close(HWND window) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
      DestroyWindow(window);
      return;
    }
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
};
typedef TWinHandle<HWND, WindowTraits> WinWindow;

struct ServiceHandleTraits {
  static SC_HANDLE invalid() { return nullptr; }
  static bool isValid(SC_HANDLE handle) { return handle != nullptr; }
  static void close(SC_HANDLE handle) { CloseServiceHandle(handle); }
};
typedef TWinHandle<SC_HANDLE, ServiceHandleTraits> WinServiceHandle;

// Handles of functions bound at run time (volume searches, device information sets),
// closed by the function bound beside them.
struct BoundCloseTraits {
  typedef BOOL(WINAPI* CloseFunction)(HANDLE);
  CloseFunction closeFunction = nullptr;
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static bool isValid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }
  void close(HANDLE handle) const {
    if (closeFunction) closeFunction(handle);
  }
};
typedef TWinHandle<HANDLE, BoundCloseTraits> WinBoundHandle;

}  // namespace win32
}  // namespace vemo

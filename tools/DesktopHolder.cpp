// Holds the Wine prefix's desktop open for a test run: tools/test.sh starts it once, with
// its standard input on a pipe of its own. The desktop process (explorer.exe) ends about
// a second after its last other user has gone, and the next program that needs a window
// starts it again with that program's output handles, which keeps the test runner waiting
// on them. The holder ends when its input reaches its end, that is when the script that
// started it closes the pipe or is gone.
#include <windows.h>

int main() {
  // Any call of the window manager makes this process a user of the desktop (and starts
  // the desktop process if it is not running).
  if (!GetDesktopWindow()) return 1;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[64];
  DWORD got = 0;
  while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  return 0;
}

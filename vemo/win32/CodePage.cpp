#include "vemo/CodePage.h"

#include <windows.h>

namespace vemo {

int cpCharToWChar(int byte) {
  char in = static_cast<char>(byte & 0xFF);
  wchar_t out = 0;
  if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &in, 1, &out, 1) != 1) return 0;
  return static_cast<int>(static_cast<unsigned short>(out));
}

}  // namespace vemo

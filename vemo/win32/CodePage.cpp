#include "vemo/CodePage.h"

#include <windows.h>

namespace vemo {

int cpCharToWChar(int byte) {
  // Every code page Windows takes for its ANSI one keeps ASCII as it is, so only the upper
  // half needs the system, whose call costs more than the rest of a byte's decoding.
  if ((byte & 0xFF) < 0x80) return byte & 0xFF;
  char in = static_cast<char>(byte & 0xFF);
  wchar_t out = 0;
  if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &in, 1, &out, 1) != 1) return 0;
  return static_cast<int>(static_cast<unsigned short>(out));
}

}  // namespace vemo

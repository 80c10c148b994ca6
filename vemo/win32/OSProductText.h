#pragma once
#include <windows.h>

#include "vemo/String.h"

namespace vemo {
namespace win32 {

// What the operating-system text is built from: the version record's facts, the
// processor architecture of the native system, the product type GetProductInfo gave
// (asked for versions 6 and 10 only) and the server-R2 system metric (asked for 5.2).
struct OSProductFacts {
  DWORD platformId;
  DWORD major;
  DWORD minor;
  DWORD build;
  String servicePack;
  WORD suiteMask;
  BYTE productType;
  WORD architecture;
  DWORD productInfo;
  int serverR2;
};

// "Microsoft ", the product and edition, the service pack, " (build N)" and, above
// version 5, the bitness. CException "Unsupported OS" for a system outside the NT
// family of version 4 or less.
String buildOSProductText(const OSProductFacts& facts);

// The facts of the running system; CException when no version source answers.
OSProductFacts queryOSProductFacts();

}  // namespace win32
}  // namespace vemo

#pragma once
#include <cstddef>

#include "vemo/String.h"
#include "zeb2/common/IPluginHost.h"

namespace zeb2 {
namespace opus {

// Levels of the host's log the reader and the writer use.
const int kHostLogProgress = 2;
const int kHostLogException = 0;

// Writes one entry to the log the host hands out at this moment.
void writeHostLog(common::IPluginHost* host, int level, const vemo::String& text);

// A fixed English text for a library result code.
struct CodeText {
  int code;
  const char* text;
};

template <size_t N>
const char* textForCode(const CodeText (&table)[N], int code, const char* otherwise) {
  for (const CodeText& row : table) {
    if (row.code == code) return row.text;
  }
  return otherwise;
}

}  // namespace opus
}  // namespace zeb2

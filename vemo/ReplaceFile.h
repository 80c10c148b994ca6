#pragma once
#include <functional>

#include "vemo/IOutStream.h"
#include "vemo/IURI.h"

namespace vemo {

// Writes a whole file so that readers see either the old content or the new one: write
// fills a temporary file in the same folder, which then takes the file's place. When
// writing or replacing fails, the old file stays as it was, the temporary file is
// removed and the error is raised.
void replaceFileContents(const IURI* uri, const std::function<void(IOutStream* stream)>& write);

}  // namespace vemo

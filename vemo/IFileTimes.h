#pragma once
#include <cstdint>

#include "vemo/IBase.h"

namespace vemo {

// The three times of a file, each in signed 64-bit milliseconds since 1900-01-01
// 00:00:00 UTC (earlier times are negative).
class IFileTimes : public virtual IBase {
 public:
  virtual int64_t getCreationTime() = 0;
  virtual int64_t getLastAccessTime() = 0;
  virtual int64_t getLastWriteTime() = 0;
};

}  // namespace vemo

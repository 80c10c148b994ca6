#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IFileTimes.h"

namespace vemo {

// An immutable set of file times, given to the constructor in the order creation, last
// access, last write.
class CFileTimes : public CObject, public virtual IFileTimes {
 public:
  CFileTimes(int64_t creation, int64_t lastAccess, int64_t lastWrite);

  int64_t getCreationTime() override;
  int64_t getLastAccessTime() override;
  int64_t getLastWriteTime() override;

 protected:
  int64_t m_creation;
  int64_t m_lastAccess;
  int64_t m_lastWrite;
};

}  // namespace vemo

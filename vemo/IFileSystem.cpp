/*
 * Gives copyFile a throwing body, so implementing classes can omit it and stay instantiable.
 */
#include "vemo/IFileSystem.h"

#include "vemo/CMethodNotImplementedError.h"

namespace vemo {

void IFileSystem::copyFile(const IURI*, const IURI*, bool, ICopyProgressListener*) {
  throw CMethodNotImplementedError(String("IFileSystem::copyFile"), this);
}

}  // namespace vemo

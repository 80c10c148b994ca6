#pragma once
#include "vemo/IDataOutStream.h"
#include "vemo/IResetableOutStream.h"

namespace vemo {

// A typed data stream whose target can go back to a remembered position.
class IResetableDataOutStream : public virtual IResetableOutStream,
                                public virtual IDataOutStream {};

}  // namespace vemo

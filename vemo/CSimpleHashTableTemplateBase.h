#pragma once
#include "vemo/CObject.h"

namespace vemo {

// The part of every TSimpleHashTable that does not depend on its types.
class CSimpleHashTableTemplateBase : public CObject {};

}  // namespace vemo

/*
 * Binds the accessor to createIconFactory at compile time, as a template argument.
 */
#include "vemo/IIconFactory.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<IIconFactory>& getIconFactory() { return singletonOf<IIconFactory, &createIconFactory>(); }

}  // namespace vemo

#include "vemo/IIconFactory.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<IIconFactory>& getIconFactory() {
  static char tag = 0;
  P<CGlobalObjFactory> registry = getGlobalObjFactory();
  return *registry->getOrCreate<IIconFactory>(&tag, &createIconFactory);
}

}  // namespace vemo

#pragma once
#include "vemo/IBase.h"
#include "vemo/IIcon.h"
#include "vemo/IURI.h"
#include "vemo/P.h"

namespace vemo {

// Turns icon URIs into icons and names the built-in icons.
class IIconFactory : public virtual IBase {
 public:
  // The icon the URI names; raises CError "Error loading icon '%URI%'." when none results.
  virtual P<IIcon> loadIcon(const IURI* icon, int width, int height) = 0;
  // The icon the URI names, or null.
  virtual P<IIcon> createIcon(const IURI* icon, int width, int height) = 0;
  // The URI of built-in icon id; an unknown id names the generic document icon.
  virtual P<IURI> getDefaultIconURI(int id) = 0;
  // An "embeddedresourceicon" URI carrying 32-bit pixels: rowCount rows of |rowLength|
  // bytes, the next row rowLength bytes further on (negative: a bottom-up bitmap given
  // by its last row).
  virtual P<IURI> getEmbeddedResourceIconURI(const void* pixels, int rowLength, int rowCount) = 0;
};

// The process-wide icon factory, made on first use.
P<IIconFactory>& getIconFactory();
P<IIconFactory>* createIconFactory(P<IIconFactory>* out);

}  // namespace vemo

#pragma once
#include <vector>

#include "vemo/CObject.h"
#include "vemo/String.h"
#include "zeb2/common/IPluginExtensions.h"

namespace zeb2 {
namespace common {

// An ordered list of file-name extensions without duplicates (after adds alone).
class CPluginExtensions : public vemo::CObject, public IPluginExtensions {
 public:
  int getCount() const override;
  // Throws vemo::CInvalidArgError for an index outside 0 to getCount() - 1.
  void get(vemo::String& out, int index) const override;

  // Count, then each entry as a length-prefixed UTF-8 text.
  void serialize(vemo::IDataOutStream* out) override;
  // Appends what it reads as it stands: no lower-casing, no duplicate test.
  bool deserialize(vemo::IDataInStream* in) override;

  // Adds the lower-cased text unless an equal entry is present.
  bool add(vemo::String text);
  // Exact comparison, code point by code point.
  bool contains(const vemo::String& text) const;

 private:
  std::vector<vemo::String> m_extensions;
};

}  // namespace common
}  // namespace zeb2

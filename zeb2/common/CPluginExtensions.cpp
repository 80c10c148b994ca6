/*
 * Holds extensions in the order they arrive and moves them to and from a stream. Text that comes
 * in through add is stored in lower case, so callers of contains must pass lower-case text to find
 * it.
 */
#include "zeb2/common/CPluginExtensions.h"

#include "vemo/CInvalidArgError.h"
#include "vemo/IDataInStream.h"
#include "vemo/IDataOutStream.h"

namespace zeb2 {
namespace common {

int CPluginExtensions::getCount() const { return static_cast<int>(m_extensions.size()); }

void CPluginExtensions::get(vemo::String& out, int index) const {
  if (index < 0 || index >= getCount()) {
    throw vemo::CInvalidArgError(vemo::String("index"), vemo::String("CPluginExtensions::get"),
                                 this);
  }
  out = m_extensions[static_cast<size_t>(index)];
}

void CPluginExtensions::serialize(vemo::IDataOutStream* out) {
  out->writeInt32(getCount());
  for (const vemo::String& extension : m_extensions) out->writeString(extension);
}

// Entries already held stay in front: reading two into a list of one gives three.
bool CPluginExtensions::deserialize(vemo::IDataInStream* in) {
  int count = in->readInt32();
  for (int i = 0; i < count; ++i) {
    vemo::String entry;
    in->readString(entry);
    m_extensions.push_back(entry);
  }
  return true;
}

// Adding "OPUS" stores "opus" and returns true; adding "Opus" afterwards finds the equal entry and
// returns false.
bool CPluginExtensions::add(vemo::String text) {
  vemo::String lowered = vemo::String::toWChar(text.toLowerCase());
  if (contains(lowered)) return false;
  m_extensions.push_back(lowered);
  return true;
}

bool CPluginExtensions::contains(const vemo::String& text) const {
  for (const vemo::String& extension : m_extensions) {
    if (extension.equals(text)) return true;
  }
  return false;
}

}  // namespace common
}  // namespace zeb2

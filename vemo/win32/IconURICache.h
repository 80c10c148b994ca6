#pragma once
#include "vemo/IURI.h"
#include "vemo/P.h"

namespace vemo {
namespace win32 {

// The icon URIs of one object, normal and open, each asked of its lookup once and kept,
// the null answer included.
class IconURICache {
 public:
  template <class Lookup>
  P<IURI> get(bool open, Lookup lookup) {
    Entry& entry = m_entries[open ? 1 : 0];
    if (!entry.computed) {
      entry.uri = lookup(open);
      entry.computed = true;
    }
    return entry.uri;
  }

  // Forgets both answers, for an object that now stands for another item.
  void clear() {
    for (Entry& entry : m_entries) {
      entry.uri = P<IURI>();
      entry.computed = false;
    }
  }

 private:
  struct Entry {
    P<IURI> uri;
    bool computed = false;
  };
  Entry m_entries[2];
};

}  // namespace win32
}  // namespace vemo

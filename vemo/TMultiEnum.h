#pragma once
#include "vemo/CArray.h"
#include "vemo/CEndOfEnumError.h"
#include "vemo/CInvalidObjectStateError.h"
#include "vemo/CObject.h"
#include "vemo/IArray.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// One enumeration over the elements of several sub-enumerations (of type Sub), in
// the order they were added. Subs are added first: the first enumeration call locks
// the list for good. reset starts the walk again but does not reset the subs, so a sub
// read to its end stays exhausted.
template <class Interface, class Sub>
class TMultiEnum : public CObject, public Interface {
 public:
  bool hasNext() override {
    m_locked = true;
    advance();
    return m_current != nullptr;
  }
  // The sum of the subs' counts; -1 once any sub's count is unknown.
  int getCount() override {
    m_locked = true;
    return m_total;
  }
  void next(PC<IBase>& element) override { openCurrent()->next(element); }
  void reset() override {
    m_locked = true;
    m_index = 0;
    m_current = nullptr;
  }

  // Raises CInvalidObjectStateError once the enumeration was used; a null sub adds
  // nothing.
  void add(Sub* sub) {
    if (m_locked) {
      throw CInvalidObjectStateError(localize(String(m_lockedKey), String(m_lockedText)), this,
                                     nullptr);
    }
    if (!sub) return;
    m_subs->add(sub);
    const int n = sub->getCount();
    if (n == -1) {
      m_total = -1;
    } else if (m_total != -1) {
      m_total += n;
    }
  }

 protected:
  TMultiEnum(const char* lockedKey, const char* lockedText)
      : m_subs(make<CArray>()),
        m_index(0),
        m_total(0),
        m_locked(false),
        m_lockedKey(lockedKey),
        m_lockedText(lockedText) {}

  // The sub that delivers the next element; CEndOfEnumError when none has one left.
  Sub* openCurrent() {
    m_locked = true;
    advance();
    if (!m_current) throw CEndOfEnumError(this, nullptr);
    return m_current;
  }

 private:
  // Leaves current on a sub with an element left, or on nothing.
  void advance() {
    if (m_current) {
      if (m_current->hasNext()) return;
      m_current = nullptr;
      ++m_index;
    }
    while (!m_current && m_index < m_subs->getCount()) {
      m_current = dynamic_cast<Sub*>(m_subs->getAt(m_index));
      if (m_current && m_current->hasNext()) return;
      m_current = nullptr;
      ++m_index;
    }
  }

  P<IArray> m_subs;
  P<Sub> m_current;
  int m_index;
  int m_total;
  bool m_locked;
  const char* m_lockedKey;
  const char* m_lockedText;
};

}  // namespace vemo

#pragma once
#include "vemo/CObject.h"
#include "vemo/Cast.h"
#include "vemo/IInstanceWrapper.h"
#include "vemo/P.h"

namespace vemo {

// Wraps an object without holding a reference: the object must outlive the wrapper.
class CInstanceWrapperWeak : public CObject, public IInstanceWrapper {
 public:
  explicit CInstanceWrapperWeak(IBase* instance) : m_instance(instance) {}

  IBase* getInstance() const override { return m_instance; }
  // The object as T (through the interface query), with a reference; null without T.
  template <class T>
  P<T> get() const {
    return P<T>(cast<T>(m_instance));
  }

 private:
  IBase* m_instance;
};

}  // namespace vemo

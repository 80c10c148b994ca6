#pragma once
#include "vemo/IBase.h"
#include "vemo/P.h"

namespace vemo {

// An enumeration of const elements. Past the end, next raises CEndOfEnumError.
//
//   PC<IBase> element;
//   while (e->hasNext()) { e->next(element); ... }
class IConstEnum : public virtual IBase {
 public:
  virtual bool hasNext() = 0;
  // The number of elements of the whole enumeration (not of those left); -1 when it
  // is not known.
  virtual int getCount() = 0;
  // The next element (null elements come back null).
  virtual void next(PC<IBase>& element) = 0;
  virtual void reset() = 0;
};

}  // namespace vemo

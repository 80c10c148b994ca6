/*
 * Declares the abstract contract of a readable source: opening and closing, seeking in seconds,
 * end-of-data queries, and identification by URI and plug-in name. Objects and strings come back
 * through reference parameters.
 */
#pragma once
#include "vemo/IBase.h"
#include "vemo/P.h"

namespace vemo {
class IURI;
class String;
}  // namespace vemo

namespace zeb2 {
namespace common {

// Something the host reads from.
class ISource : public virtual vemo::IBase {
 public:
  virtual bool isOpen() = 0;
  virtual void open() = 0;
  virtual void close() = 0;
  virtual void seek(double seconds) = 0;
  virtual double getDuration() = 0;
  virtual int getPercent() = 0;
  virtual bool isEOF() = 0;
  virtual void setValue(double value) = 0;
  virtual double getValue() = 0;
  virtual void getURI(vemo::P<vemo::IURI>& out) = 0;
  virtual bool isValid() = 0;
  virtual void getPluginName(vemo::String& out) = 0;
};

}  // namespace common
}  // namespace zeb2

#pragma once
#include "vemo/IBase.h"
#include "vemo/String.h"

namespace vemo {

// A whole text, decoded once, handed out line by line. Lines end at line feeds, carriage
// returns are dropped from them, and a final line feed adds no empty line.
class ITextFileReader : public virtual IBase {
 public:
  virtual bool hasMoreLines() = 0;
  // Back to the first line.
  virtual void reset() = 0;
  // The next line without its line feed; raises CException when none is left.
  virtual String readLine() = 0;
  // The remaining lines joined by line feeds; an empty first line adds nothing.
  virtual String readToEnd() = 0;
  // The lines of the whole text, whatever the read position.
  virtual int getLineCount() = 0;
  // The whole decoded text, carriage returns included.
  virtual String getText() = 0;
};

}  // namespace vemo

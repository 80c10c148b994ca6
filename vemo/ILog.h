#pragma once
#include "vemo/IBase.h"
#include "vemo/String.h"

namespace vemo {

class CException;

// A log target. Levels run from 0 (most verbose) to 3 (errors); every entry carries a
// category and two 32-bit values that travel with it unchanged. The convenience
// operations forward to log with -1, -1 as the trailing values.
class ILog : public virtual IBase {
 public:
  static const int kLevelDebug = 0;
  static const int kLevelInfo = 1;
  static const int kLevelWarning = 2;
  static const int kLevelError = 3;

  virtual void notifyCategory(const String& category, int value) = 0;
  virtual void setLevel(int level) = 0;
  virtual int getLevel() = 0;
  virtual void log(int level, const String& category, const String& text, int first,
                   int second) = 0;
  virtual void logDebug(const String& category, const String& text) {
    log(kLevelDebug, category, text, -1, -1);
  }
  virtual void logInfo(const String& category, const String& text) {
    log(kLevelInfo, category, text, -1, -1);
  }
  virtual void logWarning(const String& category, const String& text) {
    log(kLevelWarning, category, text, -1, -1);
  }
  virtual void logError(const String& category, const String& text) {
    log(kLevelError, category, text, -1, -1);
  }
  // An error entry with the exception's description as its text.
  virtual void logException(const String& category, const CException& error);
};

}  // namespace vemo

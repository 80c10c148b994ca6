#pragma once
#include <exception>

#include "vemo/CObject.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// Base of every error the library throws: a reference-counted object and a
// std::exception at once, carrying a name (the kind of error) and a description for
// people. Errors are thrown by value and caught by reference; a handler that keeps one
// beyond its scope keeps clone().
class CException : public std::exception, public CObject {
 public:
  // Stored as given, null strings included.
  CException(const String& description, const String& name);
  CException(const CException& other);
  ~CException() override;

  // The description in the C runtime's code page. Converted text lives in a buffer of
  // the calling thread and stays valid until that thread's next conversion.
  const char* what() const noexcept override;
  virtual String getName() const;
  virtual String getDescription() const;
  // A plain CException with this error's name and description.
  virtual P<CException> clone() const;

  // Returned by what when the description cannot be converted.
  static const char kWhatFallback[];

 protected:
  // For subclasses that build their texts after their base.
  void setName(const String& name) { m_name = name; }
  void setDescription(const String& description) { m_description = description; }

 private:
  const char* narrowDescription() const;

  String m_name;
  String m_description;
};

// The exception being handled, for a report: "name: description" of a CException, the
// text of any other std::exception, "unknown exception" for anything else. Only inside
// a catch block.
String describeCurrentException();

}  // namespace vemo

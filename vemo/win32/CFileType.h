#pragma once
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include "vemo/CObject.h"
#include "vemo/IArray.h"
#include "vemo/win32/IWin32FileType.h"

namespace vemo {
namespace win32 {

// A file type built from the Windows associations.
class CFileType : public CObject, public IWin32FileType {
 public:
  // Empty: no description, no system icon index (-1).
  CFileType();
  // The shell's type name and system icon index of the record.
  explicit CFileType(const SHFILEINFOW& info);

  P<IURI> getIconURI() override;
  String getDescription() override;
  P<IEnum> getExtensions() override;
  String getApplicationName() override;
  P<IURI> getExecutableURI() override;
  bool isGroup() override;
  int getPerceivedType() override;

  // Keeps a copy of the URI.
  virtual void setIconURI(const IURI* uri);
  virtual void setDescription(const String& description);
  virtual void setPerceivedType(int perceivedType);
  // Appends the extension as it is given.
  virtual void addExtension(const String& extension);

  void setApplicationName(const String& name);
  // Keeps a copy of the URI.
  void setExecutableURI(const IURI* uri);
  void setGroup(bool group);
  void setSystemIconIndex(int index);
  int getSystemIconIndex() const;

 private:
  String m_description;
  String m_applicationName;
  P<IURI> m_executableURI;
  int m_perceivedType = 0;
  P<IArray> m_extensions;
  bool m_group = false;
  P<IURI> m_iconURI;
  int m_systemIconIndex;
};

}  // namespace win32
}  // namespace vemo

#pragma once
#include <functional>
#include <map>
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IFileTypesManager.h"

namespace vemo {
namespace win32 {

class CFileType;

// File types from the Windows associations: one type per extension key of
// HKEY_CLASSES_ROOT and one group per perceived type, kept for the rest of the process.
class CFileTypesManager : public CObject, public IFileTypesManager {
 public:
  // The perceived type of an extension; false when the system knows none.
  typedef std::function<bool(const String& extension, int* perceivedType)> PerceivedTypeLookup;

  struct Group {
    int perceivedType;
    const char* key;
    const char* englishName;
  };
  static const Group kGroups[6];

  // Asks the shell's light-weight library, when it offers the query.
  CFileTypesManager();
  // Asks the given lookup instead (an empty one: no perceived types).
  explicit CFileTypesManager(PerceivedTypeLookup lookup);

  bool enumerateFileTypes(IFileTypeEnumCallback* callback, intptr_t userValue) override;
  P<IFileType> getFileType(const String& extension) override;
  P<IFileType> getFileTypeForURI(const IURI* uri) override;

  // The lookup that binds the shell's query by name; empty when it is missing.
  static PerceivedTypeLookup systemPerceivedTypeLookup();

 private:
  bool load(IFileTypeEnumCallback* callback, intptr_t userValue);
  bool loadExtensionTypes(IFileTypeEnumCallback* callback, intptr_t userValue);
  P<CFileType> buildGroup(const Group& group);
  P<IFileType> queryFileType(const String& extension);

  PerceivedTypeLookup m_perceivedTypeLookup;
  bool m_loaded = false;
  std::vector<P<IFileType>> m_types;
  std::map<int, std::vector<size_t>> m_perceivedIndex;
  std::map<String, P<IFileType>> m_cache;
};

}  // namespace win32
}  // namespace vemo

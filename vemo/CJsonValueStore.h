#pragma once
#include <string>

#include "vemo/CObject.h"
#include "vemo/CVariantMap.h"
#include "vemo/IOutStream.h"
#include "vemo/IURI.h"
#include "vemo/IValueStore.h"
#include "vemo/P.h"

namespace vemo {

// A value store over a JSON file: the file is one JSON object, kept in memory as a
// map; child stores are nested objects and share the tree with their root. Values and
// child stores share one key space. The store checks its open mode operation by
// operation. A commit rewrites the whole file through a replacement file, so the old
// file stays as it was when the commit fails.
class CJsonValueStore : public CObject, public virtual IValueStore {
 public:
  static const char kNoReadAccess[];
  static const char kNoWriteAccess[];
  static const char kNotImplemented[];

  // A root store over a copy of the URI; reads the file when the mode allows reading.
  CJsonValueStore(const P<IURI>& uri, int mode);
  // A child store over a nested map, depth levels below the top of the file (the root
  // store's map is level 1).
  CJsonValueStore(const P<CVariantMap>& map, int mode, int depth = 2);

  void load(IInStream* stream) override;
  void store(IOutStream* stream) override;
  int getMode() override { return m_mode; }

  void storeString(const String& key, const String& value) override;
  void storeInt(const String& key, int32_t value) override;
  void storeInt64(const String& key, int64_t value) override;
  void storeBool(const String& key, bool value) override;
  // NaN and the infinities have no JSON text: CInvalidArgError.
  void storeDouble(const String& key, double value) override;
  void storeBinaryBlock(const String& key, IMemoryBlock* block) override;
  void storeBinary(const String& key, const void* data, int size) override;

  String loadString(const String& key, const String& defaultValue, bool* found = nullptr) override;
  // The numeric loads read text entries too, as the XML store reads the same text ("7",
  // "2.5"), and loadBool reads integers as true when not 0, as the registry does: values
  // copied in from those stores answer as they did there.
  // The stored integer when it fits 32 bits, else the default.
  int32_t loadInt(const String& key, int32_t defaultValue, bool* found = nullptr) override;
  int64_t loadInt64(const String& key, int64_t defaultValue, bool* found = nullptr) override;
  bool loadBool(const String& key, bool defaultValue, bool* found = nullptr) override;
  double loadDouble(const String& key, double defaultValue, bool* found = nullptr) override;
  P<IMemoryBlock> loadBinary(const String& key, IMemoryBlock* defaultValue,
                             bool* found = nullptr) override;

  P<IValueStore> openStore(const String& name, int mode) override;
  bool hasValue(const String& key) override;
  bool hasStore(const String& name) override;
  P<IConstEnum> getValueNames() override;
  P<IConstEnum> getStoreNames() override;
  void removeValue(const String& key) override;
  void removeStore(const String& name) override;
  void commit() override;
  void refresh() override;
  void assignTo(IValueStore* target) override;

  // The levels of child stores this store can still take below it.
  int childLevelsLeft() const;

  // Pretty files are written one entry per line; compact ones without white space.
  void setPretty(bool pretty) { m_pretty = pretty; }

 protected:
  // The stream a commit writes through, over the stream of the replacement file.
  virtual P<IOutStream> wrapReplacementStream(IOutStream* file);

 private:
  void requireRead() const;
  void requireWrite() const;
  // A new child store would nest deeper than the parser reads: CInvalidArgError.
  void requireRoomForChild(const String& name) const;
  // The target is this store's tree or lies inside it: CInvalidArgError.
  void requireTargetOutside(IValueStore* target) const;
  // The document as the new content: its map, or an empty map for anything else.
  void takeContent(const P<IVariant>& document);

  bool m_pretty = true;
  int m_mode;
  int m_depth;
  P<IURI> m_uri;
  P<CVariantMap> m_map;
  // Whether a commit of this store has looked for replacement files left behind.
  bool m_staleFilesRemoved = false;
  // The file's Windows path, made by the first commit: the URI does not change, and
  // making the path again costs each commit several microseconds. Empty until then.
  std::wstring m_windowsPath;
};

}  // namespace vemo

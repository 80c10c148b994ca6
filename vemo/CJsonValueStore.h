#pragma once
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
  // A child store over a nested map.
  CJsonValueStore(const P<CVariantMap>& map, int mode);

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

  String loadString(const String& key, const String& defaultValue, bool* found) override;
  // The stored integer when it fits 32 bits, else the default.
  int32_t loadInt(const String& key, int32_t defaultValue, bool* found) override;
  int64_t loadInt64(const String& key, int64_t defaultValue, bool* found) override;
  bool loadBool(const String& key, bool defaultValue, bool* found) override;
  double loadDouble(const String& key, double defaultValue, bool* found) override;
  P<IMemoryBlock> loadBinary(const String& key, IMemoryBlock* defaultValue, bool* found) override;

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

  // Pretty files are written one entry per line; compact ones without white space.
  void setPretty(bool pretty) { m_pretty = pretty; }

 protected:
  // The stream a commit writes the replacement file through.
  virtual P<IOutStream> openReplacementStream(IURI* replacement);

 private:
  void requireRead() const;
  void requireWrite() const;
  // The document as the new content: its map, or an empty map for anything else.
  void takeContent(const P<IVariant>& document);

  bool m_pretty = true;
  int m_mode;
  P<IURI> m_uri;
  P<CVariantMap> m_map;
};

}  // namespace vemo

#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "vemo/CObject.h"
#include "vemo/CURI.h"
#include "vemo/IInStream.h"
#include "vemo/IOutStream.h"
#include "vemo/IValueStore.h"

class TiXmlDocument;
class TiXmlElement;

namespace vemo {

// A value store over an XML file: a store is an element, its values the element's
// attributes and its child stores the child elements. Every change is written to the
// file at once. A child store finds its element again by name on every use, so it
// follows its root through a refresh and refuses use once its element is gone.
class CXmlValueStore : public CObject, public IValueStore {
 public:
  // A root store for a "file" URI; reads the file when it exists.
  CXmlValueStore(IURI* uri, int mode);
  // A child store over the first child element of the parent with the encoded name.
  CXmlValueStore(CXmlValueStore* parent, const std::string& encodedName, int mode);
  ~CXmlValueStore() override;

  // Keys and store names as XML names: a name that cannot start an XML name gets the
  // prefix "__L__", and every character XML names do not allow, as well as each "_"
  // that another "_" follows, becomes "__" + its decimal code + "__" (" " is "__32__").
  static String encodeName(const String& name);
  static String decodeName(const String& encoded);
  // The key a name of the file stands for: the decoded name when the name is in the
  // encoding above, else the name read in the older encoding, which put "__L__" in
  // front of a leading "-" or digit, wrote each space as "__32__" and left the rest.
  static String keyOfName(const String& name);

  // While a copy fills this store (or its root's tree), changes are not written one by
  // one; resumeWrites after the last deferWrites writes the file once, when changed.
  void deferWrites();
  void resumeWrites(bool write);

  void setModified(bool modified);
  // The document of the file at the URI; a document that is not well-formed raises
  // CParseError naming the file and the line.
  static std::unique_ptr<TiXmlDocument> parseFile(IURI* uri);
  static std::unique_ptr<TiXmlDocument> parse(P<IInStream> stream);
  // This store's element as text: a tab per level, "\n" after each line.
  String print();
  // Writes the UTF-8 bytes of print (after the byte-order mark when asked) unless the
  // stream is closed.
  void writeTo(P<IOutStream> stream, bool byteOrderMark);

  void load(IInStream* stream) override;
  void store(IOutStream* stream) override;
  int getMode() override { return m_mode; }

  void storeString(const String& key, const String& value) override;
  void storeInt(const String& key, int32_t value) override;
  void storeInt64(const String& key, int64_t value) override;
  void storeBool(const String& key, bool value) override;
  void storeDouble(const String& key, double value) override;
  void storeBinaryBlock(const String& key, IMemoryBlock* block) override;
  void storeBinary(const String& key, const void* data, int size) override;

  String loadString(const String& key, const String& defaultValue, bool* found = nullptr) override;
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
  // Copies every value and every child store, recursively; a target that keeps typed
  // values gets the value each text is the written form of (storeTextAsValue).
  void assignTo(IValueStore* target) override;

  // The levels of child stores this store can still take below it.
  int childLevelsLeft() const;

  static const char kRootElementName[];
  static const char kParseErrorKey[];
  static const char kParseErrorDefault[];
  static const char kTooDeepKey[];
  static const char kTooDeepDefault[];
  // Elements, and so stores, nest at most this deep, as JSON objects do; a deeper file
  // is refused before it is parsed, and no child store is made deeper.
  static const int kMaxDepth;

 private:
  // This store's element, or null when a child's element is gone.
  TiXmlElement* findElement() const;
  // This store's element; a child whose element is gone raises CInvalidObjectStateError.
  TiXmlElement* element() const;
  CXmlValueStore* root();
  const CXmlValueStore* root() const;
  // The parent's first child element of the name, or null. The root store keeps an index
  // of each parent's children by name, made on the first look-up in that parent, so that
  // a store of many child stores finds each of them at once.
  TiXmlElement* childNamed(TiXmlElement* parent, const std::string& encodedName) const;
  // Keeps the index in step with a child element appended to the parent.
  void childAppended(TiXmlElement* parent, TiXmlElement* child);
  // Drops the index, before elements go or when the document is replaced.
  void forgetChildren();
  void changed();
  // The printer's bytes of this store's element.
  std::string printedBytes();
  void requireRoomForChild(const String& name) const;
  void requireTargetOutside(IValueStore* target) const;

  std::unique_ptr<TiXmlDocument> m_document;  // root stores only
  P<CXmlValueStore> m_parent;                 // child stores only
  std::string m_encodedName;                  // child stores only, UTF-8
  CURI m_uri;                                 // root stores only
  bool m_modified;
  int m_mode;
  int m_depth;               // the root element is level 1
  int m_deferredWrites = 0;  // root stores only
  // Whether a commit has looked for replacement files left behind; root stores only.
  bool m_staleFilesRemoved = false;
  // The index of childNamed; root stores only.
  typedef std::unordered_map<std::string, TiXmlElement*> ChildIndex;
  mutable std::unordered_map<const TiXmlElement*, ChildIndex> m_children;
};

}  // namespace vemo

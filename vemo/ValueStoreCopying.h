#pragma once
#include "vemo/IValueStore.h"
#include "vemo/String.h"

namespace vemo {

class CXmlValueStore;

// The child-store half of IValueStore::assignTo: each child of the source, opened for
// reading, is assigned to the target's child of the same name, opened for reading and
// writing: created when missing, and open to the copy when it exists (a store that
// checks its mode refuses an existing child to a caller without read access).
void copyChildStores(IValueStore* source, IValueStore* target);

// Whether the target keeps its entries in key order whatever order they come in (a
// JSON store): a copy gives it its keys in that order, which it takes fastest.
bool keepsKeyOrder(IValueStore* target);

// Whether the target keeps binary values (a JSON store has none).
bool holdsBinaryValues(IValueStore* target);

// Stores a text of an XML source, which keeps every value as a text, under the key. A
// store that reads texts as values (XML, JSON) takes the text as it is; any other takes the
// value the text is the written form of ("true" and "false", a decimal integer as a 64-bit
// one, a double as written, the Base64 text of eight bytes as binary data, as a registry
// double copied into an XML file arrives), so its typed loads answer as the source's did,
// and any other text as a text.
void storeTextAsValue(IValueStore* target, const String& key, const String& text);

// Raises CInvalidArgError, before anything changes, for a child store that would nest
// deeper than the store's file can hold (levelsLeft of 0 or less).
void requireRoomForChildStore(int levelsLeft, const String& name, const char* method,
                              const IBase* store);

// The error of an assignTo whose target is the store itself or one of its child stores.
[[noreturn]] void throwTargetInsideSource(const char* method, const IBase* store);

// The error of a copy whose target cannot hold a value of the type: it names the key
// (with the child stores above it, "/" between) and the type.
[[noreturn]] void throwTypeNotHeld(const String& keyPath, const char* typeName);

// While a copy fills its target, a target that writes its file on every change writes
// it once, by finish. A copy that fails leaves its changes in the target's memory, to
// be written by the target's next change or commit.
// The outermost copy (not that of a child store within it) first makes sure the
// source's child stores nest no deeper than the target can hold them: otherwise it
// raises CInvalidArgError before anything is written.
class CopyFilling {
 public:
  CopyFilling(IValueStore* source, IValueStore* target);
  ~CopyFilling();
  CopyFilling(const CopyFilling&) = delete;
  CopyFilling& operator=(const CopyFilling&) = delete;

  void finish();

 private:
  CXmlValueStore* m_deferred;
  bool m_counted = false;
};

}  // namespace vemo

#include "vemo/ValueStoreCopying.h"

#include "vemo/CError.h"
#include "vemo/CJsonValueStore.h"
#include "vemo/CXmlValueStore.h"
#include "vemo/Cast.h"
#include "vemo/IString.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/NextAs.h"

namespace vemo {

namespace {

const char kTypeNotHeldKey[] = "vemo.ValueStoreCopying.typeNotHeld";
const char kTypeNotHeldDefault[] =
    "The target store cannot hold the %TYPE% value '%KEY%'; nothing was copied.";

}  // namespace

void copyChildStores(IValueStore* source, IValueStore* target) {
  P<IConstEnum> names = source->getStoreNames();
  while (names->hasNext()) {
    String name(nextAs<IString>(names.get()));
    P<IValueStore> from = source->openStore(name, IValueStore::kModeRead);
    P<IValueStore> to = target->openStore(name, IValueStore::kModeReadWrite);
    if (from && to) from->assignTo(to);
  }
}

bool holdsBinaryValues(IValueStore* target) { return !cast<CJsonValueStore>(target); }

void throwTypeNotHeld(const String& keyPath, const char* typeName) {
  String description = localize(String(kTypeNotHeldKey), String(kTypeNotHeldDefault));
  throw CError(
      description.replace(String("%TYPE%"), String(typeName)).replace(String("%KEY%"), keyPath));
}

CopyFilling::CopyFilling(IValueStore* target) : m_deferred(cast<CXmlValueStore>(target)) {
  if (m_deferred) m_deferred->deferWrites();
}

CopyFilling::~CopyFilling() {
  if (m_deferred) m_deferred->resumeWrites(false);
}

void CopyFilling::finish() {
  CXmlValueStore* deferred = m_deferred;
  m_deferred = nullptr;
  if (deferred) deferred->resumeWrites(true);
}

}  // namespace vemo

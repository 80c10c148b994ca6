/*
 * Checks the names and descriptions the error classes give, first with their built-in texts and
 * then with translations, and also cloning, catching through base classes and the object an object
 * error keeps. The two table tests build an error through the factory of each row and compare its
 * texts as UTF-8. Translations are put into the localizer that getStringLocalizer gives, which
 * outlives a test, so the test that sets them clears them again; the rows with built-in texts
 * depend on finding none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "vemo/CCastError.h"
#include "vemo/CEndOfEnumError.h"
#include "vemo/CError.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CInvalidObjectStateError.h"
#include "vemo/CInvalidVolumeIDError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CMoveLeftoverError.h"
#include "vemo/CNoSuchObjectError.h"
#include "vemo/CObjectError.h"
#include "vemo/COutOfmemoryException.h"
#include "vemo/CParseError.h"
#include "vemo/CReadOnlyError.h"
#include "vemo/CURIError.h"
#include "vemo/CURIFormatError.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/IStringLocalizer.h"

using namespace vemo;

namespace {
// A null text comes out as "<null>", so it cannot pass for the empty text that some rows expect.
std::string narrow(const String& text) {
  if (text.isNull()) return "<null>";
  // The temporary string of toUTF8Z lives until the return value is built, so the bytes are copied
  // before it goes. The copy runs to the terminating zero, hence the zero-ended form of the
  // conversion.
  return static_cast<const char*>(String::toUTF8Z(text).getData());
}

// The object the object errors are about; its text is "class vemo::CMemoryBlock object".
IBase* subject() {
  // The static pointer keeps one block alive for the rest of the run, so the raw pointer handed
  // out stays valid, and repeated calls give the same object, which the tests that compare
  // addresses need.
  static P<CMemoryBlock> block = make<CMemoryBlock>();
  return block.get();
}
}  // namespace

// The rows tell null from empty: CError() falls back to "Unspecified error", while
// CError(String("")) keeps its empty description. They also show texts built in layers:
// CEndOfEnumError puts its own sentence behind the invalid-state sentence, which in turn holds the
// description of the object in its brackets.
TEST(ErrorTexts, NamesAndDescriptionsWithoutTranslations) {
  struct Case {
    const char* what;
    // The factory returns CException by value, so the derived part of the error is cut off. A row
    // passes only if the constructor has already stored the finished name and description in the
    // base; a text worked out later by an override would be lost here.
    std::function<CException()> make;
    const char* name;
    const char* description;
  };
  const Case cases[] = {
      {"CError null texts", [] { return CError(); }, "Error", "Unspecified error"},
      {"CError empty description kept", [] { return CError(String("")); }, "Error", ""},
      {"CError given texts", [] { return CError(String("d"), String("N")); }, "N", "d"},
      {"CObjectError about nothing", [] { return CObjectError(); }, "Object error",
       "unknown object"},
      {"CObjectError about a class", [] { return CObjectError(nullptr, &typeid(CMemoryBlock)); },
       "Object error", "object class: class vemo::CMemoryBlock"},
      {"CObjectError placeholder",
       [] { return CObjectError(subject(), nullptr, String("bad %OBJECTDESC%!")); }, "Object error",
       "bad object: class vemo::CMemoryBlock object!"},
      {"CCastError", [] { return CCastError(subject(), typeid(IStringLocalizer)); }, "Cast error",
       "Error casting a 'class vemo::CMemoryBlock' object to 'class vemo::IStringLocalizer'."},
      {"CInvalidArgError unspecified", [] { return CInvalidArgError(); }, "Object error",
       "An invalid argument was passed to method 'unspecified method' of '': unspecified "
       "argument"},
      {"CInvalidArgError given",
       [] {
         // The arguments are the detail, the method and the object, but the sentence names the
         // method first, then the object, and ends with the detail: "...to method
         // 'CStringFormat::doChar' of 'object: ...': width < 0".
         return CInvalidArgError(String("width < 0"), String("CStringFormat::doChar"), subject());
       },
       "Object error",
       "An invalid argument was passed to method 'CStringFormat::doChar' of 'object: class "
       "vemo::CMemoryBlock object': width < 0"},
      {"CMethodNotImplementedError with method",
       [] { return CMethodNotImplementedError(String("CXmlValueStore::load")); }, "Object error",
       "Method not implemented (): CXmlValueStore::load."},
      {"CMethodNotImplementedError without method", [] { return CMethodNotImplementedError(); },
       "Object error", "Method not implemented (): unspecified method."},
      {"CInvalidObjectStateError null text", [] { return CInvalidObjectStateError(); },
       "Object error", "The object is in an invalid state (): ."},
      {"CEndOfEnumError about an object", [] { return CEndOfEnumError(subject()); }, "Object error",
       "The object is in an invalid state (object: class vemo::CMemoryBlock object): end of "
       "enumeration already reached."},
      {"CInvalidVolumeIDError", [] { return CInvalidVolumeIDError(String("osfs:x")); },
       "Invalid Volume ID Error", "Invalid volume id: osfs:x"},
      {"CParseError", [] { return CParseError(); }, "Parse error", "Unspecified error"},
      {"CNoSuchObjectError default", [] { return CNoSuchObjectError(); }, "Error",
       "No such object."},
      {"CNoSuchObjectError given", [] { return CNoSuchObjectError(String("gone")); }, "Error",
       "gone"},
      {"CReadOnlyError", [] { return CReadOnlyError(String("desktop")); }, "Error",
       "The object (desktop) is read-only and cannot be changed."},
      {"COutOfmemoryException", [] { return COutOfmemoryException(String(null), 5); },
       "OutOfMemory", "Unspecified error"},
      {"CURIError without URI", [] { return CURIError(String("at %URI% and %URI%")); }, "Error",
       "at <uri unknown> and <uri unknown>"},
      {"CURIError null description", [] { return CURIError(); }, "Error", "Unspecified error"},
      {"CFileError", [] { return CFileError(String("copy failed")); }, "FileError", "copy failed"},
      {"CFileNotFoundError general", [] { return CFileNotFoundError(); }, "FileNotFoundError",
       "The file was not found."},
      {"CFileNotFoundError given", [] { return CFileNotFoundError(String("no %URI%")); },
       "FileNotFoundError", "no <uri unknown>"},
      {"CMoveLeftoverError",
       [] { return CMoveLeftoverError(String("moved; %URI% is left"), nullptr); },
       "MoveLeftoverError", "moved; <uri unknown> is left"},
      {"CFileAccessDeniedError given",
       [] { return CFileAccessDeniedError(String("No write access")); }, "FileAccessDeniedError",
       "No write access"},
      {"CURITypeNotSupportedError without URI", [] { return CURITypeNotSupportedError(); }, "Error",
       "This type URI is not supported."},
      {"CURIFormatError without URI", [] { return CURIFormatError(); }, "Error",
       "The URI has an invalid format."},
  };
  for (const Case& c : cases) {
    CException error = c.make();
    // One side is a std::string, so this compares characters and not addresses.
    EXPECT_EQ(c.name, narrow(error.getName())) << c.what;
    EXPECT_EQ(c.description, narrow(error.getDescription())) << c.what;
  }
}

// A translation takes the place of the default sentence before placeholders are filled: "nur
// lesen: %DESC%" with "desktop" gives "nur lesen: desktop". An empty translation counts as found,
// so CNoSuchObjectError then has an empty description and not "No such object.".
TEST(ErrorTexts, TranslationsReplaceTheDefaultAndKeepPlaceholders) {
  struct Case {
    const char* what;
    const char* key;
    const char* translation;
    // A factory and not a finished error, because the error has to be constructed after the
    // translation of its row is set.
    std::function<CException()> make;
    const char* description;
  };
  const Case cases[] = {
      {"file not found, general", CFileNotFoundError::kGeneralKey, "Datei fehlt.",
       [] { return CFileNotFoundError(); }, "Datei fehlt."},
      {"end of enumeration", CEndOfEnumError::kKey, "fertig", [] { return CEndOfEnumError(); },
       "The object is in an invalid state (): fertig."},
      {"read-only keeps %DESC%", CReadOnlyError::kKey, "nur lesen: %DESC%",
       [] { return CReadOnlyError(String("desktop")); }, "nur lesen: desktop"},
      {"no such object", CNoSuchObjectError::kKey, "", [] { return CNoSuchObjectError(); }, ""},
  };
  IStringLocalizer* localizer = getStringLocalizer();
  for (const Case& c : cases) {
    // This has to come before make(), since the texts are composed during construction. Entries of
    // earlier rows stay until the clear below.
    localizer->setText(String(c.key), String(c.translation));
    EXPECT_EQ(c.description, narrow(c.make().getDescription())) << c.what;
  }
  // Without this the translations would reach later tests in the same process that expect the
  // default sentences. The next line shows that the default is back.
  localizer->clear();
  EXPECT_EQ("The file was not found.", narrow(CFileNotFoundError().getDescription()));
}

// The clone keeps the texts but not the class: a handler that looks for CFileNotFoundError, or
// asks for the URI through CURIError, does not recognise it.
TEST(ErrorTexts, CloneIsAPlainExceptionWithTheSameTexts) {
  CFileNotFoundError error;
  P<CException> copy = error.clone();
  // typeid of the dereferenced pointer gives the dynamic type, so this fails if clone ever returns
  // a derived object.
  EXPECT_EQ(typeid(CException), typeid(*copy));
  EXPECT_EQ(nullptr, dynamic_cast<CURIError*>(copy.get()));
  EXPECT_EQ(error.getName(), copy->getName());
  EXPECT_EQ(error.getDescription(), copy->getDescription());
}

// Handlers name a base and not the thrown class, so each block depends on the inheritance between
// the two. If a base were dropped, the exception would pass its handler and end the test as a
// failure.
TEST(ErrorTexts, ThrownErrorsAreCaughtThroughEveryBase) {
  int caught = 0;
  try {
    throw CFileNotFoundError();
  } catch (const CFileError&) {
    ++caught;
  }
  try {
    throw CEndOfEnumError();
  } catch (const CObjectError& error) {
    // An error made without an object gives a null pointer here, so handlers have to check before
    // using it.
    EXPECT_EQ(nullptr, error.getObject());
    ++caught;
  }
  try {
    // 1LL << 40 is 1099511627776, a size that does not fit 32 bits. The size does not show in
    // what(), which gives the description alone.
    throw COutOfmemoryException(String("no room"), 1LL << 40);
  } catch (const std::exception& error) {
    EXPECT_STREQ("no room", error.what());
    ++caught;
  }
  try {
    throw CParseError();
  } catch (const CObject&) {
    ++caught;
  }
  EXPECT_EQ(4, caught);
}

// Only the object is passed in; the type is taken from it, and it is the dynamic class
// CMemoryBlock although subject() returns an IBase pointer.
TEST(ErrorTexts, ObjectErrorKeepsObjectAndDynamicType) {
  CObjectError error(subject());
  EXPECT_EQ(subject(), error.getObject());
  // An assertion that ends the test, because the next line dereferences the pointer.
  ASSERT_NE(nullptr, error.getType());
  EXPECT_EQ(typeid(CMemoryBlock), *error.getType());
  CObjectError copy(error);
  EXPECT_EQ(subject(), copy.getObject());
}

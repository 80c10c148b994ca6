/*
 * Makes, shares and converts the counted text objects behind String. Each String holds one
 * reference to an object that is never null: constructors add a reference or take one over, and
 * the destructor releases it without a test. Missing text is represented by shared null objects,
 * one for each encoding, which come from the registry accessors. Conversions return their argument
 * when its encoding and termination already fit, and build a new object otherwise. Text operations
 * go to the held object, and their results are wrapped by adopting.
 */
#include "vemo/String.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <new>

#include "vemo/CCPString.h"
#include "vemo/CGlobalObjFactory.h"
#include "vemo/CLatin1String.h"
#include "vemo/CUTF16String.h"
#include "vemo/CUTF32String.h"
#include "vemo/CUTF8String.h"
#include "vemo/CWCharString.h"
#include "vemo/TNullString.h"

namespace vemo {

namespace {

// The global strings point at these arrays without copying them, so they must have static
// lifetime. The four zero bytes serve the UTF-8, code-page and UTF-16 objects alike, whose data is
// passed as bytes.
const unsigned char kEmptyBytes[4] = {0, 0, 0, 0};
const wchar_t kEmptyWide[1] = {0};
const unsigned int kEmptyUTF32[1] = {0};
const char kEmptyChars[1] = {0};

// The added reference belongs to the String that stores the result, whose destructor gives it
// back. s must not be null.
IString* withRef(IString* s) {
  s->addRef();
  return s;
}

// The registry's object behind an accessor, with a reference added for a String.
IString* shared(P<IString>& (*accessor)()) { return withRef(accessor().get()); }

const unsigned char* asBytes(const void* data) { return static_cast<const unsigned char*>(data); }

}  // namespace

// ---- Global strings ------------------------------------------------------------------

static P<IString>* createEmptyUTF8String(P<IString>* out) {
  *out = make<CUTF8String>(kEmptyBytes, -1, -1, CString::kBorrow);
  return out;
}
static P<IString>* createNullUTF8String(P<IString>* out) {
  *out = make<TNullString<unsigned char, CUTF8String>>(kEmptyBytes);
  return out;
}
static P<IString>* createNullCPString(P<IString>* out) {
  *out = make<TNullString<unsigned char, CCPString>>(kEmptyBytes);
  return out;
}
static P<IString>* createNullWCharString(P<IString>* out) {
  *out = make<TNullString<wchar_t, CWCharString>>(kEmptyWide);
  return out;
}
static P<IString>* createNullUTF32String(P<IString>* out) {
  *out = make<TNullString<unsigned int, CUTF32String>>(kEmptyUTF32);
  return out;
}
static P<IString>* createNullLatin1String(P<IString>* out) {
  *out = make<TNullString<char, CLatin1String>>(kEmptyChars);
  return out;
}
static P<IString>* createNullUTF16String(P<IString>* out) {
  *out = make<TNullString<unsigned char, CUTF16String>>(kEmptyBytes);
  return out;
}

// Each accessor gets a static cache pointer of its own, which starts as null and goes to
// cachedRegistryEntry together with the creator that fills the entry. The accessors return the
// registry's own pointer by reference, so a String must add a reference of its own, as shared
// does.
#define VEMO_GLOBAL_STRING(accessor, creator)             \
  P<IString>& accessor() {                                \
    static std::atomic<P<IString>*> cache{nullptr};       \
    return cachedRegistryEntry<IString>(cache, &creator); \
  }
VEMO_GLOBAL_STRING(getEmptyUTF8String, createEmptyUTF8String)
VEMO_GLOBAL_STRING(getNullUTF8String, createNullUTF8String)
VEMO_GLOBAL_STRING(getNullCPString, createNullCPString)
VEMO_GLOBAL_STRING(getNullWCharString, createNullWCharString)
VEMO_GLOBAL_STRING(getNullUTF32String, createNullUTF32String)
VEMO_GLOBAL_STRING(getNullLatin1String, createNullLatin1String)
VEMO_GLOBAL_STRING(getNullUTF16String, createNullUTF16String)
#undef VEMO_GLOBAL_STRING

// ---- Construction --------------------------------------------------------------------

String::String() : m_string(shared(&getEmptyUTF8String)) {}

String::String(NullType) : m_string(shared(&getNullUTF8String)) {}

String::String(IString* s) : m_string(s ? withRef(s) : shared(&getNullUTF8String)) {}

String::String(const P<IString>& s) : String(s.get()) {}

// detach hands over the reference s held, so none is added; a null s gets a counted reference to
// the shared null string instead.
String::String(P<IString>&& s) : m_string(s ? s.detach() : shared(&getNullUTF8String)) {}

String::String(const char* text)
    : m_string(text ? make<CCPString>(asBytes(text), -1, -1, CString::kBorrow).detach()
                    : shared(&getNullUTF8String)) {}

// Constness of the pointer chooses between borrowing and copying: a literal picks the constructor
// above and is borrowed, while a local char array picks this one and is copied, so the array may
// go away or change afterwards.
String::String(char* text)
    : m_string(text ? make<CCPString>(asBytes(text)).detach() : shared(&getNullCPString)) {}

String::String(const wchar_t* text)
    : m_string(text ? make<CWCharString>(text, -1, -1, CString::kBorrow).detach()
                    : shared(&getNullWCharString)) {}

String::String(wchar_t* text)
    : m_string(text ? make<CWCharString>(text).detach() : shared(&getNullWCharString)) {}

String::String(unsigned int* text)
    : m_string(text ? make<CUTF32String>(text).detach() : shared(&getNullUTF32String)) {}

String::String(const String& other) : m_string(withRef(other.m_string)) {}

// Shares instead of stealing, so the source still holds a valid object.
String::String(String&& other) noexcept : m_string(withRef(other.m_string)) {}

// No null test is needed as long as every constructor leaves an object in m_string.
String::~String() { m_string->release(); }

String& String::operator=(const String& other) {
  // The new reference is taken before the old one is released. In a self-assignment the release
  // could otherwise destroy the very object that is about to be stored.
  IString* incoming = withRef(other.m_string);
  IString* old = m_string;
  m_string = incoming;
  old->release();
  return *this;
}

String& String::operator=(String&& other) noexcept {
  // Swaps the two references, so no count changes and both strings stay valid. The old text of
  // this string lives on in other until that is assigned or destroyed.
  IString* mine = m_string;
  m_string = other.m_string;
  other.m_string = mine;
  return *this;
}

// A null result from a text operation becomes the null UTF-8 string here, through the constructor
// that takes over a P.
String String::adopting(P<IString>&& s) { return String(std::move(s)); }

// ---- Static constructors -------------------------------------------------------------

String String::fromCodePage(const char* text, int byteLength) {
  // shared has already added the reference, so Adopt keeps the constructor from adding a second
  // one that nothing would release. The other null cases below work the same way.
  if (!text) return String(shared(&getNullCPString), Adopt());
  return String(make<CCPString>(asBytes(text), byteLength));
}

String String::fromLatin1(const char* text, int length) {
  if (!text) return String(shared(&getNullLatin1String), Adopt());
  return String(make<CLatin1String>(text, length));
}

String String::fromWChar(const wchar_t* text, int length) {
  if (!text) return String(shared(&getNullWCharString), Adopt());
  // Only a negative length looks for the terminator; with a given length, zero units inside the
  // text are copied as well.
  if (length < 0) length = static_cast<int>(std::wcslen(text));
  return buildWChar(length, [&](wchar_t* units) { std::copy(text, text + length, units); });
}

String String::fromUTF16Bytes(const void* data, int byteLength) {
  if (!data) return String(shared(&getNullUTF16String), Adopt());
  return String(make<CUTF16String>(asBytes(data), byteLength));
}

namespace {
// A wide copy of s up to its first zero unit.
String wideCopyUpToZero(const String& s) {
  // The terminator must be ensured before the copy, which is told no length and searches for the
  // zero. The units a, b, 0, c therefore give a string of length 2.
  String terminated = String::toWCharZ(s);
  return String::fromWChar(static_cast<const wchar_t*>(terminated.getData()), -1);
}
}  // namespace

String String::fromUTF16(const void* data, int byteLength) {
  return wideCopyUpToZero(fromUTF16Bytes(data, byteLength));
}

String String::fromUTF8Bytes(const void* data, int byteLength) {
  if (!data) return String(shared(&getNullUTF8String), Adopt());
  return String(make<CUTF8String>(asBytes(data), byteLength));
}

String String::fromUTF8(const void* data, int byteLength) {
  // Null data gives an empty wide string here, while fromUTF8Bytes gives a null string for it.
  if (!data) return fromWChar(kEmptyWide, -1);
  return wideCopyUpToZero(fromUTF8Bytes(data, byteLength));
}

String String::fromUTF32(const unsigned int* text, int length) {
  if (!text) return String(shared(&getNullUTF32String), Adopt());
  return String(make<CUTF32String>(text, length));
}

String String::adoptCodePage(char* buffer) {
  return String(make<CCPString>(asBytes(buffer), -1, -1, CString::kAdopt));
}

String String::adoptWChar(wchar_t* buffer) {
  return String(make<CWCharString>(buffer, -1, -1, CString::kAdopt));
}

String String::adoptWChar(wchar_t* buffer, int length) {
  // The object takes its size in bytes, so the unit count is doubled: length 5 is passed as 10,
  // without the terminator.
  return String(make<CWCharString>(buffer, 2 * length, -1, CString::kAdopt));
}

String String::borrowWChar(const wchar_t* text, int count) {
  if (count < 0) count = 0;
  // Both the byte length and the unit count are given, because the borrowed text need not have a
  // terminator to search for. The text must outlive the string and its copies, which share the
  // same object.
  return String(make<CWCharString>(text, 2 * count, count, CString::kBorrow));
}

namespace {
// The way back from the units to the start of their block. It holds only for units that came from
// allocateWChar, not for a buffer made with array new.
void* blockOfUnits(wchar_t* units) {
  return CString::blockOfBytes(reinterpret_cast<unsigned char*>(units));
}
}  // namespace

wchar_t* String::allocateWChar(int length) {
  // The units and the terminator, counted in bytes, must not wrap round to a small size.
  if (length < 0 || static_cast<size_t>(length) >= SIZE_MAX / 2) throw std::bad_alloc();
  // Length 5 asks for 12 bytes. Where size_t has 32 bits, a length of 2147483647 would ask for
  // 2^32 bytes and wrap to 0, which is why the test above already refuses it.
  void* block = CString::allocateBlock(2 * (static_cast<size_t>(length) + 1));
  return reinterpret_cast<wchar_t*>(CString::blockBytes(block));
}

// For units that never became a string, as when fill raises in buildWChar. After finishWChar the
// block belongs to the string object and must not be freed here.
void String::freeWChar(wchar_t* units) { CString::freeBlock(blockOfUnits(units)); }

String String::finishWChar(wchar_t* units, int length) {
  static_assert(sizeof(CWCharString) == sizeof(CString), "a wide string fits a string block");
  // fill writes only the length units before this one, so the terminator has to be set here.
  units[length] = 0;
  // The object is constructed at the start of the block that already holds its units, so one
  // allocation serves both. Adopt takes over the new object's first reference.
  return String(new (blockOfUnits(units)) CWCharString(units, 2 * length, -1, CString::kInBlock),
                Adopt());
}

// ---- Conversions ---------------------------------------------------------------------

namespace {

// Whether a conversion may return text without a zero at its end.
enum class Termination { kAny, kRequired };

template <class Target>
String convertTo(const String& s, int idTag, Termination termination,
                 P<IString>& (*nullAccessor)()) {
  // The encoding is tested before null, so a string already in the target encoding is returned as
  // it is or terminated, even when it is null.
  if (s->isEncoding(idTag)) {
    if (termination == Termination::kAny || s->isZeroTerminated()) return s;
    return s.toZeroTerminated();
  }
  // A null string of another encoding becomes the target's null string, so the difference between
  // null and empty survives the conversion.
  if (s->isNull()) return String(nullAccessor());
  return String(make<Target>(s.get()));
}

}  // namespace

// The result may lack a terminator, for instance when s came from borrowWChar. Code that passes
// the data on as a zero-terminated text needs toWCharZ.
String String::toWChar(const String& s) {
  return convertTo<CWCharString>(s, kUTF16EncodingId, Termination::kAny, &getNullWCharString);
}
String String::toWCharZ(const String& s) {
  return convertTo<CWCharString>(s, kUTF16EncodingId, Termination::kRequired, &getNullWCharString);
}
String String::toCodePageZ(const String& s) {
  return convertTo<CCPString>(s, kCodePageEncodingId, Termination::kRequired, &getNullCPString);
}
String String::toLatin1Z(const String& s) {
  return convertTo<CLatin1String>(s, kLatin1EncodingId, Termination::kRequired,
                                  &getNullLatin1String);
}
String String::toUTF8(const String& s) {
  return convertTo<CUTF8String>(s, kUTF8EncodingId, Termination::kAny, &getNullUTF8String);
}
String String::toUTF8Z(const String& s) {
  return convertTo<CUTF8String>(s, kUTF8EncodingId, Termination::kRequired, &getNullUTF8String);
}

// ---- Member operations ---------------------------------------------------------------

String String::append(const wchar_t* text) const { return adopting(m_string->append(text)); }
String String::append(const char* text) const { return adopting(m_string->append(text)); }
String String::append(const String& text) const {
  return adopting(m_string->append(text.m_string));
}
String String::prepend(const wchar_t* text) const { return adopting(m_string->prepend(text)); }
String String::prepend(const char* text) const { return adopting(m_string->prepend(text)); }
String String::replace(const wchar_t* from, const wchar_t* to) const {
  return adopting(m_string->replace(from, to));
}
String String::replace(const char* from, const char* to) const {
  return adopting(m_string->replace(from, to));
}
String String::replace(const String& from, const String& to) const {
  return adopting(m_string->replace(from.m_string, to.m_string));
}
String String::substring(int fromIndex, int toIndex) const {
  return adopting(m_string->substring(fromIndex, toIndex));
}
String String::substringByPosition(StringPos from, StringPos to) const {
  return adopting(m_string->substring(from, to));
}
String String::trim(int codePoint) const { return adopting(m_string->trim(codePoint)); }
String String::toLowerCase() const { return adopting(m_string->toLowerCase()); }
String String::toUpperCase() const { return adopting(m_string->toUpperCase()); }
String String::toZeroTerminated() const { return adopting(m_string->toZeroTerminated()); }

// The argument is a String by value and holds its own reference, so s += s is well defined. append
// makes the result first; the move assignment then swaps it in, and the old object is released
// with the temporary.
String& String::operator+=(String text) { return *this = append(text); }
String& String::operator+=(const char* text) { return *this = append(text); }
String& String::operator+=(const wchar_t* text) { return *this = append(text); }

// The left operand is a bare pointer, so the sum is turned round: "a" + s becomes s.prepend("a").
String operator+(const char* text, const String& s) { return s.prepend(text); }
String operator+(const wchar_t* text, const String& s) { return s.prepend(text); }

}  // namespace vemo

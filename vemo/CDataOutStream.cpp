/*
 * Turns typed values into bytes and passes them to a wrapped output stream. Integers, floats and
 * flags all end in writeLittleEndian, which calls this stream's write once per value; strings and
 * objects are built from those smaller writes. Seeking and marker calls go through two optional
 * views of the target, looked up once in the constructor. The stream buffers nothing itself, so an
 * error part-way through a composite value leaves its earlier bytes in the target.
 */
#include "vemo/CDataOutStream.h"

#include <cstring>

#include "vemo/CInvalidArgError.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/Cast.h"

namespace vemo {

namespace {

bool isSeekableForm(const std::type_info& type) {
  return type == typeid(ISeekableOutStream) || type == typeid(ISeekableDataOutStream) ||
         type == typeid(ISeekableStream);
}

bool isResetableForm(const std::type_info& type) {
  return type == typeid(IResetableOutStream) || type == typeid(IResetableDataOutStream) ||
         type == typeid(IResetableStream);
}

IOutStream* requireTarget(IOutStream* target) {
  if (!target) throw CInvalidArgError("target", "CDataOutStream::CDataOutStream");
  return target;
}

}  // namespace

// m_target is declared first and therefore initialised first, so a null target throws before
// either cast runs. The two views stay null when the target lacks the form.
CDataOutStream::CDataOutStream(IOutStream* target)
    : m_target(requireTarget(target)),
      m_seekableTarget(cast<ISeekableOutStream>(target)),
      m_resetableTarget(cast<IResetableOutStream>(target)) {}

CDataOutStream::~CDataOutStream() {}

// The class inherits every seekable and resettable interface whatever its target can do, so the
// C++ type alone would promise too much. Forms without a matching view are refused here; all other
// types are left to the normal cast.
bool CDataOutStream::supportsInterface(const std::type_info& type, IBase**, CastCandidate**) const {
  if (!m_seekableTarget && isSeekableForm(type)) return false;
  if (!m_resetableTarget && isResetableForm(type)) return false;
  return true;
}

int64_t CDataOutStream::getPosition() { return m_target->getPosition(); }

int64_t CDataOutStream::getSize() { return m_target->getSize(); }

bool CDataOutStream::isClosed() { return m_target->isClosed(); }

void CDataOutStream::close() { m_target->close(); }

P<IURI> CDataOutStream::getURI() { return m_target->getURI(); }

void CDataOutStream::write(const void* data, int length) { m_target->write(data, length); }

int CDataOutStream::writeSome(const void* data, int length) {
  return m_target->writeSome(data, length);
}

void CDataOutStream::flush() { m_target->flush(); }

P<IStreamMarker> CDataOutStream::createMarker() { return resetableTargetOrThrow()->createMarker(); }

void CDataOutStream::reset(IStreamMarker* marker) { resetableTargetOrThrow()->reset(marker); }

void CDataOutStream::seek(int64_t position) { seekableTargetOrThrow()->seek(position); }

void CDataOutStream::seekFromEnd(int64_t offset) { seekableTargetOrThrow()->seekFromEnd(offset); }

void CDataOutStream::seekRelative(int64_t offset) { seekableTargetOrThrow()->seekRelative(offset); }

// Going through the unsigned type of the same width keeps the bit pattern: -1 is written as the
// single byte FF.
void CDataOutStream::writeInt8(int8_t value) { writeLittleEndian(static_cast<uint8_t>(value), 1); }

void CDataOutStream::writeInt16(int16_t value) {
  writeLittleEndian(static_cast<uint16_t>(value), 2);
}

void CDataOutStream::writeInt32(int32_t value) {
  writeLittleEndian(static_cast<uint32_t>(value), 4);
}

void CDataOutStream::writeInt64(int64_t value) {
  writeLittleEndian(static_cast<uint64_t>(value), 8);
}

// The unsigned forms reuse the signed ones because the bits are the same: 200 becomes -56 and
// still goes out as C8.
void CDataOutStream::writeUInt8(uint8_t value) { writeInt8(static_cast<int8_t>(value)); }

void CDataOutStream::writeUInt16(uint16_t value) { writeInt16(static_cast<int16_t>(value)); }

void CDataOutStream::writeUInt32(uint32_t value) { writeInt32(static_cast<int32_t>(value)); }

void CDataOutStream::writeUInt64(uint64_t value) { writeInt64(static_cast<int64_t>(value)); }

// Long means 32 bits in this format, whatever the width of the platform's long.
void CDataOutStream::writeLong(int32_t value) { writeInt32(value); }

void CDataOutStream::writeULong(uint32_t value) { writeUInt32(value); }

void CDataOutStream::writeString(const String& text) {
  String utf8 = String::toUTF8(text);
  const int byteCount = utf8.getByteLength();
  // The prefix counts UTF-8 bytes, not characters, and no terminator follows. A single "é" is
  // written as 02 00 00 00 C3 A9.
  writeULong(static_cast<uint32_t>(byteCount));
  write(utf8.getData(), byteCount);
}

void CDataOutStream::writeWString(const String& text) {
  String utf16 = String::toWChar(text);
  const int byteCount = utf16.getByteLength();
  // The prefix counts 16-bit units, so a character outside the basic plane counts as two. "ab" has
  // 4 bytes and gets the prefix 2.
  writeULong(static_cast<uint32_t>(byteCount / 2));
  // wchar_t units lie in the machine's order, which is little-endian on every target.
  write(utf16.getData(), byteCount);
}

void CDataOutStream::writeFloat(float value) {
  uint32_t bits;
  // Copies the bit pattern instead of converting the number: 1.0f is 3F800000 and goes out as 00
  // 00 80 3F.
  std::memcpy(&bits, &value, sizeof(bits));
  writeLittleEndian(bits, 4);
}

void CDataOutStream::writeDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  writeLittleEndian(bits, 8);
}

void CDataOutStream::writeBool(bool value) { writeInt8(value ? 1 : 0); }

void CDataOutStream::writeObject(ISerializable* object) {
  // The leading flag is 1 for null, and then nothing else follows. Otherwise a 0 byte, the
  // object's own data and the end marker are written; nested objects use this same stream.
  writeBool(object == nullptr);
  if (!object) return;
  object->serialize(this);
  writeLong(kObjectEndMarker);
}

void CDataOutStream::writeURI(IURI* uri) {
  // Uses the same null flag as writeObject, but the string's length prefix delimits the data, so
  // no end marker is written.
  writeBool(uri == nullptr);
  if (uri) writeString(uri->toASCIIString());
}

void CDataOutStream::writeLittleEndian(uint64_t value, int byteCount) {
  // The buffer limits byteCount to 8. With value 0x1234 and byteCount 2, shifts by 0 and 8 give 34
  // 12.
  uint8_t bytes[8];
  for (int i = 0; i < byteCount; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  write(bytes, byteCount);
}

ISeekableOutStream* CDataOutStream::seekableTargetOrThrow() const {
  if (!m_seekableTarget) throw CMethodNotImplementedError();
  return m_seekableTarget;
}

IResetableOutStream* CDataOutStream::resetableTargetOrThrow() const {
  if (!m_resetableTarget) throw CMethodNotImplementedError();
  return m_resetableTarget;
}

}  // namespace vemo

/*
 * Checks the bytes and calls that a CDataOutStream passes on to the stream it wraps. A table of
 * typed writes is replayed against a recording target and compared byte for byte, which pins down
 * the little-endian order and the length prefixes. Further tests set the wrapper over a plain
 * recorder, a recorder that takes seeks and a real memory stream, because the positioning it
 * offers depends on its target. Targets are built first and handed over as raw pointers, while the
 * test keeps its own reference to inspect them afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vemo/CDataOutStream.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryIOStream.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/Cast.h"

using namespace vemo;

namespace {

typedef std::vector<uint8_t> Bytes;

// A plain output stream that keeps every write: bytes and call count.
class CRecordingOutStream : public CObject, public virtual IOutStream {
 public:
  // The recorder only appends, so position and size are both the count of bytes kept.
  int64_t getPosition() override { return static_cast<int64_t>(bytes.size()); }
  int64_t getSize() override { return static_cast<int64_t>(bytes.size()); }
  bool isClosed() override { return closed; }
  void close() override { closed = true; }
  P<IURI> getURI() override { return nullptr; }
  void write(const void* data, int length) override {
    const uint8_t* first = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), first, first + length);
    ++writeCalls;
  }
  // Goes through write, so it adds to writeCalls as well, and it accepts the full length.
  int writeSome(const void* data, int length) override {
    write(data, length);
    return length;
  }
  void flush() override { ++flushCalls; }

  Bytes bytes;
  bool closed = false;
  int writeCalls = 0;
  int flushCalls = 0;
};

// The same with positioning: seeks are recorded, markers are refused.
class CSeekableRecordingStream : public CRecordingOutStream, public ISeekableOutStream {
 public:
  P<IStreamMarker> createMarker() override { throw CMethodNotImplementedError(); }
  void reset(IStreamMarker*) override { throw CMethodNotImplementedError(); }
  // One list holds all three kinds of seek: seek stores the position itself, seekFromEnd adds 1000
  // and seekRelative adds 2000, so with small offsets a test can tell which method was called.
  void seek(int64_t position) override { seeks.push_back(position); }
  void seekFromEnd(int64_t offset) override { seeks.push_back(1000 + offset); }
  void seekRelative(int64_t offset) override { seeks.push_back(2000 + offset); }

  std::vector<int64_t> seeks;
};

// A serialisable object whose output is given by the test.
class CScriptedObject : public CObject, public ISerializable {
 public:
  explicit CScriptedObject(std::function<void(IDataOutStream*)> script) : m_script(script) {}
  void serialize(IDataOutStream* out) override { m_script(out); }
  bool deserialize(IDataInStream*) override { return false; }

 private:
  std::function<void(IDataOutStream*)> m_script;
};

// One row: a label for the failure message, a write to run on a fresh wrapper, and the complete
// output it must give, with nothing before or after.
struct TypedWriteCase {
  const char* what;
  std::function<void(IDataOutStream*)> write;
  Bytes expected;
};

// Numbers go out with the low byte first, so 0x12345678 becomes 78 56 34 12. writeLong and
// writeULong take four bytes. Texts start with a four-byte count: writeString counts UTF-8 bytes,
// so one accented letter counts 2, and writeWString counts 16-bit units, so a surrogate pair
// counts 2 and fills four bytes.
const TypedWriteCase kTypedWrites[] = {
    {"writeInt8(-1)", [](IDataOutStream* s) { s->writeInt8(-1); }, {0xFF}},
    {"writeInt16(-2)", [](IDataOutStream* s) { s->writeInt16(-2); }, {0xFE, 0xFF}},
    {"writeInt32(1)", [](IDataOutStream* s) { s->writeInt32(1); }, {0x01, 0x00, 0x00, 0x00}},
    {"writeInt32(0x12345678)",
     [](IDataOutStream* s) { s->writeInt32(0x12345678); },
     {0x78, 0x56, 0x34, 0x12}},
    {"writeInt64(-2)",
     [](IDataOutStream* s) { s->writeInt64(-2); },
     {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"writeUInt8(200)", [](IDataOutStream* s) { s->writeUInt8(200); }, {0xC8}},
    {"writeUInt16(0xABCD)", [](IDataOutStream* s) { s->writeUInt16(0xABCD); }, {0xCD, 0xAB}},
    {"writeUInt32(0xFFFFFFFE)",
     [](IDataOutStream* s) { s->writeUInt32(0xFFFFFFFEu); },
     {0xFE, 0xFF, 0xFF, 0xFF}},
    {"writeUInt64(1)",
     [](IDataOutStream* s) { s->writeUInt64(1); },
     {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"writeUInt64(high byte)",
     [](IDataOutStream* s) { s->writeUInt64(0x0102030405060708ull); },
     {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
    {"writeLong(123456)",
     [](IDataOutStream* s) { s->writeLong(123456); },
     {0x40, 0xE2, 0x01, 0x00}},
    {"writeULong(2)", [](IDataOutStream* s) { s->writeULong(2); }, {0x02, 0x00, 0x00, 0x00}},
    {"writeFloat(1.0)", [](IDataOutStream* s) { s->writeFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
    {"writeDouble(1.0)",
     [](IDataOutStream* s) { s->writeDouble(1.0); },
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
    {"writeBool(true)", [](IDataOutStream* s) { s->writeBool(true); }, {0x01}},
    {"writeBool(false)", [](IDataOutStream* s) { s->writeBool(false); }, {0x00}},
    {"writeString of the empty text",
     [](IDataOutStream* s) { s->writeString(String("")); },
     {0x00, 0x00, 0x00, 0x00}},
    {"writeString(AB)",
     [](IDataOutStream* s) { s->writeString(String("AB")); },
     {0x02, 0x00, 0x00, 0x00, 0x41, 0x42}},
    {"writeString counts UTF-8 bytes",
     [](IDataOutStream* s) { s->writeString(String(L"\u00e9")); },
     {0x02, 0x00, 0x00, 0x00, 0xC3, 0xA9}},
    {"writeWString(AB)",
     [](IDataOutStream* s) { s->writeWString(String(L"AB")); },
     {0x02, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42, 0x00}},
    {"writeWString writes a surrogate pair",
     [](IDataOutStream* s) { s->writeWString(String(L"\xD83D\xDE00")); },
     {0x02, 0x00, 0x00, 0x00, 0x3D, 0xD8, 0x00, 0xDE}},
    {"writeObject(null)", [](IDataOutStream* s) { s->writeObject(nullptr); }, {0x01}},
    {"writeObject of an object that writes nothing",
     [](IDataOutStream* s) {
       // An object is framed by a leading 0, where null gives a lone 1, and by the four bytes of
       // 123456 after its own output. An object that writes nothing therefore still takes five
       // bytes.
       P<CScriptedObject> object = make<CScriptedObject>([](IDataOutStream*) {});
       s->writeObject(object.get());
     },
     {0x00, 0x40, 0xE2, 0x01, 0x00}},
    {"writeObject of a memory block",
     [](IDataOutStream* s) {
       // The block's own output is a four-byte size and its data, so the frame makes 1 + 4 + 2 + 4
       // = 11 bytes.
       P<CMemoryBlock> block = make<CMemoryBlock>(2, "hi");
       s->writeObject(block.get());
     },
     {0x00, 0x02, 0x00, 0x00, 0x00, 'h', 'i', 0x40, 0xE2, 0x01, 0x00}},
    {"writeURI(null)", [](IDataOutStream* s) { s->writeURI(nullptr); }, {0x01}},
};

}  // namespace

TEST(DataOutStreamTest, EachTypedWriteProducesItsExactBytes) {
  for (const TypedWriteCase& row : kTypedWrites) {
    // A new target for each row keeps the bytes of earlier rows out of the comparison.
    P<CRecordingOutStream> target = make<CRecordingOutStream>();
    P<CDataOutStream> data = make<CDataOutStream>(target.get());
    row.write(data.get());
    EXPECT_EQ(row.expected, target->bytes) << row.what;
  }
}

TEST(DataOutStreamTest, ValuesFollowEachOtherWithoutGaps) {
  P<CRecordingOutStream> target = make<CRecordingOutStream>();
  P<CDataOutStream> data = make<CDataOutStream>(target.get());
  data->writeInt8(7);
  data->writeInt16(1);
  data->writeBool(true);
  // The 16-bit value starts at offset 1, right after the single byte, so no padding is put in to
  // align it.
  EXPECT_EQ((Bytes{0x07, 0x01, 0x00, 0x01}), target->bytes);
}

TEST(DataOutStreamTest, AValueGoesOutInOneWriteAndATextInTwo) {
  P<CRecordingOutStream> target = make<CRecordingOutStream>();
  P<CDataOutStream> data = make<CDataOutStream>(target.get());
  data->writeInt64(5);
  EXPECT_EQ(1, target->writeCalls);
  data->writeString(String("text"));
  // The count rises from 1 to 3: the text's length goes out in one call and its bytes in another.
  EXPECT_EQ(3, target->writeCalls);
}

TEST(DataOutStreamTest, StreamOperationsGoToTheTarget) {
  P<CRecordingOutStream> target = make<CRecordingOutStream>();
  P<CDataOutStream> data = make<CDataOutStream>(target.get());
  data->write("abc", 3);
  // Together with the three bytes before, this makes the 5 that position and size report below.
  EXPECT_EQ(2, data->writeSome("de", 2));
  data->flush();
  EXPECT_EQ(5, data->getPosition());
  EXPECT_EQ(5, data->getSize());
  EXPECT_EQ(1, target->flushCalls);
  EXPECT_TRUE(data->getURI().isNull());
  data->close();
  EXPECT_TRUE(target->closed);
  EXPECT_TRUE(data->isClosed());
}

TEST(DataOutStreamTest, DestroyingLeavesTheTargetOpen) {
  P<CRecordingOutStream> target = make<CRecordingOutStream>();
  // The wrapper is destroyed on this line. It neither closes nor flushes the target, so whoever
  // opened the target has to do that.
  make<CDataOutStream>(target.get()).reset();
  EXPECT_FALSE(target->closed);
  EXPECT_EQ(0, target->flushCalls);
}

TEST(DataOutStreamTest, OverAPlainStreamSeekingIsRefused) {
  P<CRecordingOutStream> target = make<CRecordingOutStream>();
  P<CDataOutStream> data = make<CDataOutStream>(target.get());
  EXPECT_THROW(data->seek(0), CMethodNotImplementedError);
  EXPECT_THROW(data->seekFromEnd(0), CMethodNotImplementedError);
  EXPECT_THROW(data->seekRelative(0), CMethodNotImplementedError);
  EXPECT_THROW(data->createMarker(), CMethodNotImplementedError);
  EXPECT_THROW(data->reset(nullptr), CMethodNotImplementedError);
  // The class declares the positioning methods whatever the target is, so calling them compiles
  // and then throws. The cast tells callers beforehand: it gives null here, yet succeeds for the
  // same class over a seekable target.
  EXPECT_EQ(nullptr, cast<ISeekableDataOutStream>(data));
  EXPECT_EQ(nullptr, cast<ISeekableOutStream>(data));
  EXPECT_EQ(nullptr, cast<ISeekableStream>(data));
  EXPECT_EQ(nullptr, cast<IResetableDataOutStream>(data));
  EXPECT_EQ(nullptr, cast<IResetableOutStream>(data));
  EXPECT_EQ(nullptr, cast<IResetableStream>(data));
  EXPECT_NE(nullptr, cast<IDataOutStream>(data));
  EXPECT_NE(nullptr, cast<IOutStream>(data));
}

TEST(DataOutStreamTest, OverASeekableStreamSeekingMovesTheTarget) {
  P<CSeekableRecordingStream> target = make<CSeekableRecordingStream>();
  P<CDataOutStream> data = make<CDataOutStream>(target.get());
  ISeekableDataOutStream* seekable = cast<ISeekableDataOutStream>(data);
  ASSERT_NE(nullptr, seekable);
  EXPECT_NE(nullptr, cast<ISeekableStream>(data));
  seekable->seek(4);
  seekable->seekFromEnd(-1);
  seekable->seekRelative(2);
  // The entries are 4 from seek, 1000 - 1 from seekFromEnd and 2000 + 2 from seekRelative, so each
  // call reached its own counterpart with its argument unchanged.
  EXPECT_EQ((std::vector<int64_t>{4, 999, 2002}), target->seeks);
}

TEST(DataOutStreamTest, NullTargetIsRefused) {
  EXPECT_THROW(make<CDataOutStream>(nullptr), CException);
}

TEST(DataOutStreamTest, OverAMemoryStreamMarkersAndSeeksMoveTheTarget) {
  P<CMemoryIOStream> memory = make<CMemoryIOStream>();
  P<CDataOutStream> data = make<CDataOutStream>(memory.get());
  ASSERT_NE(nullptr, cast<IResetableDataOutStream>(data));
  data->writeInt32(0x11223344);
  // The marker stands at 4, behind the integer's bytes 44 33 22 11. After the reset, the 6
  // replaces the 5 there instead of following it.
  P<IStreamMarker> marker = data->createMarker();
  data->writeInt8(5);
  data->reset(marker);
  data->writeInt8(6);
  data->seek(0);
  data->writeInt8(0x55);
  // Two before the end of five bytes is offset 3, where 0x66 replaces 0x11. The position is then
  // 4, so going back three puts 0x77 at offset 1 and leaves the position at 2.
  data->seekFromEnd(-2);
  data->writeInt8(0x66);
  data->seekRelative(-3);
  data->writeInt8(0x77);
  P<IMemoryBlock> block = memory->getBlock();
  EXPECT_EQ((Bytes{0x55, 0x77, 0x22, 0x66, 0x06}),
            Bytes(block->getData(), block->getData() + block->getSize()));
  EXPECT_EQ(2, data->getPosition());
}

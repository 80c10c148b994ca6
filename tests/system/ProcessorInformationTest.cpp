/*
 * Checks how processor facts are decoded from CPUID registers. The fixture prepares the answers of
 * a made-up processor, and the object under test receives a fake query function that looks them up
 * through a global pointer. The object's constructor takes that function, so the answers must be
 * in place before it is built. A final test uses the real processor and checks ranges instead of
 * fixed values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>

#include "SystemTestSupport.h"
#include "vemo/win32/CProcessorInformation.h"

using namespace vemo;
using systemtest::text;
using vemo::win32::CProcessorInformation;

namespace {

typedef CProcessorInformation::CpuidRegisters Registers;

// A made-up processor: the answers by (leaf, sub-leaf), zeros for any other query, and
// a count of the queries asked.
struct FakeProcessor {
  std::map<std::pair<uint32_t, uint32_t>, Registers> answers;
  int queries = 0;
};

FakeProcessor* g_processor = nullptr;

Registers fakeCpuid(uint32_t leaf, uint32_t subLeaf) {
  // Counted before the lookup, so queries without a prepared answer count as well.
  ++g_processor->queries;
  auto found = g_processor->answers.find(std::make_pair(leaf, subLeaf));
  return found == g_processor->answers.end() ? Registers{} : found->second;
}

// Four registers from 16 characters, as the brand leaves give them.
Registers brandPart(const char* sixteen) {
  Registers registers;
  // Copies the characters straight over the four registers, so the text order equals the order of
  // the registers in memory.
  std::memcpy(&registers, sixteen, 16);
  return registers;
}

uint32_t textRegister(const char* four) {
  uint32_t value;
  // On a little-endian processor the first character lands in the lowest byte, which is how CPUID
  // packs its texts.
  std::memcpy(&value, four, 4);
  return value;
}

class ProcessorInformation : public ::testing::Test {
 protected:
  void SetUp() override { g_processor = &processor; }
  void TearDown() override { g_processor = nullptr; }

  // Leaf 0 with the vendor text and the highest standard leaf.
  void setVendor(uint32_t highestLeaf, const char* vendor) {
    // CPUID gives the vendor text in EBX, EDX, ECX order, while the structure holds ECX before
    // EDX. "GenuineIntel" is therefore stored as "Genu", "ntel", "ineI".
    processor.answers[{0, 0}] = Registers{highestLeaf, textRegister(vendor),
                                          textRegister(vendor + 8), textRegister(vendor + 4)};
  }
  // Copies 48 characters without looking for a terminator, so the caller's text must be padded to
  // that length.
  void setBrand(const char* fortyEight) {
    for (uint32_t i = 0; i < 3; ++i)
      processor.answers[{0x80000002 + i, 0}] = brandPart(fortyEight + 16 * i);
  }

  FakeProcessor processor;
};

}  // namespace

TEST_F(ProcessorInformation, DecodesTheLeaves) {
  setVendor(4, "GenuineIntel");
  // Stepping 10, model 14, family 6, type 2, extended model 9, extended family 0x5A.
  processor.answers[{1, 0}] = Registers{0x05A926EA, 0x00000037, 0, 0};
  processor.answers[{0x80000000, 0}] = Registers{0x80000008, 0, 0, 0};
  setBrand("Some Brand CPU @ 2.00GHz\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0");
  // Line size 64, associativity 6, 256 KB.
  processor.answers[{0x80000006, 0}] = Registers{0, 0, 0x01006040, 0};
  // The top six bits hold the count less one, so 63 gives 64 cores. The second entry has 0 there
  // and must not replace that result. Sub-leaf 2 has no answer, and its zeros end the list.
  processor.answers[{4, 0}] = Registers{(63u << 26) | 0x21, 0, 0, 0};
  processor.answers[{4, 1}] = Registers{0x22, 0, 0, 0};

  CProcessorInformation info(&fakeCpuid);
  EXPECT_EQ(text(info.getVendor()), "GenuineIntel");
  EXPECT_EQ(text(info.getBrand()), "Some Brand CPU @ 2.00GHz");
  // The hexadecimal digits of 0x05A926EA, read from the right, are A for the stepping, E for the
  // model, 6 for the family, 2 for the type, 9 for the extended model and 5A for the extended
  // family.
  EXPECT_EQ(info.getStepping(), 10);
  EXPECT_EQ(info.getModel(), 14);
  EXPECT_EQ(info.getFamily(), 6);
  EXPECT_EQ(info.getProcessorType(), 2);
  EXPECT_EQ(info.getExtendedModel(), 9);
  EXPECT_EQ(info.getExtendedFamily(), 0x5A);
  EXPECT_EQ(info.getBrandIndex(), 0x37);
  // 0x01006040 splits into 0x40 = 64 for the line size, the digit 6 for the associativity and the
  // upper half 0x0100 = 256 for the size.
  EXPECT_EQ(info.getCacheLineSize(), 64);
  EXPECT_EQ(info.getL2Associativity(), 6);
  EXPECT_EQ(info.getL2CacheSize(), 256);
  EXPECT_EQ(info.getCoreCount(), 64);
}

TEST_F(ProcessorInformation, BrandStoredRightAlignedIsTrimmed) {
  setVendor(1, "AuthenticAMD");
  // The lowest limit that still covers the three brand leaves, 0x80000002 to 0x80000004.
  processor.answers[{0x80000000, 0}] = Registers{0x80000004, 0, 0, 0};
  setBrand("            Right Aligned Brand Processor  \0\0\0\0\0");
  CProcessorInformation info(&fakeCpuid);
  EXPECT_EQ(text(info.getVendor()), "AuthenticAMD");
  EXPECT_EQ(text(info.getBrand()), "Right Aligned Brand Processor");
}

TEST_F(ProcessorInformation, MissingLeavesLeaveZerosAndEmptyTexts) {
  struct Case {
    const char* what;
    uint32_t highestStandard;
    // With 0x80000003 the third brand leaf is out of reach, and the brand must then be empty, not
    // cut off. A value below 0x80000000 means that there is no extended range.
    uint32_t highestExtended;
  } cases[] = {
      {"only leaf 0, no extended range", 0, 0},
      {"extended range ends before the last brand leaves", 0, 0x80000003},
      {"an answer below the extended range", 0, 0x00000010},
  };
  for (const Case& c : cases) {
    processor.answers.clear();
    setVendor(c.highestStandard, "GenuineIntel");
    // Answers the processor would give beyond what it reports must not be used.
    processor.answers[{1, 0}] = Registers{0xFFFFFFFF, 0xFFFFFFFF, 0, 0};
    processor.answers[{4, 0}] = Registers{0xFFFFFFFF, 0, 0, 0};
    processor.answers[{0x80000000, 0}] = Registers{c.highestExtended, 0, 0, 0};
    setBrand("Should Not Be Seen At All Because It Is Absent..");
    processor.answers[{0x80000006, 0}] = Registers{0, 0, 0xFFFFFFFF, 0};
    CProcessorInformation info(&fakeCpuid);
    EXPECT_EQ(text(info.getBrand()), "") << c.what;
    EXPECT_EQ(info.getStepping(), 0) << c.what;
    EXPECT_EQ(info.getExtendedFamily(), 0) << c.what;
    EXPECT_EQ(info.getBrandIndex(), 0) << c.what;
    EXPECT_EQ(info.getCacheLineSize(), 0) << c.what;
    EXPECT_EQ(info.getL2CacheSize(), 0) << c.what;
    EXPECT_EQ(info.getCoreCount(), 0) << c.what;
  }
}

TEST_F(ProcessorInformation, CoreCountOnlyFromAPassingFirstCacheEntry) {
  setVendor(4, "GenuineIntel");
  // The low digit is not zero, so this entry does not end the list, but it does not qualify
  // either. The next entry would give 3 + 1 = 4, and the expected 0 shows that it is not used
  // instead.
  processor.answers[{4, 0}] = Registers{(7u << 26) | 0x0F, 0, 0, 0};  // bits 4-7 clear
  processor.answers[{4, 1}] = Registers{(3u << 26) | 0x21, 0, 0, 0};
  CProcessorInformation info(&fakeCpuid);
  EXPECT_EQ(info.getCoreCount(), 0);
}

// A processor whose cache leaf never ends its list is asked a bounded number of times.
TEST_F(ProcessorInformation, CacheWalkStopsAtTheCap) {
  setVendor(4, "GenuineIntel");
  for (uint32_t subLeaf = 0; subLeaf < 1000; ++subLeaf) {
    processor.answers[{4, subLeaf}] = Registers{(1u << 26) | 0x21, 0, 0, 0};
  }
  CProcessorInformation info(&fakeCpuid);
  EXPECT_EQ(info.getCoreCount(), 2);
  // The 10 leaves room for the queries of the other leaves.
  EXPECT_LE(processor.queries, static_cast<int>(CProcessorInformation::kMaxCacheSubLeaves) + 10);
}

// The running processor: only facts every processor this runs on shares.
TEST(ProcessorInformationLive, AnswersAreSane) {
  CProcessorInformation info;
  // Three registers of four characters each.
  EXPECT_EQ(info.getVendor()->getLength(), 12);
  std::string brand = text(info.getBrand());
  if (!brand.empty()) {
    EXPECT_NE(brand.front(), ' ');
    EXPECT_NE(brand.back(), ' ');
  }
  EXPECT_GE(info.getProcessorCount(), 1);
  EXPECT_GE(info.getArchitecture(), 0);
  EXPECT_LE(info.getArchitecture(), 2);
  EXPECT_GE(info.getFamily(), 0);
  // The family is a four-bit field, so 15 is its highest value. In the same way six bits plus one
  // limit the core count to 64.
  EXPECT_LE(info.getFamily(), 15);
  EXPECT_GE(info.getCoreCount(), 0);
  EXPECT_LE(info.getCoreCount(), 64);
  // The same processor gives the same answers twice.
  CProcessorInformation again;
  EXPECT_EQ(text(again.getVendor()), text(info.getVendor()));
  EXPECT_EQ(text(again.getBrand()), brand);
  EXPECT_EQ(again.getModel(), info.getModel());
}

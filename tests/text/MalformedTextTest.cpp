#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TextTestSupport.h"
#include "vemo/CLatin1CharEncoding.h"
#include "vemo/CString.h"
#include "vemo/CUTF16CharEncoding.h"
#include "vemo/CUTF32CharEncoding.h"
#include "vemo/CUTF8CharEncoding.h"

using namespace vemo;
using texttest::codePointsOf;

namespace {

// Deterministic bytes biased towards lead, continuation and surrogate values.
std::vector<unsigned char> noise(unsigned seed, int length) {
  static const unsigned char kInteresting[] = {0x00, 0x41, 0x7F, 0x80, 0xBF, 0xC0, 0xC3, 0xD8,
                                               0xDC, 0xE2, 0xED, 0xF0, 0xF4, 0xF8, 0xFF};
  std::vector<unsigned char> out(length);
  for (int i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    unsigned r = seed >> 16;
    out[i] = (r & 3) ? kInteresting[r % sizeof kInteresting] : static_cast<unsigned char>(r >> 3);
  }
  return out;
}

}  // namespace

// Arbitrary bytes in every encoding: the operations stay inside the buffer (the bytes
// live in a vector of exactly their size) and agree with one another.
TEST(MalformedTextTest, ArbitraryBytesDecodeConsistently) {
  const P<ICharEncoding> encodings[] = {getUTF8CharEncoding(), getUTF16CharEncoding(),
                                        getUTF32CharEncoding(), getLatin1CharEncoding()};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    for (const P<ICharEncoding>& encoding : encodings) {
      SCOPED_TRACE(testing::Message() << encoding->getName() << " seed " << seed);
      std::vector<unsigned char> bytes = noise(seed, 1 + static_cast<int>(seed % 23));
      P<IString> s = make<CString>(bytes.data(), static_cast<int>(bytes.size()), -1, false,
                                   encoding, CString::kBorrow);
      std::vector<int> chars = codePointsOf(s);
      ASSERT_EQ(static_cast<int>(chars.size()), s->getLength());
      for (int k = 0; k < s->getLength(); ++k) {
        EXPECT_EQ(s->charAt(k), chars[k]) << k;
        StringPos pos = s->getPosition(k);
        EXPECT_EQ(s->nextChar(&pos), chars[k]) << k;
      }
      StringPos end = s->getPosition(s->getLength());
      std::vector<int> backwards;
      while (end.charIndex > 0) backwards.push_back(s->previousChar(&end));
      EXPECT_EQ(backwards, std::vector<int>(chars.rbegin(), chars.rend()));

      String utf8 = String::toUTF8Z(String(s));
      std::vector<int> expected;
      for (int c : chars) {
        if (utf8EncodedSize(c) > 0) expected.push_back(c);
      }
      EXPECT_EQ(codePointsOf(utf8), expected);
      EXPECT_EQ(utf8.hashCode() == s->hashCode(), expected == chars);
      EXPECT_EQ(String(s->toLowerCase()).getLength(), s->getLength());
      EXPECT_EQ(String(s->append(L"x")).getLength(), s->getLength() + 1);
      s->trim('A');
      s->count("A");
      s->findLast("\x80", -1);
      int which = 0;
      s->findLastOf(Latin1CharSet("A\xFF"), -1, &which);
    }
  }
}

// Operations never write into a borrowed text.
TEST(MalformedTextTest, BorrowedTextIsNeverWritten) {
  const wchar_t units[] = {L'A', 0xD800, L'b', L'C', L'!'};
  wchar_t before[5];
  std::memcpy(before, units, sizeof units);
  String s = String::borrowWChar(units, 4);
  String::toWCharZ(s);
  String::toUTF8Z(s);
  s.toLowerCase();
  s.toUpperCase();
  s.append(L"tail");
  s.replace(L"b", L"B");
  s->replaceAt(0, 1, "x");
  s.toZeroTerminated();
  EXPECT_EQ(std::memcmp(before, units, sizeof units), 0);
}

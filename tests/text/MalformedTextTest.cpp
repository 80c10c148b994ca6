#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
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

// Three pages: the middle one readable and writable, the two around it without any
// access, so that a read one byte before or after the bytes placed against either of
// them ends the program.
class GuardedPages {
 public:
  GuardedPages() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    m_pageSize = static_cast<int>(info.dwPageSize);
    m_base = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, 3 * m_pageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    m_guarded = m_base && VirtualProtect(m_base, m_pageSize, PAGE_NOACCESS, &old) &&
                VirtualProtect(m_base + 2 * m_pageSize, m_pageSize, PAGE_NOACCESS, &old);
  }
  ~GuardedPages() {
    if (m_base) VirtualFree(m_base, 0, MEM_RELEASE);
  }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;

  bool isGuarded() const { return m_guarded; }

  // The bytes copied to the start of the open page (right after a guard) or to its end
  // (right before a guard).
  const unsigned char* place(const std::vector<unsigned char>& bytes, bool atEnd) {
    unsigned char* open = m_base + m_pageSize;
    unsigned char* at = atEnd ? open + m_pageSize - bytes.size() : open;
    std::memcpy(at, bytes.data(), bytes.size());
    return at;
  }

 private:
  unsigned char* m_base = nullptr;
  int m_pageSize = 0;
  bool m_guarded = false;
};

int lastIndexOf(const std::vector<int>& chars, std::initializer_list<int> wanted, int* which) {
  for (int k = static_cast<int>(chars.size()) - 1; k >= 0; --k) {
    int member = 0;
    for (int w : wanted) {
      if (chars[k] == w) {
        if (which) *which = member;
        return k;
      }
      ++member;
    }
  }
  return -1;
}

// The length of the text without its leading and trailing runs of c.
int trimmedLength(const std::vector<int>& chars, int c) {
  size_t first = 0;
  size_t last = chars.size();
  while (first < last && chars[first] == c) ++first;
  while (last > first && chars[last - 1] == c) --last;
  return static_cast<int>(last - first);
}

// The operations over one borrowed text agree with its code points, read forwards.
void checkConsistency(P<IString> s) {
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
  if (!chars.empty()) {
    StringPos fromTheEnd = StringPos::notFound();
    EXPECT_EQ(s->previousChar(&fromTheEnd), chars.back());
  }

  String utf8 = String::toUTF8Z(String(s));
  std::vector<int> expected;
  for (int c : chars) {
    if (utf8EncodedSize(c) > 0) expected.push_back(c);
  }
  EXPECT_EQ(codePointsOf(utf8), expected);
  EXPECT_EQ(utf8.hashCode() == s->hashCode(), expected == chars);
  EXPECT_EQ(String(s->toLowerCase()).getLength(), s->getLength());
  EXPECT_EQ(String(s->append(L"x")).getLength(), s->getLength() + 1);
  EXPECT_EQ(String(s->trim('A')).getLength(), trimmedLength(chars, 'A'));
  EXPECT_EQ(s->count("A"), static_cast<int>(std::count(chars.begin(), chars.end(), 'A')));
  EXPECT_EQ(s->findLast("\x80", -1).charIndex, lastIndexOf(chars, {0x80}, nullptr));
  int which = -1;
  int expectedWhich = -1;
  const int last = lastIndexOf(chars, {'A', 0xFF}, &expectedWhich);
  EXPECT_EQ(s->findLastOf(Latin1CharSet("A\xFF"), -1, &which).charIndex, last);
  if (last >= 0) {
    EXPECT_EQ(which, expectedWhich);
  }
}

}  // namespace

// Arbitrary bytes in every encoding: the operations stay inside the buffer (the bytes
// lie right after and right before a page that cannot be read) and agree with one
// another.
TEST(MalformedTextTest, ArbitraryBytesDecodeConsistently) {
  GuardedPages pages;
  ASSERT_TRUE(pages.isGuarded());
  const P<ICharEncoding> encodings[] = {getUTF8CharEncoding(), getUTF16CharEncoding(),
                                        getUTF32CharEncoding(), getLatin1CharEncoding()};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    for (const P<ICharEncoding>& encoding : encodings) {
      for (bool atEnd : {false, true}) {
        SCOPED_TRACE(testing::Message() << encoding->getName() << " seed " << seed
                                        << (atEnd ? " before a guard" : " after a guard"));
        std::vector<unsigned char> bytes = noise(seed, 1 + static_cast<int>(seed % 23));
        const unsigned char* at = pages.place(bytes, atEnd);
        checkConsistency(make<CString>(at, static_cast<int>(bytes.size()), -1, false, encoding,
                                       CString::kBorrow));
      }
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

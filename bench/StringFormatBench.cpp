// The log-line road: the field-by-field formatter against the C runtime's wide printf
// of the same line; and value-list lookups against std::unordered_map.
#include <cstdio>
#include <cwchar>
#include <string>
#include <unordered_map>

#include "AllocationCount.h"
#include "InterleavedPair.h"
#include "vemo/CStringFormat.h"
#include "vemo/CValueList.h"
#include "vemo/String.h"
#include "vemo/UnicodeCharTables.h"

namespace {
// Short rounds, many of them: each pair of blocks meets nearly the same load.
const int kLines = 25000;
const int kLineRounds = 21;
const int kNames = 1000;

void keep(int value) { asm volatile("" : : "r"(value) : "memory"); }

std::wstring nameOf(int i) { return L"setting." + std::to_wstring(i); }
}  // namespace

int main() {
  vemo::initUnicodeCharTables();
  const vemo::String text(L"invalid argument");
  const vemo::String format(L"'%d' (%s)");

  const auto swprintfLines = [] {
    wchar_t line[64];
    for (int i = 0; i < kLines; ++i)
      keep(std::swprintf(line, 64, L"'%d' (%ls)", -i, L"invalid argument"));
  };
  const auto formatterLines = [&text](const vemo::String& lineFormat) {
    for (int i = 0; i < kLines; ++i) {
      vemo::CStringFormat line(lineFormat);
      keep(line.doInt(-i).doString(text).getResult().getLength());
    }
  };
  bench::runAndPrint(
      "CStringFormat log line vs swprintf", [&] { formatterLines(format); }, swprintfLines,
      kLineRounds);
  {
    const long before = bench::allocationCount();
    vemo::CStringFormat line(format);
    keep(line.doInt(-1).doString(text).getResult().getLength());
    std::printf("heap allocations per line: %ld\n", bench::allocationCount() - before);
  }
  // The same line from a narrow format, as most of the code writes its formats.
  const vemo::String narrowFormat("'%d' (%s)");
  bench::runAndPrint(
      "CStringFormat log line, narrow format, vs swprintf", [&] { formatterLines(narrowFormat); },
      swprintfLines, kLineRounds);

  std::unordered_map<std::wstring, int> map;
  vemo::P<vemo::CValueList> list = vemo::make<vemo::CValueList>(true);
  std::vector<vemo::String> names;
  for (int i = 0; i < kNames; ++i) {
    map[nameOf(i)] = i;
    names.push_back(vemo::String::fromWChar(nameOf(i).c_str()));
    list->setInt(names.back(), i);
  }
  bench::runAndPrint(
      "CValueList getInt vs unordered_map find",
      [&] {
        for (int round = 0; round < 100; ++round) {
          for (int i = 0; i < kNames; ++i)
            keep(list->getInt(vemo::String::fromWChar(nameOf(i).c_str()), -1));
        }
      },
      [&] {
        for (int round = 0; round < 100; ++round) {
          for (int i = 0; i < kNames; ++i) keep(map.find(nameOf(i))->second);
        }
      });
  return 0;
}

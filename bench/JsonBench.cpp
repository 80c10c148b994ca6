// Parsing and printing a 5 MB JSON document of mixed objects, arrays, strings and
// numbers: the variant parser and printer against two header-only peers, each from
// text in memory to a tree and back, built with the same compiler and flags.
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "BenchTimer.h"
#include "vemo/CJsonParser.h"
#include "vemo/CJsonPrinter.h"
#include "vemo/String.h"
#include "vemo/UnicodeCharTables.h"

#ifdef ZEB2_JSON_PEERS
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <nlohmann/json.hpp>
#endif

namespace {

const size_t kDocumentBytes = 5 * 1024 * 1024;

// A document like a large settings or catalogue file: records with names, texts with
// escapes and non-ASCII letters, integers, doubles, flags, nulls and nested lists.
class DocumentMaker {
 public:
  std::string make() {
    std::string out = "{\"records\":[";
    for (int i = 0; out.size() < kDocumentBytes; ++i) {
      if (i) out += ",";
      record(out, i);
    }
    out += "],\"count\":1}";
    return out;
  }

 private:
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

  void text(std::string& out) {
    static const char* const kWords[] = {"alpha",
                                         "beta",
                                         "caf\xc3\xa9",
                                         "\\\"quoted\\\"",
                                         "line\\nbreak",
                                         "path/to/file",
                                         "\xe2\x82\xac",
                                         "Gr\xc3\xbc\xc3\x9f"
                                         "e",
                                         "tab\\t",
                                         "x"};
    out += '"';
    const int words = 1 + pick(6);
    for (int w = 0; w < words; ++w) {
      if (w) out += ' ';
      out += kWords[pick(10)];
    }
    out += '"';
  }

  void record(std::string& out, int index) {
    out += "{\"id\":" + std::to_string(index);
    out += ",\"name\":";
    text(out);
    out += ",\"score\":" + std::to_string(pick(100000) / 7.0);
    out += ",\"big\":" + std::to_string(static_cast<long long>(m_random()) * 977);
    out += ",\"active\":";
    out += pick(2) ? "true" : "false";
    out += ",\"note\":null,\"tags\":[";
    const int tags = pick(5);
    for (int t = 0; t < tags; ++t) {
      if (t) out += ",";
      text(out);
    }
    out += "],\"point\":{\"x\":" + std::to_string(pick(2000) - 1000) +
           ",\"y\":" + std::to_string(pick(2000) / 3.0) + ",\"z\":[1,2.5,-3e2]}}";
  }

  std::mt19937 m_random{20261227};
};

void keep(const void* value) { asm volatile("" : : "r"(value) : "memory"); }

const int kRounds = 9;

// One measured road: its best time over the rounds it ran.
class Road {
 public:
  Road(const char* name, std::function<void()> work) : m_name(name), m_work(std::move(work)) {}
  void run() {
    const double seconds = bench::bestSeconds(m_work, 1);
    if (seconds < m_best) m_best = seconds;
  }
  double best() const { return m_best; }
  void printAgainst(const Road& baseline) const {
    const std::string what = std::string(m_name) + " vs " + baseline.m_name;
    bench::printRatio(what.c_str(), m_best, baseline.m_best);
  }

 private:
  const char* m_name;
  std::function<void()> m_work;
  double m_best = 1e30;
};

}  // namespace

int main() {
  vemo::initUnicodeCharTables();
  const std::string document = DocumentMaker().make();
  std::printf("document: %u bytes\n", static_cast<unsigned>(document.size()));

  const vemo::String text =
      vemo::String::fromUTF8Bytes(document.data(), static_cast<int>(document.size()));
  vemo::P<vemo::IVariant> tree;
  Road ourParse("JSON parse, variants", [&] {
    vemo::P<vemo::CJsonParser> parser = vemo::make<vemo::CJsonParser>();
    tree = parser->parse(text);
  });
  Road ourPrint("JSON print, variants", [&] {
    const vemo::String printed = vemo::String::toUTF8(vemo::printJson(tree, false));
    keep(printed.getData());
  });

#ifdef ZEB2_JSON_PEERS
  nlohmann::json nlohmannTree;
  Road nlohmannParse("nlohmann-json", [&] { nlohmannTree = nlohmann::json::parse(document); });
  Road nlohmannPrint("nlohmann-json", [&] {
    const std::string printed = nlohmannTree.dump();
    keep(printed.data());
  });
  rapidjson::Document rapidTree;
  Road rapidParse("RapidJSON", [&] {
    rapidjson::Document parsed;
    parsed.Parse(document.c_str(), document.size());
    rapidTree.Swap(parsed);
  });
  Road rapidPrint("RapidJSON", [&] {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    rapidTree.Accept(writer);
    keep(buffer.GetString());
  });
  // Interleaved rounds: every road meets the same load of a shared machine.
  for (int round = 0; round < kRounds; ++round) {
    for (Road* road : {&ourParse, &nlohmannParse, &rapidParse}) road->run();
    for (Road* road : {&ourPrint, &nlohmannPrint, &rapidPrint}) road->run();
  }
  ourParse.printAgainst(nlohmannParse);
  ourParse.printAgainst(rapidParse);
  ourPrint.printAgainst(nlohmannPrint);
  ourPrint.printAgainst(rapidPrint);
#else
  for (int round = 0; round < kRounds; ++round) {
    ourParse.run();
    ourPrint.run();
  }
  std::printf("JSON parse %.4f s, print %.4f s (peers not installed: tools/setup-system.sh)\n",
              ourParse.best(), ourPrint.best());
#endif
  return 0;
}
